/*
 * Tests WF::Palette: reading palette files line by line, with errors that name the path and the
 * first bad line; expanding any list of up to 256 colours into a table of 256 entries; and the
 * palettes built into the resources. Files are written through PaletteFiles, and failures are
 * observed as std::runtime_error messages.
 */
#include "waterfall/Palette.h"

#include "PaletteFiles.h"
#include "tests/support/QtPrinters.h"

#include <QDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The reader's error for a file, or an empty text when the file reads.
QString readError(QString const& path)
{
    // Constructing a palette from a path reads the file, so any runtime_error from reading
    // surfaces here.
    try {
        WF::Palette palette{path};
        return {};
    } catch (std::runtime_error const& error) {
        return QString::fromLocal8Bit(error.what());
    }
}

struct FileCase
{
    char const* what;
    QByteArray contents;
    QString error; // %1 stands for the path; empty when the file reads
};

class PaletteFile : public testing::TestWithParam<FileCase>
{
protected:
    PaletteFiles files;
};

TEST_P(PaletteFile, ReadsValidLinesAndNamesTheFirstBadOne)
{
    auto const& c = GetParam();
    auto const path = files.write("case.pal", c.contents);
    // The path replaces %1 only when an error is expected; readable cases compare against an empty
    // text.
    EXPECT_EQ(readError(path), c.error.isEmpty() ? QString{} : c.error.arg(path)) << c.what;
}

QString lineError(int line, char const* what)
{
    return QStringLiteral("Error reading waterfall palette file \"%1:") + QString::number(line) +
           "\" " + what + '.';
}

// Each line needs exactly three ';'-separated decimal fields from 0 to 255. Blank, whitespace-only
// and overlong lines count as bad triplets, padding spaces and CR LF are accepted, and a 257th
// line is refused even when it is empty.
INSTANTIATE_TEST_SUITE_P(
    Lines, PaletteFile,
    testing::Values(
        FileCase{"an empty file", "", {}}, FileCase{"full range", "255;0;0\n0;255;0\n0;0;255", {}},
        FileCase{"right-aligned fields and CR LF", "  0;  6;136\r\n255; 51;  0\r\n", {}},
        FileCase{"a value above 255", "1;2;3\n256;0;0\n", lineError(2, "invalid color")},
        FileCase{"a negative value", "-1;0;0\n", lineError(1, "invalid color")},
        FileCase{"a letter", "a;0;0\n", lineError(1, "invalid color")},
        FileCase{"an empty field", "1;2;\n", lineError(1, "invalid color")},
        FileCase{"a number beyond 32 bits", "1;2;99999999999\n", lineError(1, "invalid color")},
        FileCase{"two fields", "1;2\n", lineError(1, "invalid triplet")},
        FileCase{"four fields", "1;2;3;4\n", lineError(1, "invalid triplet")},
        FileCase{"a blank line", "1;2;3\n\n4;5;6\n", lineError(2, "invalid triplet")},
        FileCase{"a blank last line", "1;2;3\n\n", lineError(2, "invalid triplet")},
        FileCase{"white space only", "1;2;3\n   \n", lineError(2, "invalid triplet")},
        FileCase{"a line longer than any palette line",
                 "1;2;3\n" + QByteArray(5000, ' ') + "1;2;3\n", lineError(2, "invalid triplet")},
        FileCase{"256 colours, as many as the designer makes", PaletteFiles::lines(256), {}},
        FileCase{"a 257th line", PaletteFiles::lines(256) + "1;2;3\n",
                 lineError(257, "too many colors")},
        FileCase{"an empty 257th line", PaletteFiles::lines(256) + "\n",
                 lineError(257, "too many colors")}));

// Right-aligned fields and a missing final newline give the same colours, and 256 generated lines
// come back in file order.
TEST(PaletteFileReading, ReadsOpaqueColoursInOrder)
{
    PaletteFiles files;
    auto const aligned = WF::Palette{files.write("a.pal", "  0;  6;136\n255; 51;  0\n")};
    auto const plain = WF::Palette{files.write("b.pal", "0;6;136\n255;51;0")};
    QList<QColor> const expected{QColor{0, 6, 136}, QColor{255, 51, 0}};
    EXPECT_EQ(aligned.colours(), expected);
    EXPECT_EQ(plain.colours(), expected);
    EXPECT_EQ(WF::Palette{files.write("c.pal", PaletteFiles::lines(256))}.colours(),
              PaletteFiles::colours(256));
}

TEST(PaletteFileReading, ReportsAFileThatCannotBeOpened)
{
    PaletteFiles files;
    // The path lies in the temporary folder, but no file is written there.
    auto const path = files.path("missing.pal");
    EXPECT_TRUE(readError(path).startsWith(
        QStringLiteral("Error opening waterfall palette file \"%1\": ").arg(path)))
        << readError(path).toStdString();
}

// An entry of the table at the 8 bits a channel is drawn with.
QColor entry(QList<QColor> const& table, int i)
{
    // rgb() reduces the colour to 8 bits per channel with full alpha, so finer precision in the
    // table doesn't affect comparisons.
    return QColor::fromRgb(table.at(i).rgb());
}

