/*
 * Tests WF::PaletteDesigner, the dialog that edits a list of colours shown as rows of a table. The
 * dialogs it opens, such as colour pickers, file choosers and message boxes, are answered in turn
 * by a ScriptedPresenter from a queue set with then() and press(), and the presenter records each
 * one it shows. Context menus are fetched at points in the table and their actions triggered, then
 * the designer's colours, its table rows and the files it wrote are checked. The designer won't
 * grow past 256 colours, and Palette::design takes the edited colours only when the dialog is
 * accepted.
 */
#include "waterfall/PaletteDesigner.h"

#include "PaletteFiles.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QAction>
#include <QColorDialog>
#include <QFileDialog>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Answers a colour dialog with a colour, and notes the colour it opened with.
ScriptedPresenter::Answer pickColour(QColor const& colour, QColor* initial = nullptr)
{
    // The colour the dialog opened with is captured before it is replaced; accepting makes the
    // designer take the new colour.
    return [colour, initial](QDialog& dialog) {
        auto& chooser = dynamic_cast<QColorDialog&>(dialog);
        if (initial)
            *initial = chooser.currentColor();
        chooser.setCurrentColor(colour);
        return int{QDialog::Accepted};
    };
}

ScriptedPresenter::Answer cancel()
{
    // Rejecting a colour dialog leaves the list as it was; rejecting a file dialog means no file
    // was chosen.
    return [](QDialog&) { return int{QDialog::Rejected}; };
}

ScriptedPresenter::Answer chooseFile(QString const& path)
{
    return [path](QDialog& dialog) {
        // Selects the path in the file dialog and accepts it, as if the user had picked that file.
        dynamic_cast<QFileDialog&>(dialog).selectFile(path);
        return int{QDialog::Accepted};
    };
}

QStringList actionTexts(QMenu* menu)
{
    QStringList texts;
    for (auto* const action : menu->actions())
        texts.append(action->text());
    return texts;
}

// Triggers the first action with this text, or records a test failure, not a crash, when no action
// matches.
void trigger(QMenu* menu, QString const& text)
{
    for (auto* const action : menu->actions())
        if (action->text() == text) {
            action->trigger();
            return;
        }
    ADD_FAILURE() << "no action " << text.toStdString();
}

class Designer : public testing::Test
{
protected:
    QTableWidget* table(WF::PaletteDesigner& designer)
    {
        // The table is found by object name, so every test here depends on that name.
        return designer.findChild<QTableWidget*>("colour_table_widget");
    }

    // A point in the given row of the table, or below the last row.
    QPoint rowPoint(WF::PaletteDesigner& designer, int row)
    {
        // A row past the end maps to a point 1000 pixels below the top of the last row, which
        // should be empty space where only the insert actions are offered.
        auto* const t = table(designer);
        if (row >= t->rowCount())
            return {5, t->rowViewportPosition(t->rowCount() - 1) + 1000};
        // One pixel into the row, so the point falls inside it.
        return {5, t->rowViewportPosition(row) + 1};
    }

    ScriptedPresenter presenter;
    PaletteFiles files;
};

TEST_F(Designer, ShowsEveryColourAsARowOfTheTable)
{
    auto const colours = PaletteFiles::colours(5);
    WF::PaletteDesigner designer{colours};
    EXPECT_EQ(designer.objectName(), "wf_palette_design_dialog");
    EXPECT_EQ(designer.windowTitle(), "Palette Designer");
    ASSERT_EQ(table(designer)->rowCount(), 5);
    EXPECT_EQ(table(designer)->item(3, 0)->background().color(), colours[3]);
    // Cells are only enabled, not selectable or editable, so colours change only through the
    // colour dialog.
    EXPECT_EQ(table(designer)->item(3, 0)->flags(), Qt::ItemIsEnabled);
}

