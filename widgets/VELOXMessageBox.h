#pragma once

#include <QMessageBox>

// The program's message box, with static helpers that build, run and answer a
// modal box in one call. Every box runs through DialogPresenter, so tests answer
// them from a script.
class VELOXMessageBox : public QMessageBox
{
public:
    // An empty box titled with the program title (name and version).
    explicit VELOXMessageBox(QWidget* parent = nullptr);
    // A box titled with the application name alone.
    VELOXMessageBox(Icon icon, QString const& text, StandardButtons buttons = NoButton,
                    QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // The about box of the program with the given rich text, and the one of Qt;
    // both are titled with the program title.
    static void about_message(QWidget* parent, QString const& text);
    static void about_Qt_message(QWidget* parent);

    // Each returns the standard button pressed, or Cancel when the box was
    // closed without one. With no default button given, the first button of
    // the accept role becomes the default. A box with one button shown while
    // nobody at the station waits (DialogPresenter::Unattended) is left on the
    // screen and its button returned at once.
    static StandardButton information_message(QWidget* parent, QString const& text,
                                              QString const& informative = QString{},
                                              QString const& detail = QString{},
                                              StandardButtons buttons = Ok,
                                              StandardButton default_button = NoButton);
    static StandardButton query_message(QWidget* parent, QString const& text,
                                        QString const& informative = QString{},
                                        QString const& detail = QString{},
                                        StandardButtons buttons = Yes | No,
                                        StandardButton default_button = NoButton);
    static StandardButton warning_message(QWidget* parent, QString const& text,
                                          QString const& informative = QString{},
                                          QString const& detail = QString{},
                                          StandardButtons buttons = Ok,
                                          StandardButton default_button = NoButton);
    static StandardButton critical_message(QWidget* parent, QString const& text,
                                           QString const& informative = QString{},
                                           QString const& detail = QString{},
                                           StandardButtons buttons = Ok,
                                           StandardButton default_button = NoButton);

private:
    static StandardButton show_message(Icon icon, QWidget* parent, QString const& text,
                                       QString const& informative, QString const& detail,
                                       StandardButtons buttons, StandardButton default_button);
    static void show_unattended(Icon icon, QWidget* parent, QString const& text,
                                QString const& informative, QString const& detail,
                                StandardButtons buttons);
    void add_buttons(StandardButtons buttons, StandardButton default_button);
};
