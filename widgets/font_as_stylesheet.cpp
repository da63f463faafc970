/*
 * Turns a QFont into style-sheet declaration text. The family, point size and style name are
 * inserted as they stand, and the numeric weight is mapped to a weight word.
 */
#include "widgets/font_as_stylesheet.h"

#include <QFont>

namespace {

// Only the nine named QFont weights give a word. Any value between them, such as 450, falls to the
// default, so no weight word is written.
QString weight_word(int weight)
{
    switch (weight) {
    case QFont::Thin:
        return "thin";
    case QFont::ExtraLight:
        return "extralight";
    case QFont::Light:
        return "light";
    case QFont::Normal:
        return "normal";
    case QFont::Medium:
        return "medium";
    case QFont::DemiBold:
        return "demibold";
    case QFont::Bold:
        return "bold";
    case QFont::ExtraBold:
        return "extrabold";
    case QFont::Black:
        return "black";
    default:
        return {};
    }
}

} // namespace

QString font_as_stylesheet(QFont const& font)
{
    return QString{" font-family: %1;\n font-size: %2pt;\n font-style: %3;\n font-weight: %4;\n"}
        .arg(font.family())
        .arg(font.pointSize())
        .arg(font.styleName())
        .arg(weight_word(font.weight()));
}
