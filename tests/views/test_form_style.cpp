// The looks of the main window's form as the settings choose them.

#include "views/FormStyle.h"

#include "tests/engine/StationConfiguration.h"
#include "widgets/TransmitTextEdit.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

// Each widget of the form that has a style gets it by its name; others keep
// theirs, and a name the form lacks is passed over.
TEST(FormStyle, TheFormsWidgetsAreStyledByName)
{
    QWidget form;
    auto* const clock = new QLabel{&form};
    clock->setObjectName("labUTC");
    auto* const spot = new QPushButton{&form};
    spot->setObjectName("spotButton");
    auto* const other = new QPushButton{&form};
    other->setObjectName("otherButton");
    FormStyle::styleWidgets(form);
    EXPECT_TRUE(clock->styleSheet().contains("color : #39FF14"));
    EXPECT_TRUE(spot->styleSheet().contains("QPushButton:checked"));
    EXPECT_TRUE(other->styleSheet().isEmpty());
}

// A change of the colours restyles the lines already received and sent by
// their kind; notices (no kind) keep their format.
TEST(FormStyle, AColourChangeRestylesTheReceivedTextByKind)
{
    StationConfiguration configuration{
        {{"color_rx_foreground", QColor{"#0000ff"}}, {"color_tx_foreground", QColor{"#00ff00"}}}};
    QTextEdit received;
    TransmitTextEdit compose;
    FormStyle style{*configuration, {received, compose, {}}};
    received.setPlainText("RECEIVED\nSENT\nNOTICE");
    auto* const document = received.document();
    document->findBlockByNumber(0).setUserState(1);
    document->findBlockByNumber(1).setUserState(2);
    auto const colourOf = [document](int block) {
        QTextCursor cursor{document->findBlockByNumber(block)};
        cursor.movePosition(QTextCursor::NextCharacter);
        return cursor.charFormat().foreground().color();
    };
    QColor const notice = colourOf(2);

    emit configuration->colors_changed();
    EXPECT_EQ(colourOf(0), QColor{"#0000ff"});
    EXPECT_EQ(colourOf(1), QColor{"#00ff00"});
    EXPECT_EQ(colourOf(2), notice);
}

// A new table font reaches every activity table.
TEST(FormStyle, TheTableFontReachesEveryTable)
{
    QFont font{"Monospace", 17};
    StationConfiguration configuration{{{"tableFont", font}}};
    QTextEdit received;
    TransmitTextEdit compose;
    QTableWidget band;
    QTableWidget calls;
    FormStyle style{*configuration, {received, compose, {&band, &calls}}};
    emit configuration->table_font_changed(font);
    EXPECT_EQ(band.font().pointSize(), 17);
    EXPECT_EQ(calls.font().pointSize(), 17);
}

// Once the window is up the fonts of the settings apply: the application's,
// the received text's, and the sent text's in the compose box.
TEST(FormStyle, TheSettingsFontsApplyOnceTheWindowIsUp)
{
    StationConfiguration configuration{{{"Font", QFont{"Sans Serif", 11}},
                                        {"RXTextFont", QFont{"Monospace", 13}},
                                        {"TXTextFont", QFont{"Monospace", 15}},
                                        {"composeTextFont", QFont{"Monospace", 19}}}};
    QTextEdit received;
    TransmitTextEdit compose;
    FormStyle style{*configuration, {received, compose, {}}};
    // The application's font and style sheet are the process's: the tests
    // after this one keep theirs.
    QFont const applicationFont = QApplication::font();
    QString const styleSheet = qApp->styleSheet();
    style.applyFonts();
    EXPECT_EQ(QApplication::font().pointSize(), 11);
    EXPECT_EQ(received.font().pointSize(), 13);
    EXPECT_EQ(compose.font().pointSize(), 15);
    qApp->setStyleSheet(styleSheet);
    QApplication::setFont(applicationFont);
}

} // namespace
