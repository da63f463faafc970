#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QLabel;
class QWidget;

// The modal colour chooser, run through the dialog presenter, with the program's
// four custom colours set again each time. Returns the chosen colour, or
// `initial` when the user cancels.
QColor getColor(QColor const& initial, QWidget* parent, QString const& title);

// Shows a colour pair on a preview label: "background: #rrggbb; color: #rrggbb".
void updatePillPreview(QLabel* label, QColor const& background, QColor const& foreground);

// A preview label and the pending colours it shows.
struct ColourPreview
{
    QLabel* label;
    QColor const* background;
    QColor const* foreground;
};

// Lets the user change `pending`; when the chooser gives a valid colour, takes
// it and refreshes the previews in order. The previews may show `pending`
// itself, so they show the new colour.
void choose_colour(QColor& pending, QWidget* parent, QString const& title,
                   QList<ColourPreview> const& previews);

// The platform-independent font chooser "Font Chooser", run through the dialog
// presenter; the chosen font, or `pending` when the user cancels.
QFont choose_font(QFont const& pending, QWidget* parent);

// A font button's caption: `format` with the family and the point size.
QString font_button_text(QString const& format, QFont const& font);

// Applies the style sheet in `path` to the whole application when it can be
// read; returns the caption of the style-sheet button, which names the file
// either way.
QString load_application_style_sheet(QString const& path);
