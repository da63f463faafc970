#pragma once

#include <QMessageBox>
#include <QTimer>

// A non-blocking message box that counts down once a second and presses its
// default button when the count runs out, so that a question raised by
// automatic operation never waits for an operator who is away. It is not
// modal: the windows behind it take input while it is shown. The remaining
// seconds are shown in the text (in place of its lowest unfilled "%n"
// placeholder) or on the default button's caption. Create it on the heap, show
// it without exec() and react to the button that gets pressed, by the operator
// or by the count-down.
class SelfDestructMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    // seconds must be 1 or more: the first tick happens when the box is shown,
    // so the default button is pressed seconds - 1 seconds after that.
    SelfDestructMessageBox(int seconds, QString const& title, QString const& text,
                           QMessageBox::Icon icon,
                           QMessageBox::StandardButtons buttons = QMessageBox::Ok |
                                                                  QMessageBox::Cancel,
                           QMessageBox::StandardButton defaultButton = QMessageBox::Ok,
                           bool countInText = false, QWidget* parent = nullptr,
                           Qt::WindowFlags flags = Qt::WindowFlags{});

    void stopTimer();

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void tick();

private:
    bool m_countInText;
    int m_remaining;
    QString m_text;
    QTimer m_timer;
};
