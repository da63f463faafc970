#pragma once

#include <QPushButton>
#include <QString>

// A push button whose caption may be longer than the room the window can give
// it: the caption is cut at its end with an ellipsis to fit the button, and
// shown whole again as soon as the button is wide enough. It asks its layout
// for the whole caption's width but can do with the width of its frame.
class ElidingPushButton : public QPushButton
{
public:
    explicit ElidingPushButton(QWidget* parent = nullptr);

    // The whole caption; text() is what fits.
    QString caption() const;
    void setCaption(QString const& caption);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The button's size for a caption.
    QSize sizeFor(QString const& caption) const;
    void fit();

    QString m_caption;
};
