#pragma once

#include <QList>
#include <QObject>

class Configuration;
class QFont;
class QTableWidget;
class QTextEdit;
class QWidget;
class TransmitTextEdit;

// The looks of the main window's form as the settings choose them: the
// application font, the activity tables' font, the received text's and the
// compose box's fonts and colours, and the compose box's pills. Each change of
// a font or the colours in the settings is applied at once; a colour change
// also restyles the lines already in the received text by their kind (the
// block state: 2 sent, 1 received). GUI thread only.
class FormStyle : public QObject
{
    Q_OBJECT

public:
    struct Widgets
    {
        QTextEdit& received;
        TransmitTextEdit& compose;
        QList<QTableWidget*> tables;
    };

    FormStyle(Configuration const& configuration, Widgets widgets, QObject* parent = nullptr);

    // The fixed style sheets of the form's widgets, found under `form` by
    // their object names (the frequency and clock pane, the dial buttons, the
    // callsign and clock labels, the button grid and its buttons); a name the
    // form lacks is passed over. `form` holds the form's widgets only: a
    // dialog's widget of the same name would be found in their place.
    static void styleWidgets(QWidget& form);
    // The application's font, for every widget, the newest call winning.
    static void setApplicationFont(QFont const& font);

    // The fonts of the settings once the window is up: the application's, the
    // received text's, and the sent text's for the compose box.
    void applyFonts();

    // The received text's and the compose box's fonts and colours, with the
    // pills.
    void applyTextStyles();
    // The pills' colours, and whether they are drawn at all.
    void applyPills();

private:
    void coloursChanged();

    Configuration const& configuration_;
    Widgets widgets_;
};
