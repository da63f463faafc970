/*
 * Tests three settings pieces: a callsign validator that upper-cases its input and grades it, a
 * proxy filter that hides keys another model already uses, and the type registration that lets
 * frequency and station lists be stored in and read back from QSettings. Each test builds its own
 * validator or models. Tests that look types up by name or store custom values call register_types
 * first, because QMetaType::fromName and QVariant conversion of those types depend on it.
 */
#include "settings/Bands.h"
#include "settings/CallsignValidator.h"
#include "settings/CandidateKeyFilter.h"
#include "settings/FrequencyList.h"
#include "settings/IARURegions.h"
#include "settings/MetaDataRegistry.h"
#include "settings/StationList.h"

#include <QFile>
#include <QSettings>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(EditorsTest, CallsignValidator)
{
    // The true flag is what lets this validator accept slash-separated parts; the plain validator
    // built with false rejects "G4ABC/P".
    CallsignValidator const compound{nullptr, true};
    struct
    {
        char const* input;
        QValidator::State state;
        char const* shown;
    } const cases[] = {
        {"g4abc", QValidator::Acceptable, "G4ABC"},
        {"pa/g4abc/p", QValidator::Acceptable, "PA/G4ABC/P"},
        {"a/b/c/d", QValidator::Invalid, "A/B/C/D"},
        {"", QValidator::Intermediate, ""},
        {"g4 abc", QValidator::Invalid, "G4 ABC"},
    };
    // Each case checks two things: the returned state, and that validate upper-cased the string in
    // place, even for Invalid input or input with a space.
    for (auto const& c : cases) {
        QString input{c.input};
        int pos = 1;
        EXPECT_EQ(compound.validate(input, pos), c.state) << c.input;
        EXPECT_EQ(input, c.shown);
    }
    // validate also moves the cursor: starting at 1 on "g4 abc", pos ends at 6, the string's
    // length.
    QString spaced{"g4 abc"};
    int pos = 1;
    compound.validate(spaced, pos);
    EXPECT_EQ(pos, 6);

    CallsignValidator const plain{nullptr, false};
    QString slashed{"G4ABC/P"};
    // pos still holds 6 from the check above.
    EXPECT_EQ(plain.validate(slashed, pos), QValidator::Invalid);
    QString bare{"G4ABC"};
    EXPECT_EQ(plain.validate(bare, pos), QValidator::Acceptable);
}

// Reads column 0 of every row in row order, so a proxy's visible keys can be compared as one list.
QStringList shown_keys(QAbstractItemModel const& model)
{
    QStringList keys;
    for (int row = 0; row < model.rowCount(); ++row)
        keys << model.index(row, 0).data().toString();
    return keys;
}

TEST(CandidateKeyFilter, HidesKeysInUseButKeepsTheActiveOne)
{
    QStandardItemModel keys;
    for (auto const* key : {"a", "b", "c", "d", "e"})
        keys.appendRow(new QStandardItem{key});
    QStandardItemModel using_keys;
    for (auto const* key : {"b", "d", "e"})
        using_keys.appendRow({new QStandardItem{"other column"}, new QStandardItem{key}});

    // Column 0 of keys holds the candidates and column 1 of using_keys the keys in use, so b, d
    // and e are hidden.
    CandidateKeyFilter filter{&keys, &using_keys, 0, 1};
    EXPECT_EQ(shown_keys(filter), (QStringList{"a", "c"}));
    // Marking using_keys row 1, which holds "d", as active shows that one used key again, while b
    // and e stay hidden.
    filter.set_active_key(using_keys.index(1, 1));
    EXPECT_EQ(shown_keys(filter), (QStringList{"a", "c", "d"}));
    filter.set_active_key(QModelIndex{}); // keeps the previous active key
    EXPECT_EQ(shown_keys(filter), (QStringList{"a", "c", "d"}));

    QStandardItemModel empty;
    // With an empty using model nothing is in use, so all five keys stay visible.
    CandidateKeyFilter nothing_used{&keys, &empty, 0, 1};
    EXPECT_EQ(shown_keys(nothing_used).size(), 5);
    // In the two-argument form all five keys stay shown, even after an active key is set.
    CandidateKeyFilter unreferenced{&keys, 0};
    unreferenced.set_active_key(using_keys.index(0, 1));
    EXPECT_EQ(shown_keys(unreferenced).size(), 5);
}

TEST(CandidateKeyFilter, OffersBandsWithoutASchedule)
{
    Bands bands;
    StationList schedule{&bands, {{"20m", 14078000, {}, {}, {}}, {"40m", 7078000, {}, {}, {}}}};
    // Bands is the candidate model here and the schedule's column 0 names the bands in use.
    CandidateKeyFilter filter{&bands, &schedule, 0, 0};
    auto const offered = shown_keys(filter);
    // Both scheduled bands drop out and 28 remain.
    EXPECT_EQ(offered.size(), 28);
    EXPECT_FALSE(offered.contains("20m"));
    EXPECT_TRUE(offered.contains("30m"));
}

TEST(RegisterTypes, NamesAreKnown)
{
    register_types();
    char const* const names[] = {"Item_v2",
                                 "FrequencyItems_v2",
                                 "Item_v3",
                                 "FrequencyItems_v3",
                                 "Station",
                                 "Stations",
                                 "Colours",
                                 "IARURegions::Region",
                                 "Transceiver::TransceiverState",
                                 "AudioDevice::Channel",
                                 "TransceiverFactory::PTTMethod"};
    // Every name must resolve to a valid metatype after registration.
    for (auto const* name : names)
        EXPECT_TRUE(QMetaType::fromName(name).isValid()) << name;
    // The name must resolve to the very metatype of FrequencyList_v3::FrequencyItems, not to a
    // separate type.
    EXPECT_EQ(QMetaType::fromName("FrequencyItems_v3"),
              QMetaType::fromType<FrequencyList_v3::FrequencyItems>());
}

TEST(RegisterTypes, ListsSurviveTheSettingsFile)
{
    register_types();
    QTemporaryDir dir;
    auto const path = dir.filePath("skyloom.ini");
    FrequencyList_v3::FrequencyItems const frequencies{
        {14078000, Modes::VELOX, IARURegions::R1, "beam"},
        {7078000, Modes::ALL, IARURegions::ALL, {}}};
    StationList::Stations const stations{
        {"20m", 14078000, QDateTime{QDate{2000, 1, 1}, QTime{6, 0}, Qt::UTC},
         QDateTime{QDate{2000, 1, 1}, QTime{18, 0}, Qt::UTC}, "beam"}};
    {
        // The writer lives in its own scope, so its destructor writes the file before the raw read
        // and the second QSettings open it.
        QSettings settings{path, QSettings::IniFormat};
        settings.setValue("FrequenciesForRegionModes_v3", QVariant::fromValue(frequencies));
        settings.setValue("stations", QVariant::fromValue(stations));
        settings.setValue("Region", QVariant::fromValue(IARURegions::R3));
    }
    QFile file{path};
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto const text = file.readAll();
    EXPECT_TRUE(text.contains("R3")) << text.toStdString(); // stored by key name

    // A fresh QSettings must read the values from the file, so each equality shows that the value
    // came back whole through it.
    QSettings settings{path, QSettings::IniFormat};
    EXPECT_EQ(
        settings.value("FrequenciesForRegionModes_v3").value<FrequencyList_v3::FrequencyItems>(),
        frequencies);
    EXPECT_EQ(settings.value("stations").value<StationList::Stations>(), stations);
    EXPECT_EQ(settings.value("Region").value<IARURegions::Region>(), IARURegions::R3);
}

} // namespace