TEST_F(Designer, EditsARowByDoubleClickUnlessTheColourDialogIsCancelled)
{
    WF::PaletteDesigner designer{PaletteFiles::colours(3)};
    auto* const item = table(designer)->item(1, 0);
    QColor initial;
    presenter.then(pickColour(Qt::magenta, &initial));
    // Emitting the signal directly runs the designer's double-click handling without a mouse
    // event.
    emit table(designer)->itemDoubleClicked(item);
    EXPECT_EQ(initial, PaletteFiles::colours(3)[1]);
    EXPECT_EQ(designer.colours()[1], QColor(Qt::magenta));
    EXPECT_EQ(item->background().color(), QColor(Qt::magenta));

    presenter.then(cancel());
    emit table(designer)->itemDoubleClicked(item);
    EXPECT_EQ(designer.colours()[1], QColor(Qt::magenta));
}

TEST_F(Designer, OffersDeleteOnlyOverARow)
{
    WF::PaletteDesigner designer{PaletteFiles::colours(3)};
    // Delete appears only over a row; below the last of three rows only the two insert actions
    // appear.
    EXPECT_EQ(actionTexts(designer.contextMenuAt(rowPoint(designer, 1))),
              (QStringList{"&Delete", "&Insert ...", "Insert &after ..."}));
    EXPECT_EQ(actionTexts(designer.contextMenuAt(rowPoint(designer, 3))),
              (QStringList{"&Insert ...", "Insert &after ..."}));

    trigger(designer.contextMenuAt(rowPoint(designer, 1)), "&Delete");
    auto expected = PaletteFiles::colours(3);
    expected.removeAt(1);
    EXPECT_EQ(designer.colours(), expected);
    EXPECT_EQ(table(designer)->rowCount(), 2);
}

TEST_F(Designer, InsertsAfterAskingForAColourThatStartsFromTheRowBefore)
{
    auto const colours = PaletteFiles::colours(5);
    WF::PaletteDesigner designer{colours};
    QColor initial;
    presenter.then(pickColour(Qt::red, &initial));
    // Inserting at row 3 puts the new colour before the old row 3, and the dialog starts from the
    // row above it, colours[2].
    trigger(designer.contextMenuAt(rowPoint(designer, 3)), "&Insert ...");
    EXPECT_EQ(initial, colours[2]);
    EXPECT_EQ(designer.colours()[3], QColor(Qt::red));
    EXPECT_EQ(designer.colours()[4], colours[3]);
    EXPECT_EQ(table(designer)->item(3, 0)->background().color(), QColor(Qt::red));

    presenter.then(pickColour(Qt::green, &initial));
    // Insert after at row 0 starts from row 0's own colour and places the new one at index 1.
    trigger(designer.contextMenuAt(rowPoint(designer, 0)), "Insert &after ...");
    EXPECT_EQ(initial, colours[0]);
    EXPECT_EQ(designer.colours()[1], QColor(Qt::green));
    EXPECT_EQ(designer.colours().size(), 7);

    presenter.then(cancel());
    trigger(designer.contextMenuAt(rowPoint(designer, 0)), "&Insert ...");
    EXPECT_EQ(designer.colours().size(), 7);
}

TEST_F(Designer, InsertsIntoAnEmptyListFromBlackOrWhite)
{
    WF::PaletteDesigner designer{{}};
    QColor initial;
    presenter.then(pickColour(Qt::blue, &initial));
    // In an empty list, Insert starts the dialog at black; below the one row that follows, Insert
    // after starts from the last colour and appends.
    trigger(designer.contextMenuAt({5, 5}), "&Insert ...");
    EXPECT_EQ(initial, QColor(Qt::black));

    presenter.then(pickColour(Qt::yellow, &initial));
    trigger(designer.contextMenuAt(rowPoint(designer, 1)), "Insert &after ...");
    EXPECT_EQ(initial, QColor(Qt::blue)); // the colour before the end
    EXPECT_EQ(designer.colours(), (QList<QColor>{Qt::blue, Qt::yellow}));

    WF::PaletteDesigner other{{}};
    presenter.then(pickColour(Qt::blue, &initial));
    trigger(other.contextMenuAt({5, 5}), "Insert &after ...");
    EXPECT_EQ(initial, QColor(Qt::white));
}

