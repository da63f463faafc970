#pragma once

#include <QString>

class QFont;

// The four style-sheet declarations (family, size, style, weight) that make a
// widget, or with "* {...}" the whole application, use the font.
QString font_as_stylesheet(QFont const& font);
