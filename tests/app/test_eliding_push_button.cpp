/*
 * Checks that the button keeps its full caption while the text it shows is cut to fit its width
 * and ends in an ellipsis, and that the whole caption shows again once the button has its size
 * hint.
 */
#include "app/ElidingPushButton.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(ElidingPushButton, CutsTheCaptionToTheButtonAndShowsItWholeWhenThereIsRoom)
{
    ElidingPushButton button;
    QString const caption = "NORMAL+MULTI+AUTO+CONF+HB+ACK";
    button.setCaption(caption);
    button.show();
    EXPECT_GT(button.sizeHint().width(), button.minimumSizeHint().width());

    button.resize(button.minimumSizeHint().width() + 40, button.sizeHint().height());
    // QChar 0x2026 is the horizontal ellipsis. chopped(1) drops it, so what is left must be a
    // leading part of the caption.
    EXPECT_TRUE(button.text().endsWith(QChar{0x2026})) << button.text().toStdString();
    EXPECT_TRUE(caption.startsWith(button.text().chopped(1)));
    EXPECT_EQ(button.caption(), caption);

    button.resize(button.sizeHint());
    EXPECT_EQ(button.text(), caption);
}

} // namespace
