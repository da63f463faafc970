/*
 * Lower-cases the text and matches it against four true and four false spellings, else no value.
 */
#include "base/Flag.h"

std::optional<bool> readFlag(QString const& text)
{
    QString const word = text.toLower();
    if (word == "true" || word == "1" || word == "on" || word == "yes")
        return true;
    if (word == "false" || word == "0" || word == "off" || word == "no")
        return false;
    return std::nullopt;
}