TEST(PaletteInterpolation, ExpandsEveryPaletteToTwoHundredFiftySixColours)
{
    // The sizes cover empty and single lists, 9 and 65 colours, and the limits 255 and 256; every
    // table has 256 fully opaque entries.
    for (int n : {0, 1, 2, 9, 65, 255, 256}) {
        auto const table = WF::Palette{PaletteFiles::colours(n)}.interpolate();
        ASSERT_EQ(table.size(), 256) << n;
        for (auto const& colour : table)
            ASSERT_EQ(colour.alpha(), 255);
    }
}

TEST(PaletteInterpolation, RampsFromBlackWhenGivenFewerThanTwoColours)
{
    // With fewer than two colours the table ramps up from black, toward grey-white when there is
    // none and toward the one colour otherwise; entry 128 of pure blue is (0, 0, 128), and black
    // ramps to black.
    auto const empty = WF::Palette{}.interpolate();
    EXPECT_EQ(entry(empty, 0), QColor(0, 0, 0));
    EXPECT_EQ(entry(empty, 128), QColor(128, 128, 128));
    EXPECT_EQ(entry(empty, 255), QColor(254, 254, 254)); // i / 256 of full scale

    auto const one = WF::Palette{{QColor{0, 0, 255}}}.interpolate();
    EXPECT_EQ(entry(one, 0), QColor(0, 0, 0));
    EXPECT_EQ(entry(one, 128), QColor(0, 0, 128));

    auto const black = WF::Palette{{QColor{0, 0, 0}}}.interpolate();
    EXPECT_EQ(entry(black, 255), QColor(0, 0, 0));
}

TEST(PaletteInterpolation, StepsThroughNineColoursEveryThirtyTwoEntries)
{
    // Nine colours leave eight gaps of 32 entries, so colour k lands at entry 32k, and entry 16 is
    // halfway between the first two: green 6/2 = 3, blue 136/2 = 68.
    QList<QColor> const colours{QColor{0, 0, 0},       QColor{0, 6, 136},     QColor{0, 19, 198},
                                QColor{0, 32, 239},    QColor{172, 167, 105}, QColor{194, 198, 49},
                                QColor{225, 228, 107}, QColor{255, 255, 0},   QColor{255, 51, 0}};
    auto const table = WF::Palette{colours}.interpolate();
    EXPECT_EQ(entry(table, 0), colours[0]);
    EXPECT_EQ(entry(table, 32), colours[1]);
    EXPECT_EQ(entry(table, 64), colours[2]);
    EXPECT_EQ(entry(table, 224), colours[7]);
    EXPECT_EQ(entry(table, 16), QColor(0, 3, 68));
    // 31/32 of the way from colour 7 to colour 8: green 255 - 204 x 31/32.
    EXPECT_EQ(entry(table, 255), QColor(255, 57, 0));
}

TEST(PaletteInterpolation, RefusesMoreThanTwoHundredFiftySixColours)
{
    // The limit is checked by interpolate, not when the palette is built from the list.
    try {
        WF::Palette{PaletteFiles::colours(257)}.interpolate();
        FAIL() << "no error";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Too many colours in palette.");
    }
}

TEST(BuiltInPalettes, AreTheTwentyTwoNamedAndSixMoreAndAllRead)
{
    QStringList const named{"Banana", "Blue1",    "Blue2",    "Blue3",  "Brown", "Cyan1",
                            "Cyan2",  "Cyan3",    "Default",  "Gray1",  "Gray2", "Green1",
                            "Green2", "Jungle",   "Negative", "Orange", "Pink",  "Rainbow",
                            "Scope",  "Sunburst", "Yellow1",  "Yellow2"};
    QDir const dir{":/Palettes"};
    // The listing covers the files compiled into the resources under :/Palettes, sorted by name.
    auto const files = dir.entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 28) << files.join(' ').toStdString();
    int nine = 0;
    int sixtyFive = 0;
    // Every file must read without throwing; each named palette holds nine colours, and of the six
    // others, five hold nine and one holds 65.
    for (auto const& file : files) {
        WF::Palette const palette{dir.filePath(file)};
        auto const name = QFileInfo{file}.completeBaseName();
        auto const n = palette.colours().size();
        if (named.contains(name))
            EXPECT_EQ(n, 9) << name.toStdString();
        else if (n == 9)
            ++nine;
        else if (n == 65)
            ++sixtyFive;
        else
            ADD_FAILURE() << name.toStdString() << " has " << n << " colours";
    }
    for (auto const& name : named)
        EXPECT_TRUE(files.contains(name + ".pal")) << name.toStdString();
    EXPECT_EQ(nine, 5);
    EXPECT_EQ(sixtyFive, 1);

    // Default.pal's second and third colours land at entries 32 and 64, as the nine-colour step
    // predicts.
    auto const table = WF::Palette{":/Palettes/Default.pal"}.interpolate();
    EXPECT_EQ(entry(table, 32), QColor(0, 6, 136));
    EXPECT_EQ(entry(table, 64), QColor(0, 19, 198));
}

} // namespace
