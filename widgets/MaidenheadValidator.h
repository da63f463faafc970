#pragma once

#include <QValidator>

namespace Maidenhead {

// Accepts a Maidenhead grid locator of MIN to MAX character pairs: field letters
// A-R, square digits, subsquare letters A-X, then digits and letters A-X
// alternating pair by pair. Input is shown upper-cased. A wrong character before
// the cursor is refused; one at or after it may stand while the user types.
template <long long MIN, long long MAX> class Validator final : public QValidator
{
    static_assert(1 <= MIN && MIN <= MAX && MAX <= 6);

public:
    explicit Validator(QObject* parent = nullptr) : QValidator{parent} {}
    ~Validator() override = default;

    State validate(QString& input, int& pos) const override
    {
        input = input.toUpper();
        auto const n = input.size();
        if (n == 0)
            return Intermediate;
        if (n > 2 * MAX)
            return Invalid;
        for (qsizetype i = 0; i < n; ++i) {
            if (!fits(input[i], i))
                return i >= pos ? Intermediate : Invalid;
        }
        return n % 2 == 0 && n >= 2 * MIN ? Acceptable : Intermediate;
    }

private:
    static bool fits(QChar c, qsizetype position)
    {
        auto const pair = position / 2;
        if (pair == 0)
            return c >= u'A' && c <= u'R';
        if (pair % 2 == 1)
            return c >= u'0' && c <= u'9';
        return c >= u'A' && c <= u'X';
    }
};

} // namespace Maidenhead
