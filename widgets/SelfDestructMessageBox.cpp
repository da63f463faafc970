/*
 * Counts down from the box's showing: showEvent runs a first tick and starts a one-second timer,
 * each tick lowers the count and writes it out, and at zero the default button is clicked; the
 * finished signal stops the timer however the box was closed.
 */
#include "widgets/SelfDestructMessageBox.h"

#include <QPushButton>

SelfDestructMessageBox::SelfDestructMessageBox(int seconds, QString const& title,
                                               QString const& text, QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons,
                                               QMessageBox::StandardButton defaultButton,
                                               bool countInText, QWidget* parent,
                                               Qt::WindowFlags flags)
    : QMessageBox{icon, title, text, buttons, parent, flags}, m_countInText{countInText},
      m_remaining{seconds}, m_text{text}, m_timer{this}
{
    // A message box is application-modal from its construction; this one
    // leaves every window usable while it counts down.
    setModal(false);
    m_timer.setInterval(1000);
    setDefaultButton(defaultButton);
    connect(&m_timer, &QTimer::timeout, this, &SelfDestructMessageBox::tick);
    // Without this, a box closed by another button would keep ticking after it is gone.
    connect(this, &QDialog::finished, this, &SelfDestructMessageBox::stopTimer);
}

void SelfDestructMessageBox::stopTimer()
{
    m_timer.stop();
}

void SelfDestructMessageBox::showEvent(QShowEvent* event)
{
    tick();
    // A count that ran out on this first tick has pressed the button already.
    if (m_remaining > 0)
        m_timer.start();
    QMessageBox::showEvent(event);
}

void SelfDestructMessageBox::tick()
{
    // With seconds = 3: showing lowers the count to 2 and shows 2, one second later 1 is shown,
    // and the tick a second after that clicks.
    --m_remaining;
    auto* const button = defaultButton();
    if (m_remaining <= 0) {
        m_timer.stop();
        // With no default button, the count just stops at zero.
        if (button)
            button->click();
        return;
    }
    if (m_countInText) {
        // m_text keeps the unfilled text, so each tick fills the placeholder afresh.
        setText(m_text.arg(m_remaining));
    } else if (button) {
        auto caption = button->text();
        // Cuts off the count added by the previous tick, so the caption carries only one.
        if (auto const bracket = caption.indexOf(QLatin1String(" (")); bracket >= 0)
            caption.truncate(bracket);
        button->setText(caption + QStringLiteral(" (%1) ").arg(m_remaining));
    }
}
