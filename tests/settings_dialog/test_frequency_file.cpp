/*
 * These tests check the binary frequency list format, written and read by FrequencyFile::write and
 * FrequencyFile::read over in-memory QBuffers. They also check read_frequencies_file, the
 * file-level reader that reports problems through the presenter, and the two entry dialogs that
 * build a frequency row and a schedule row. The read tests cover round trips, old and out-of-range
 * version numbers, an unknown mode key, and damaged inputs; each damaged input must give its error
 * code and no items. ScriptedPresenter records every message box and dialog shown and answers
 * queued dialogs in order, so texts, parents and results can be checked.
 */
#include "settings_dialog/FrequencyDialog.h"
#include "settings_dialog/FrequencyFile.h"
#include "settings_dialog/StationDialog.h"

#include "settings/Bands.h"
#include "settings/IARURegions.h"
#include "settings/Modes.h"
#include "settings_dialog/FrequencyLineEdit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QBuffer>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

using Items = FrequencyList_v3::FrequencyItems;

// These are exactly the bytes write must produce for the single VELOX row of the first test. Other
// tests derive variants from them with with_version, replace, left, chopped and mid.
QByteArray const one_row = QByteArray::fromHex("ADBCCBDB"
                                               "00000067"
                                               "00000001"
                                               "0000000000D6D030"
                                               "00000006") +
                           QByteArray("VELOX", 6) + QByteArray::fromHex("00000004") +
                           QByteArray("ALL", 4) + QByteArray::fromHex("00000006006100620063");

// Serialises into memory and returns the bytes, so the output can be compared without touching the
// file system.
QByteArray written(Items const& items)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    FrequencyFile::write(buffer, items);
    return buffer.data();
}

// The bytes are taken by value because the QBuffer reads through a pointer to them. The local copy
// lives until read returns.
FrequencyFile::ReadResult read(QByteArray bytes)
{
    QBuffer buffer{&bytes};
    buffer.open(QIODevice::ReadOnly);
    return FrequencyFile::read(buffer);
}

// Overwrites bytes 4 to 7 with version, most significant byte first. For i = 0 the shift is 24 and
// for i = 3 it is 0, so 104 is written as 00 00 00 68. The input must hold at least eight bytes.
QByteArray with_version(QByteArray bytes, quint32 version)
{
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char(version >> (24 - 8 * i));
    return bytes;
}

TEST(FrequencyFile, WritesTheDocumentedBytesAndReadsThemBack)
{
    Items const items{{14'078'000, Modes::VELOX, IARURegions::ALL, "abc"}};
    EXPECT_EQ(written(items), one_row);

    // The three rows cover a null description, a non-ASCII one and an empty one. The isNull check
    // that follows shows that a null QString reads back null, not just empty.
    Items const several{{7'078'000, Modes::ALL, IARURegions::R2, QString{}},
                        {14'078'000, Modes::VELOX, IARURegions::R1, "Beam \u00e9"},
                        {28'078'000, Modes::VELOX, IARURegions::R3, ""}};
    auto const result = read(written(several));
    EXPECT_EQ(result.error, FrequencyFile::ReadResult::None);
    EXPECT_EQ(result.items, several);
    EXPECT_TRUE(result.items[0].description.isNull());
}

