/*
 * Checks a snapshot of the settings dialog's values and splits the comma-separated lists those
 * checks read. validate_settings runs its checks in a fixed order and returns at the first
 * critical failure, with that notice last. The two audio-output checks only add information
 * notices and let the checks go on. The split helpers trim and upper-case each entry; splitGroups
 * can keep only "@" entries, and splitStoredWords drops empty ones.
 */
#include "settings_dialog/SettingsValidation.h"

#include "codec/Varicode.h"
#include "settings/CallsignValidator.h"

#include <QCoreApplication>

namespace {

// Messages are looked up under the "Configuration::impl" translation context, so they share its
// translations.
QString tr(char const* text)
{
    return QCoreApplication::translate("Configuration::impl", text);
}

// A message must start with its command word or name the station.
bool message_acceptable(QString const& message, QString const& command, QString const& callsign)
{
    // An empty message passes. With callsign "K1ABC", "HB K1ABC" and "K1ABC QRV" pass, and "QRV"
    // fails.
    return message.isEmpty() || message.startsWith(command) || message.contains(callsign);
}

} // namespace

// "@A, b,,@C" gives "@A", "B", "", "@C". With only_groups it gives "@A", "@C", because the empty
// entry has no "@" either.
QStringList splitGroups(QString const& text, bool only_groups)
{
    QStringList groups;
    if (text.isEmpty())
        return groups;
    for (auto const& part : text.split(u',')) {
        auto const group = part.trimmed();
        if (only_groups && !group.startsWith(u'@'))
            continue;
        groups.append(group.toUpper());
    }
    return groups;
}

QStringList splitWords(QString const& text)
{
    QStringList words;
    if (text.isEmpty())
        return words;
    for (auto const& part : text.split(u','))
        words.append(part.trimmed().toUpper());
    return words;
}

QStringList splitStoredWords(QString const& text)
{
    auto words = splitWords(text);
    // QString{} compares equal to an empty string, so "A,,B" gives "A", "B".
    words.removeAll(QString{});
    return words;
}

ValidationResult validate_settings(SettingsToValidate const& s)
{
    ValidationResult result;
    // Marks the result refused, adds a critical notice and returns a copy, so each `return
    // fail(...)` ends the checks with that notice last.
    auto const fail = [&result](QString text, ValidationField field = ValidationField::None) {
        result.accepted = false;
        result.notices.append({ValidationNotice::Critical, std::move(text), field});
        return result;
    };

    if (s.end_of_transmission.isEmpty())
        return fail(tr("Please enter an end of transmission character"));
    if (!is_station_callsign(s.callsign))
        return fail(tr("The callsign format you provided is not supported"));
    if (!s.grid_acceptable)
        return fail(tr("The grid you provided is not valid"));
    for (auto const& group : splitGroups(s.groups, false)) {
        if (!Varicode::isGroupAllowed(group))
            return fail(QStringLiteral("%1 is a group that cannot be joined").arg(group));
        if (!Varicode::isCompoundCallsign(group))
            return fail(QStringLiteral("%1 is not a valid group").arg(group));
    }
    for (auto const& call : splitWords(s.auto_whitelist)) {
        if (!Varicode::isValidCallsign(call, nullptr))
            return fail(QStringLiteral("%1 is not a valid callsign to whitelist").arg(call));
    }
    if (!message_acceptable(s.hb_message, QStringLiteral("HB"), s.callsign))
        return fail(QStringLiteral("The HB message format is invalid. It must either start with "
                                   "\"HB\" or contain your callsign."));
    if (!message_acceptable(s.cq_message, QStringLiteral("CQ"), s.callsign))
        return fail(QStringLiteral("The CQ message format is invalid. It must either start with "
                                   "\"CQ\" or contain your callsign."));
    if (!s.input_device_chosen || !s.input_channel_chosen)
        return fail(tr("Invalid audio input device"), ValidationField::AudioInput);
    // Information notices are added before a later check can fail, so a missing output device and
    // an invalid PTT port can both be reported.
    if (!s.output_device_chosen)
        result.notices.append({ValidationNotice::Information, tr("Invalid audio output device"),
                               ValidationField::AudioOutput});
    if (!s.notification_device_chosen)
        result.notices.append({ValidationNotice::Information,
                               tr("Invalid notification audio output device"),
                               ValidationField::NotificationOutput});
    if (!s.ptt_method_enabled)
        return fail(tr("Invalid PTT method"));
    if (s.ptt_uses_port && !s.ptt_port_usable)
        return fail(tr("Invalid PTT port"));
    return result;
}
