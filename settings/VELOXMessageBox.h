#pragma once

#include <QMessageBox>

// The program's message box: titled with the application's name, with static
// helpers that build, run and answer a modal box in one call.
class VELOXMessageBox : public QMessageBox
{
public:
    VELOXMessageBox(Icon icon, QString const& text, StandardButtons buttons = NoButton,
                    QWidget* parent = nullptr,
                    Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    // Each returns the standard button pressed, or Cancel when the box was
    // closed without one. With no default button given, the first button of
    // the accept role becomes the default.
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
};