TEST(FrequencyFile, ReadsOlderVersionsAndUnknownKeys)
{
    // Version 102 rows have no description.
    auto const v102 = QByteArray::fromHex("ADBCCBDB0000006600000001"
                                          "0000000000D6D030"
                                          "00000006") +
                      QByteArray("VELOX", 6) + QByteArray::fromHex("00000003") +
                      QByteArray("R2", 3);
    auto result = read(v102);
    ASSERT_EQ(result.error, FrequencyFile::ReadResult::None);
    ASSERT_EQ(result.items.size(), 1);
    // The missing description reads as a default QString, written {} here.
    EXPECT_EQ(result.items[0],
              (FrequencyList_v3::Item{14'078'000, Modes::VELOX, IARURegions::R2, {}}));

    // Versions below 102 are read in the current row form.
    for (quint32 version : {0u, 101u}) {
        // Versions 0 and 101 are accepted and parsed with the same row layout as one_row, not the
        // shorter 102 layout.
        result = read(with_version(one_row, version));
        EXPECT_EQ(result.error, FrequencyFile::ReadResult::None) << version;
        EXPECT_EQ(result.items.size(), 1) << version;
    }

    // A mode key this program does not have reads as ALL.
    auto other_mode = one_row;
    // The key is swapped for one of the same length, so the row framing stays intact and only the
    // mode lookup changes.
    other_mode.replace(QByteArray("VELOX", 6), QByteArray("OTHER", 6));
    result = read(other_mode);
    ASSERT_EQ(result.items.size(), 1);
    EXPECT_EQ(result.items[0].mode, Modes::ALL);

    // No rows at all is a good file.
    result = read(QByteArray::fromHex("ADBCCBDB0000006700000000"));
    EXPECT_EQ(result.error, FrequencyFile::ReadResult::None);
    EXPECT_TRUE(result.items.isEmpty());
}

TEST(FrequencyFile, RefusesDamagedFiles)
{
    using R = FrequencyFile::ReadResult;
    // Each case pairs a label for the failure output with the input bytes and the expected error.
    struct Case
    {
        char const* what;
        QByteArray bytes;
        R::Error error;
    } const cases[] = {
        {"empty", {}, R::WrongMagic},
        {"wrong magic", QByteArray::fromHex("ADBCCBDC0000006700000000"), R::WrongMagic},
        {"version 104", with_version(one_row, 104), R::TooNew},
        {"version -1", with_version(one_row, 0xFFFFFFFF), R::TooNew},
        {"no version", one_row.left(4), R::Corrupt},
        {"one byte too many", one_row + '\0', R::Corrupt},
        {"cut inside a row", one_row.chopped(3), R::Corrupt},
        // A count far beyond the rows there: read row by row until the bytes
        // run out, never reserved up front.
        {"huge count", QByteArray::fromHex("ADBCCBDB00000067FFFFFFF0") + one_row.mid(12),
         R::Corrupt},
    };
    // Every case must also leave items empty, so rows read before the damage are never handed
    // back.
    for (auto const& c : cases) {
        auto const result = read(c.bytes);
        EXPECT_EQ(result.error, c.error) << c.what;
        EXPECT_TRUE(result.items.isEmpty()) << c.what;
    }
}

TEST(FrequencyFile, ReportsEachFailureInOneWarning)
{
    ScriptedPresenter presenter;
    QTemporaryDir dir;
    QWidget parent;
    auto const path = dir.filePath("list.qrg");

    // The file does not exist yet, so opening fails and the first warning is shown.
    EXPECT_TRUE(read_frequencies_file(path, &parent).isEmpty());
    Items const items{{14'078'000, Modes::VELOX, IARURegions::ALL, "abc"}};
    QFile out{path};
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    FrequencyFile::write(out, items);
    out.close();
    EXPECT_EQ(read_frequencies_file(path, &parent), items);

    QFile file{path};
    ASSERT_TRUE(file.open(QIODevice::Append));
    // One byte appended after a valid file makes it corrupt, as in the one-byte-too-many case of
    // the damaged-file test.
    file.write("x");
    file.close();
    EXPECT_TRUE(read_frequencies_file(path, &parent).isEmpty());

    // Only two messages are recorded: the successful read in between shows nothing.
    ASSERT_EQ(presenter.shown().size(), 2u);
    EXPECT_EQ(presenter.shown()[0].text, "Unable to open frequencies file");
    EXPECT_EQ(presenter.shown()[0].informative, "");
    EXPECT_EQ(presenter.shown()[0].icon, QMessageBox::Warning);
    EXPECT_EQ(presenter.shown()[0].parent, &parent);
    EXPECT_EQ(presenter.shown()[1].text, "Not a valid frequencies file");
    EXPECT_EQ(presenter.shown()[1].informative, "Contents corrupt");
    EXPECT_EQ(presenter.shown()[1].buttons, QMessageBox::Ok);
}

