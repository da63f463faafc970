// The compose area's menus: what their entries put into the compose box.

#include "views/ComposeMenus.h"

#include "tests/engine/StationConfiguration.h"

#include <QMenu>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Text goes into the compose box; it is sent at once only while the settings
// send directed texts at once.
TEST(ComposeMenus, InsertedTextIsSentAtOnceOnlyWhenTheSettingsSaySo)
{
    for (bool const atOnce : {true, false}) {
        SCOPED_TRACE(atOnce);
        StationConfiguration configuration{{{"TransmitDirected", atOnce}}};
        QMap<QString, CallDetail> const calls;
        QStringList inserted;
        int sent = 0;
        ComposeMenus menus{*configuration,
                           calls,
                           {[] { return ComposeMacros::Values{}; },
                            [&](QString const& text) { inserted << text; }, [&] { ++sent; },
                            [](QString const&) {}, [] { return QString{}; }, [] {}, [] {}}};
        menus.insertAndSend("Q1AAA SNR -12");
        EXPECT_EQ(inserted, QStringList{"Q1AAA SNR -12"});
        EXPECT_EQ(sent, atOnce ? 1 : 0);
    }
}

// Misspelt words are marked for the suggestions only while the settings check
// spelling.
TEST(ComposeMenus, MisspeltWordsAreMarkedWhileTheSettingsCheckSpelling)
{
    for (bool const check : {true, false}) {
        SCOPED_TRACE(check);
        StationConfiguration configuration{{{"Spellcheck", check}}};
        QMap<QString, CallDetail> const calls;
        ComposeMenus menus{*configuration, calls, {}};
        QTextEdit edit;
        edit.show();
        edit.setPlainText("HELLO WROLD");
        menus.checkSpelling(&edit);
        auto cursor = edit.textCursor();
        cursor.setPosition(8);
        QMenu menu;
        menus.buildSuggestionsMenu(&menu, &edit, edit.cursorRect(cursor).center());
        EXPECT_EQ(menu.actions().isEmpty(), !check);
    }
}

} // namespace
