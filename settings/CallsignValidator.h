#pragma once

#include <QRegularExpression>
#include <QValidator>

// Validates a callsign field as the user types, showing it in upper case.
// Compound callsigns (with '/') are admitted only when asked for.
class CallsignValidator final : public QValidator
{
public:
    CallsignValidator(QObject* parent = nullptr, bool allow_compound = true);

    State validate(QString& input, int& pos) const override;

private:
    QRegularExpression re_;
};

// Whether `callsign`, trimmed and in capitals, can be the station's own: a
// plain or compound callsign that the on-air formats carry, not a group name.
// The settings dialog takes no other, and the settings file is read by it.
bool is_station_callsign(QString const& callsign);