// FrequencyDialog builds its item from two combos, the frequency edit and a trimmed description.
// StationDialog derives the band from the frequency, stores the two times on a fixed UTC date, and
// keeps the description untrimmed.
TEST(EntryDialogs, DescribeTheirRowsAndKeepTheFieldsBetweenRuns)
{
    IARURegions regions;
    Modes modes;
    Bands bands;
    QWidget parent;

    FrequencyDialog frequency{&regions, &modes, &parent};
    EXPECT_TRUE(frequency.windowTitle().endsWith(" - Add Frequency"));
    auto combos = frequency.findChildren<QComboBox*>();
    ASSERT_EQ(combos.size(), 2);
    combos[0]->setCurrentIndex(2); // Region 2
    combos[1]->setCurrentIndex(combos[1]->findText("VELOX"));
    frequency.findChild<FrequencyLineEdit*>()->frequency(14'078'000);
    // Among the direct children, removing the FrequencyLineEdit leaves exactly one line edit, the
    // description.
    auto edits = frequency.findChildren<QLineEdit*>(QString{}, Qt::FindDirectChildrenOnly);
    edits.removeIf([](QLineEdit* e) { return qobject_cast<FrequencyLineEdit*>(e); });
    ASSERT_EQ(edits.size(), 1);
    edits[0]->setText("  beam  ");
    // The surrounding spaces typed into the description are trimmed from the item.
    EXPECT_EQ(frequency.item(),
              (FrequencyList_v3::Item{14'078'000, Modes::VELOX, IARURegions::R2, "beam"}));

    StationList stations{&bands};
    StationDialog station{&stations, &bands, &parent};
    EXPECT_TRUE(station.windowTitle().endsWith(" - Add Schedule"));
    station.findChild<FrequencyLineEdit*>()->frequency(14'078'000);
    auto const times = station.findChildren<QTimeEdit*>();
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[0]->displayFormat(), "hh:mm");
    times[0]->setTime(QTime{23, 59});
    // The end time is earlier in the day than the start. Both are kept exactly as entered.
    times[1]->setTime(QTime{1, 30});
    auto station_edits = station.findChildren<QLineEdit*>(QString{}, Qt::FindDirectChildrenOnly);
    station_edits.removeIf([](QLineEdit* e) { return qobject_cast<FrequencyLineEdit*>(e); });
    ASSERT_EQ(station_edits.size(), 1);
    station_edits[0]->setText("  dipole");

    ScriptedPresenter presenter;
    // The queued answer decides the dialog's result, so run() returns Accepted.
    presenter.then([](QDialog&) { return int{QDialog::Accepted}; });
    EXPECT_EQ(station.run(), QDialog::Accepted);
    auto const row = station.item();
    // 20m is looked up in the Bands model from 14078000 Hz.
    EXPECT_EQ(row.band, "20m");
    EXPECT_EQ(row.frequency, 14'078'000u);
    // Both times sit on 1 January 2000 in UTC, so 01:30 is not moved to the following day even
    // though it falls before 23:59.
    EXPECT_EQ(row.switch_at, QDateTime(QDate(2000, 1, 1), QTime(23, 59), Qt::UTC));
    EXPECT_EQ(row.until, QDateTime(QDate(2000, 1, 1), QTime(1, 30), Qt::UTC));
    // Unlike FrequencyDialog, the station dialog keeps the leading spaces.
    EXPECT_EQ(row.description, "  dipole");

    // A frequency outside every band has no band.
    station.findChild<FrequencyLineEdit*>()->frequency(123);
    // 123 Hz lies in no band, so band comes back as an empty string.
    EXPECT_EQ(station.item().band, "");
}

} // namespace
