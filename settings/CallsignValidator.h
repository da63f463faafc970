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
