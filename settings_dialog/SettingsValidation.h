#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The checks the settings dialog runs before it takes what the user typed, in
// the order the user is told about them: the first failing check stops the
// others. Two audio-output warnings only inform and let the check go on.

// Splits a comma-separated list of callsign groups (text already upper-cased
// and trimmed) into its trimmed, upper-cased entries, keeping empty ones. With
// `only_groups` only the entries that start with "@" are kept.
QStringList splitGroups(QString const& text, bool only_groups);

// Splits a comma-separated list of callsigns or words into its trimmed,
// upper-cased entries, in order. Empty entries (two commas in a row, a comma at
// either end) are kept, so that a check of every entry sees them.
QStringList splitWords(QString const& text);

// The same, without the empty entries: what a stored list of words holds.
QStringList splitStoredWords(QString const& text);

// What the checks read from the dialog's pages.
struct SettingsToValidate
{
    QString end_of_transmission; // trimmed
    QString callsign;            // upper-cased, trimmed
    bool grid_acceptable{false};
    QString groups;                  // upper-cased, trimmed
    QString auto_whitelist;          // upper-cased, trimmed
    QString hb_message;              // upper-cased, trimmed
    QString cq_message;              // upper-cased, trimmed
    bool input_device_chosen{false}; // the list has a current entry or a device is recorded
    bool input_channel_chosen{
        false}; // the channel list has a current entry or a device is recorded
    bool output_device_chosen{false};
    bool notification_device_chosen{false};
    bool ptt_method_enabled{true};
    bool ptt_uses_port{false};   // DTR or RTS
    bool ptt_port_usable{false}; // non-empty, listed and enabled
};

// The field a problem is about, where the dialog brings it to the front.
enum class ValidationField { None, AudioInput, AudioOutput, NotificationOutput };

struct ValidationNotice
{
    enum Severity { Information, Critical };
    Severity severity;
    QString text;
    ValidationField field{ValidationField::None};
};

struct ValidationResult
{
    bool accepted{true};
    // The boxes to show, in order; a critical one is always the last.
    QList<ValidationNotice> notices;
};

ValidationResult validate_settings(SettingsToValidate const&);
