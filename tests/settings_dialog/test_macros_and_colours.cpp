/*
 * These tests cover the saved-message list and the colour, font and stylesheet choosers used by
 * the settings pages. MacroPage connects a RearrangableMacrosModel, a list view and an entry field
 * to one MacroListEditor, so adding, editing the entry and deleting can be driven without the
 * dialog. The chooser tests queue answers on a ScriptedPresenter, which answers the modal dialogs
 * and records their titles. They then check what getColor, choose_colour, choose_font and
 * load_application_style_sheet return and which labels or application styles they change.
 */
#include "settings_dialog/ColourChoosers.h"
#include "settings_dialog/MacroListEditing.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList const five{"M1", "M2", "M3", "M4", "M5"};

struct MacroPage
{
    // Members are initialised in declaration order, so the model, view and entry already exist
    // when editor receives their addresses.
    RearrangableMacrosModel model{five};
    QListView view;
    QLineEdit entry;
    MacroListEditor editor{&view, &entry, &model};

    MacroPage()
    {
        // Extended selection lets select() hold several rows at once.
        view.setModel(&model);
        view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    void select(std::initializer_list<int> rows)
    {
        // Each row is added to the selection without clearing the earlier ones.
        for (int row : rows)
            view.selectionModel()->select(model.index(row), QItemSelectionModel::Select);
    }
};

TEST(MacroList, RowsMoveBetweenRowsButNothingDropsOntoARow)
{
    RearrangableMacrosModel model{five};
    // Drops are allowed on the root, between rows, but not onto an item, so a drag moves rows
    // instead of overwriting one.
    EXPECT_TRUE(model.flags(QModelIndex{}) & Qt::ItemIsDropEnabled);
    EXPECT_FALSE(model.flags(model.index(0)) & Qt::ItemIsDropEnabled);
    EXPECT_TRUE(model.flags(model.index(0)) & Qt::ItemIsDragEnabled);

    // Moving row 2 (M3) to before row 1 gives M1 M3 M2 M4 M5.
    EXPECT_TRUE(model.moveRows({}, 2, 1, {}, 1));
    EXPECT_EQ(model.stringList(), (QStringList{"M1", "M3", "M2", "M4", "M5"}));
}

TEST(MacroList, AddsTheEntryUpperCasedAsTheNewCurrentRow)
{
    MacroPage page;
    page.entry.setText("cq dx");
    // The entry is upper-cased, appended as row 5 and made current, and the entry field is then
    // cleared.
    page.editor.add();
    EXPECT_EQ(page.model.stringList(), five + QStringList{"CQ DX"});
    EXPECT_EQ(page.view.currentIndex().row(), 5);
    EXPECT_TRUE(page.entry.text().isEmpty());

    // With the entry now empty, add still appends a row, and that row holds an empty string.
    page.editor.add();
    EXPECT_EQ(page.model.rowCount(), 7);
    EXPECT_EQ(page.model.stringList().last(), "");

    page.entry.setText("hello");
    // entry_finished upper-cases the text that is left in the entry.
    page.editor.entry_finished();
    EXPECT_EQ(page.entry.text(), "HELLO");
}

TEST(MacroList, DeletesTheSelectedRowsInAnyOrder)
{
    MacroPage page;
    // Indexes given out of order (3, 1, 4) still remove M4, M2 and M5, leaving M1 and M3.
    delete_selected_macros(page.model,
                           {page.model.index(3), page.model.index(1), page.model.index(4)});
    EXPECT_EQ(page.model.stringList(), (QStringList{"M1", "M3"}));

    MacroPage selected;
    // Rows 4 and 1 are M5 and M2, which leaves M1, M3 and M4.
    selected.select({4, 1});
    selected.editor.delete_selected();
    EXPECT_EQ(selected.model.stringList(), (QStringList{"M1", "M3", "M4"}));
}

TEST(MacroList, OnlyTheListActionDeletesTheCurrentRowWithoutASelection)
{
    MacroPage page;
    page.view.setCurrentIndex(page.model.index(2));
    page.view.selectionModel()->clearSelection();
    // With a current row but no selection, delete_selected removes nothing.
    // delete_selected_or_current falls back to the current row 2, which is M3.
    page.editor.delete_selected();
    EXPECT_EQ(page.model.rowCount(), 5);
    page.editor.delete_selected_or_current();
    EXPECT_EQ(page.model.stringList(), (QStringList{"M1", "M2", "M4", "M5"}));
}

TEST(MacroList, TheInPlaceEditorRefusesControlCharacters)
{
    MessageItemDelegate delegate;
    QWidget parent;
    std::unique_ptr<QWidget> widget{delegate.createEditor(&parent, QStyleOptionViewItem{}, {})};
    auto* const editor = qobject_cast<QLineEdit*>(widget.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->hasFrame());
    // A line feed and 0x1F are refused. DEL (0x7F), the empty string and printable punctuation are
    // accepted.
    for (auto const& [text, acceptable] :
         std::initializer_list<std::pair<QString, bool>>{{"CQ CQ de K1ABC ~!@#", true},
                                                         {"", true},
                                                         {"LINE\nBREAK", false},
                                                         {QString{QChar{0x1F}}, false},
                                                         {QString{QChar{0x7F}}, true}}) {
        // validate may change its argument, so each case works on a copy.
        auto copy = text;
        int pos = 0;
        EXPECT_EQ(editor->validator()->validate(copy, pos) == QValidator::Acceptable, acceptable)
            << text.toStdString();
    }
}

// Answers the next colour dialog by picking `colour`, or cancelling when invalid.
void pick_colour(ScriptedPresenter& presenter, QColor colour)
{
    // An invalid colour rejects the dialog without touching it, which lets tests act as a
    // cancelling user.
    presenter.then([colour](QDialog& dialog) {
        if (!colour.isValid())
            return int{QDialog::Rejected};
        auto& chooser = dynamic_cast<QColorDialog&>(dialog);
        chooser.setCurrentColor(colour);
        chooser.accept();
        return chooser.result();
    });
}

TEST(ColourChooser, SetsTheCustomColoursEachTimeAndReturnsTheInitialOneOnCancel)
{
    ScriptedPresenter presenter;
    QWidget parent;
    // Slot 0 is set to black first, so the check that follows proves getColor rewrote it on this
    // call.
    QColorDialog::setCustomColor(0, Qt::black);
    pick_colour(presenter, {});
    // Cancelled, so getColor returns the initial colour, blue.
    EXPECT_EQ(getColor(Qt::blue, &parent, "Title"), QColor{Qt::blue});
    EXPECT_EQ(presenter.shown()[0].title, "Title");
    // The custom colour slots are filled with fixed colours on every call, replacing the black in
    // slot 0.
    EXPECT_EQ(QColorDialog::customColor(0), QColor{"#66FF66"});
    EXPECT_EQ(QColorDialog::customColor(3), QColor{"#3498DB"});

    pick_colour(presenter, QColor{"#123456"});
    EXPECT_EQ(getColor(Qt::blue, &parent, "Title"), QColor{"#123456"});
}

TEST(ColourChooser, RefreshesEveryPreviewWithThePendingColours)
{
    ScriptedPresenter presenter;
    QWidget parent;
    QColor background{"#000080"}, foreground{"#ffffff"}, other_background{"#008000"};
    QLabel first, second;

    pick_colour(presenter, QColor{"#ff0000"});
    // Both previews point at the same foreground, so one choice restyles both labels, each keeping
    // its own background.
    choose_colour(foreground, &parent, "Table Foreground Color",
                  {{&first, &background, &foreground}, {&second, &other_background, &foreground}});
    EXPECT_EQ(foreground, QColor{"#ff0000"});
    EXPECT_EQ(first.styleSheet(), "background: #000080; color: #ff0000");
    EXPECT_EQ(second.styleSheet(), "background: #008000; color: #ff0000");

    // Cancelled on an invalid colour: the colour it returns is invalid, so
    // neither the colour nor the preview changes.
    QColor invalid;
    QLabel untouched;
    untouched.setStyleSheet("initial");
    pick_colour(presenter, {});
    choose_colour(invalid, &parent, "Recipient Pill Font", {{&untouched, &background, &invalid}});
    EXPECT_FALSE(invalid.isValid());
    EXPECT_EQ(untouched.styleSheet(), "initial");
}

TEST(FontChooser, KeepsThePendingFontOnCancelAndNamesItOnTheButton)
{
    ScriptedPresenter presenter;
    QWidget parent;
    QFont const pending{"Courier", 12};
    // No answer is queued here, and the pending font is expected back, as on cancel.
    EXPECT_EQ(choose_font(pending, &parent), pending);
    EXPECT_EQ(presenter.shown()[0].title, "Font Chooser");
    // %1 takes the family and %2 the point size.
    EXPECT_EQ(font_button_text("Font (%1 %2)", pending), "Font (Courier 12)");

    presenter.then([](QDialog& dialog) {
        auto& chooser = dynamic_cast<QFontDialog&>(dialog);
        // The font chooser must use Qt's own dialog, not the platform one.
        EXPECT_TRUE(chooser.testOption(QFontDialog::DontUseNativeDialog));
        chooser.setCurrentFont(QFont{"Courier", 16});
        chooser.accept();
        return chooser.result();
    });
    EXPECT_EQ(choose_font(pending, &parent).pointSize(), 16);
}

TEST(StyleSheet, IsAppliedAtOnceAndTheButtonNamesTheFileEvenWhenUnreadable)
{
    QTemporaryDir dir;
    auto const path = dir.filePath("dark.qss");
    QFile file{path};
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QLabel { color: red; }");
    file.close();
    auto const before = qApp->styleSheet();
    // A readable file is applied to the whole application at once, and the returned button caption
    // names the file.
    EXPECT_EQ(load_application_style_sheet(path), "Application Stylesheet (dark.qss)");
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: red; }");
    // A missing file still gives a caption naming it, and the sheet applied earlier stays in
    // force.
    EXPECT_EQ(load_application_style_sheet(dir.filePath("gone.qss")),
              "Application Stylesheet (gone.qss)");
    EXPECT_EQ(qApp->styleSheet(), "QLabel { color: red; }");
    // The application's earlier sheet is restored so later tests are unaffected.
    qApp->setStyleSheet(before);
}

} // namespace
