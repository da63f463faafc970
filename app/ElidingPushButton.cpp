/*
 * Keeps the whole caption apart from the shown text and elides it again on every resize and
 * caption change. The minimum size is the frame around an empty caption, so a layout may shrink
 * the button down to that.
 */
#include "app/ElidingPushButton.h"

#include <QStyle>
#include <QStyleOptionButton>

ElidingPushButton::ElidingPushButton(QWidget* parent) : QPushButton{parent}
{
    // A push button does not shrink below its text by default.
    auto policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
}

QString ElidingPushButton::caption() const
{
    // Until a caption is set, the text the form gave the button.
    return m_caption.isEmpty() ? text() : m_caption;
}

void ElidingPushButton::setCaption(QString const& caption)
{
    m_caption = caption;
    updateGeometry();
    fit();
}

QSize ElidingPushButton::sizeHint() const
{
    return sizeFor(caption());
}

QSize ElidingPushButton::minimumSizeHint() const
{
    return sizeFor(QString{});
}

void ElidingPushButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    fit();
}

QSize ElidingPushButton::sizeFor(QString const& caption) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = caption;
    // With Qt::TextShowMnemonic, "&" markers are measured as the underline they become, so they
    // take no width.
    auto const text = fontMetrics().size(Qt::TextShowMnemonic, caption);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, text, this);
}

void ElidingPushButton::fit()
{
    // The text gets the width beyond an empty-caption button. For example, a 120-pixel button
    // whose frame needs 20 leaves 100 pixels. A button narrower than its frame elides the text to
    // nothing instead of using a negative width.
    int const room = width() - minimumSizeHint().width();
    setText(fontMetrics().elidedText(caption(), Qt::ElideRight, std::max(0, room)));
}
