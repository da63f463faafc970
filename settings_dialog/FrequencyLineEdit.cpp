/*
 * Line editors for a frequency and for a signed frequency difference, both typed in MHz and
 * converted to and from Hz with Radio helpers. Each is limited by a validator that accepts text
 * only inside its range, with at most six decimals, and only when the default locale also parses
 * it.
 */
#include "settings_dialog/FrequencyLineEdit.h"

#include <QDoubleValidator>
#include <QLocale>

namespace {

// A double validator whose acceptable inputs also parse in the default locale,
// so that what the field accepts is what the frequency conversion reads.
class MHzValidator final : public QDoubleValidator
{
public:
    MHzValidator(double bottom, double top, QObject* parent)
        : QDoubleValidator{bottom, top, 6, parent}
    {
    }

    State validate(QString& input, int& pos) const override
    {
        // The base class checks range, decimals and notation; any state short of Acceptable is
        // returned as it is, so typing can go on.
        auto const state = QDoubleValidator::validate(input, pos);
        if (state != Acceptable)
            return state;
        bool ok = false;
        // Text the base validator accepts but the default locale cannot parse is only
        // Intermediate, so the editor does not accept it.
        QLocale{}.toDouble(input, &ok);
        return ok ? Acceptable : Intermediate;
    }
};

} // namespace

FrequencyLineEdit::FrequencyLineEdit(QWidget* parent) : QLineEdit{parent}
{
    // The validator is parented to the editor and deleted with it.
    setValidator(new MHzValidator{0., 1844674407370.955, this});
}

Radio::Frequency FrequencyLineEdit::frequency() const
{
    // 6 is the number of decimal places in the MHz text.
    return Radio::frequency(text(), 6);
}

void FrequencyLineEdit::frequency(Radio::Frequency f)
{
    setText(Radio::frequency_MHz_string(f));
}

FrequencyDeltaLineEdit::FrequencyDeltaLineEdit(QWidget* parent) : QLineEdit{parent}
{
    setValidator(new MHzValidator{-922337203685.4775, 922337203685.4775, this});
}

Radio::FrequencyDelta FrequencyDeltaLineEdit::frequency_delta() const
{
    return Radio::frequency_delta(text(), 6);
}

void FrequencyDeltaLineEdit::frequency_delta(Radio::FrequencyDelta d)
{
    setText(Radio::frequency_MHz_string(d));
}