TEST_F(Designer, RefusesAColourBeyondTwoHundredFiftySix)
{
    // With 256 colours, both inserts show a warning without opening a colour dialog, so no colour
    // answer is queued; after one delete, an insert is accepted and the list is back at 256.
    WF::PaletteDesigner designer{PaletteFiles::colours(256)};
    trigger(designer.contextMenuAt(rowPoint(designer, 0)), "&Insert ...");
    trigger(designer.contextMenuAt(rowPoint(designer, 0)), "Insert &after ...");
    ASSERT_EQ(presenter.shown().size(), 2u);
    for (auto const& shown : presenter.shown()) {
        EXPECT_EQ(shown.title, "Palette Full");
        EXPECT_EQ(shown.text, "A palette cannot exceed 256 colours.");
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
    }

    trigger(designer.contextMenuAt(rowPoint(designer, 0)), "&Delete");
    presenter.then(pickColour(Qt::red));
    trigger(designer.contextMenuAt(rowPoint(designer, 0)), "&Insert ...");
    EXPECT_EQ(designer.colours().size(), 256);
    EXPECT_EQ(designer.colours()[0], QColor(Qt::red));
}

TEST_F(Designer, ExportsWhatImportReadsBackUpToAFullPalette)
{
    // Round trips at 0, 9, 255 and 256 colours. Each pass queues one file answer for export and
    // one for import; every answer must be used, and only file dialogs are shown, since each path
    // is new and no replace question comes up.
    for (int n : {0, 9, 255, 256}) {
        WF::PaletteDesigner designer{PaletteFiles::colours(n)};
        auto const path = files.path(QStringLiteral("palette%1.pal").arg(n));
        presenter.then(chooseFile(path));
        designer.exportPalette();

        WF::PaletteDesigner reader{{}};
        presenter.then(chooseFile(path));
        reader.importPalette();
        EXPECT_EQ(reader.colours(), PaletteFiles::colours(n)) << n;
        EXPECT_EQ(table(reader)->rowCount(), n);
    }
    EXPECT_TRUE(presenter.script_used_up());
    for (auto const& shown : presenter.shown())
        EXPECT_EQ(shown.class_name, "QFileDialog");
}

TEST_F(Designer, WritesPlainLinesAndAddsTheSuffixToANameWithoutADot)
{
    WF::PaletteDesigner designer{{QColor{0, 6, 136}, QColor{255, 51, 0}}};
    presenter.then(chooseFile(files.path("mine")));
    designer.exportPalette();
    QFile file{files.path("mine.pal")};
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each colour becomes an unpadded "r;g;b" line, with a newline after the last one too.
    EXPECT_EQ(file.readAll(), "0;6;136\n255;51;0\n");
    EXPECT_FALSE(QFile::exists(files.path("mine")));

    // The dot in the folder name is enough to keep the suffix off, so the check looks at the whole
    // path, not only the file name.
    QDir{files.path("")}.mkdir("v1.2");
    presenter.then(chooseFile(files.path("v1.2/mine")));
    designer.exportPalette();
    EXPECT_TRUE(QFile::exists(files.path("v1.2/mine")));
}

TEST_F(Designer, AsksBeforeReplacingAFile)
{
    auto const path = files.write("old.pal", "1;2;3\n");
    WF::PaletteDesigner designer{{QColor{9, 9, 9}}};

    // "old" gets the suffix and so names the existing old.pal, which brings up the question;
    // answering No leaves the file as it was. shown[0] is the file dialog and shown[1] the
    // question, which defaults to No and names the path.
    presenter.then(chooseFile(files.path("old")));
    presenter.press(QMessageBox::No);
    designer.exportPalette();
    EXPECT_EQ(WF::Palette{path}.colours(), (QList<QColor>{QColor{1, 2, 3}}));
    ASSERT_EQ(presenter.shown().size(), 2u);
    EXPECT_EQ(presenter.shown()[1].icon, QMessageBox::Question);
    EXPECT_EQ(presenter.shown()[1].default_button, QMessageBox::No);
    EXPECT_TRUE(presenter.shown()[1].text.contains(path));

    // Choosing the full path also asks first, and Yes overwrites the file.
    presenter.then(chooseFile(path));
    presenter.press(QMessageBox::Yes);
    designer.exportPalette();
    EXPECT_EQ(WF::Palette{path}.colours(), (QList<QColor>{QColor{9, 9, 9}}));
}

TEST_F(Designer, ReportsAnExportThatCannotBeWritten)
{
    WF::PaletteDesigner designer{PaletteFiles::colours(3)};
    // A folder of the chosen name: replacing it is allowed, writing it fails.
    QDir{files.path("")}.mkdir("taken.pal");
    auto const path = files.path("taken.pal");
    presenter.then(chooseFile(path));
    presenter.press(QMessageBox::Yes);
    designer.exportPalette();
    // Three boxes: the file dialog, the replace question, then the critical error, whose text
    // starts with the path; the folder is left in place.
    ASSERT_EQ(presenter.shown().size(), 3u);
    auto const& box = presenter.shown()[2];
    EXPECT_EQ(box.title, "Export Failed");
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("Error writing waterfall palette file \"%1\": ").arg(path)))
        << box.text.toStdString();
    EXPECT_TRUE(QFileInfo{path}.isDir());
}

TEST_F(Designer, ReportsAnImportThatCannotBeReadAndKeepsItsColours)
{
    auto const path = files.write("bad.pal", "1;2;3\n1;2;300\n");
    auto const colours = PaletteFiles::colours(4);
    WF::PaletteDesigner designer{colours};
    presenter.then(chooseFile(path));
    designer.importPalette();
    ASSERT_EQ(presenter.shown().size(), 2u);
    EXPECT_EQ(presenter.shown()[1].title, "Import Failed");
    EXPECT_EQ(
        presenter.shown()[1].text,
        QStringLiteral("Error reading waterfall palette file \"%1:2\" invalid color.").arg(path));
    EXPECT_EQ(designer.colours(), colours);
    EXPECT_EQ(table(designer)->rowCount(), 4);
}

TEST_F(Designer, ChangesNothingWhenNoFileIsChosen)
{
    WF::PaletteDesigner designer{PaletteFiles::colours(2)};
    presenter.then(cancel());
    designer.importPalette();
    presenter.then(cancel());
    designer.exportPalette();
    EXPECT_EQ(designer.colours(), PaletteFiles::colours(2));
    // Only the two file dialogs are shown; cancelling one skips every later step.
    EXPECT_EQ(presenter.shown().size(), 2u);
}

TEST_F(Designer, HandsItsColoursToThePaletteOnlyOnOk)
{
    WF::Palette palette{PaletteFiles::colours(2)};
    // Palette::design opens the designer through the presenter, so this answer runs inside the
    // dialog: it deletes the row at the top-left point, then rejects, and the palette keeps its
    // two colours.
    presenter.then([](QDialog& dialog) {
        trigger(dynamic_cast<WF::PaletteDesigner&>(dialog).contextMenuAt({5, 5}), "&Delete");
        return int{QDialog::Rejected};
    });
    EXPECT_FALSE(palette.design());
    EXPECT_EQ(palette.colours(), PaletteFiles::colours(2));

    auto const path = files.write("three.pal", PaletteFiles::lines(3));
    // Answers are used in order: this one calls importPalette, which takes the next answer, the
    // file choice, before the dialog is accepted and the palette takes the three imported colours.
    presenter.then([](QDialog& dialog) {
        dynamic_cast<WF::PaletteDesigner&>(dialog).importPalette();
        return int{QDialog::Accepted};
    });
    presenter.then(chooseFile(path));
    EXPECT_TRUE(palette.design());
    EXPECT_EQ(palette.colours(), PaletteFiles::colours(3));

    // An import followed by rejection leaves the palette's colours unchanged.
    presenter.then([](QDialog& dialog) {
        dynamic_cast<WF::PaletteDesigner&>(dialog).importPalette();
        return int{QDialog::Rejected};
    });
    presenter.then(chooseFile(files.write("one.pal", "1;1;1\n")));
    EXPECT_FALSE(palette.design());
    EXPECT_EQ(palette.colours(), PaletteFiles::colours(3));
}

} // namespace
