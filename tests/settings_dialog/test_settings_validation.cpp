/*
 * Checks the settings checks and what surrounds them. validate_settings takes a SettingsToValidate
 * and returns whether it is accepted plus an ordered list of notices; the table-driven test
 * changes one thing in the good() baseline at a time and expects at most one message, while the
 * output-device test shows information notices piling up ahead of a later failure.
 * report_validation turns such a result into message boxes through a ScriptedPresenter, first
 * calling back with the field of a notice that names one so find_tab can bring its page forward.
 * The list splitters, the grid validator and the required-field mark are checked on their own.
 */
#include "settings_dialog/SettingsValidation.h"
#include "settings_dialog/ValidationReport.h"
#include "widgets/MaidenheadValidator.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Settings that pass every check.
SettingsToValidate good()
{
    // Each value satisfies a rule that some case below breaks: a non-empty end of transmission, a
    // plain callsign, a group starting with @, and HB and CQ messages starting with those words.
    SettingsToValidate s;
    s.end_of_transmission = "\xe2\x99\xa2";
    s.callsign = "K1ABC";
    s.grid_acceptable = true;
    s.groups = "@GROUP1";
    s.hb_message = "HB FN42";
    s.cq_message = "CQ CQ CQ FN42";
    // All four audio choices count as made; the two output ones only ever raise information
    // notices, as a later test shows.
    s.input_device_chosen = s.input_channel_chosen = s.output_device_chosen = true;
    s.notification_device_chosen = true;
    return s;
}

// Keeps the notices' texts in the order validation produced them, so tests compare whole
// sequences.
QStringList texts(ValidationResult const& result)
{
    QStringList texts;
    for (auto const& notice : result.notices)
        texts << notice.text;
    return texts;
}

// One row of the table: what names the case in failure output, and change edits the good()
// settings in place.
struct CheckCase
{
    char const* what;
    std::function<void(SettingsToValidate&)> change;
    QString message; // empty: accepted without a box
};

class SettingsCheck : public testing::TestWithParam<CheckCase>
{
};

// Accepted exactly when no message is expected, and then with no notices at all; otherwise only
// the single expected text, so a case breaking two rules shows just the one checked first.
TEST_P(SettingsCheck, StopsAtTheFirstProblem)
{
    auto const& c = GetParam();
    auto settings = good();
    c.change(settings);
    auto const result = validate_settings(settings);
    EXPECT_EQ(result.accepted, c.message.isEmpty()) << c.what;
    EXPECT_EQ(texts(result), c.message.isEmpty() ? QStringList{} : QStringList{c.message})
        << c.what;
}

// The order of checks shows here: end of transmission is tested before the callsign. A trailing
// comma in groups or whitelist leaves an empty entry, whose message is the empty name followed by
// the rest, hence the leading space. Input device and input channel failures share one text, and
// the PTT port only matters once ptt_uses_port is set.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCheck,
    testing::Values(
        CheckCase{"all good", [](auto&) {}, ""},
        CheckCase{"no end of transmission beats an empty callsign",
                  [](auto& s) { s.end_of_transmission.clear(), s.callsign.clear(); },
                  "Please enter an end of transmission character"},
        CheckCase{"empty callsign", [](auto& s) { s.callsign.clear(); },
                  "The callsign format you provided is not supported"},
        CheckCase{"group as callsign", [](auto& s) { s.callsign = "@ALLCALL"; },
                  "The callsign format you provided is not supported"},
        CheckCase{"grid", [](auto& s) { s.grid_acceptable = false; },
                  "The grid you provided is not valid"},
        CheckCase{"reserved group", [](auto& s) { s.groups = "@GROUP1, @APRSIS"; },
                  "@APRSIS is a group that cannot be joined"},
        CheckCase{"other reserved group", [](auto& s) { s.groups = "@ZUVIZEVO"; },
                  "@ZUVIZEVO is a group that cannot be joined"},
        CheckCase{"group without @ is checked too",
                  [](auto& s) { s.groups = "@GROUP1,NOT A GROUP"; },
                  "NOT A GROUP is not a valid group"},
        CheckCase{"trailing comma in groups", [](auto& s) { s.groups = "@GROUP1,"; },
                  " is not a valid group"},
        CheckCase{"whitelist", [](auto& s) { s.auto_whitelist = "K1ABC, NO GOOD"; },
                  "NO GOOD is not a valid callsign to whitelist"},
        CheckCase{"trailing comma in whitelist", [](auto& s) { s.auto_whitelist = "K1ABC,"; },
                  " is not a valid callsign to whitelist"},
        CheckCase{"empty messages pass",
                  [](auto& s) { s.hb_message.clear(), s.cq_message.clear(); }, ""},
        CheckCase{"messages naming the callsign pass",
                  [](auto& s) { s.hb_message = "HELLO K1ABC", s.cq_message = "K1ABC HERE"; }, ""},
        CheckCase{"HB message", [](auto& s) { s.hb_message = "HELLO"; },
                  "The HB message format is invalid. It must either start with \"HB\" or contain "
                  "your callsign."},
        CheckCase{"CQ message", [](auto& s) { s.cq_message = "C Q"; },
                  "The CQ message format is invalid. It must either start with \"CQ\" or contain "
                  "your callsign."},
        CheckCase{"input device", [](auto& s) { s.input_device_chosen = false; },
                  "Invalid audio input device"},
        CheckCase{"input channel", [](auto& s) { s.input_channel_chosen = false; },
                  "Invalid audio input device"},
        CheckCase{"PTT method", [](auto& s) { s.ptt_method_enabled = false; },
                  "Invalid PTT method"},
        CheckCase{"PTT port not looked at for VOX or CAT",
                  [](auto& s) { s.ptt_port_usable = false; }, ""},
        CheckCase{"PTT port for DTR or RTS", [](auto& s) { s.ptt_uses_port = true; },
                  "Invalid PTT port"}));

// Output problems do not block acceptance: each becomes an Information notice tagged with its
// field, and checking goes on, so a later PTT failure becomes a third notice after both.
TEST(SettingsCheck, OutputDeviceProblemsOnlyInformAndPointAtTheirField)
{
    auto settings = good();
    settings.output_device_chosen = settings.notification_device_chosen = false;
    auto result = validate_settings(settings);
    EXPECT_TRUE(result.accepted);
    ASSERT_EQ(result.notices.size(), 2);
    EXPECT_EQ(result.notices[0].text, "Invalid audio output device");
    EXPECT_EQ(result.notices[0].severity, ValidationNotice::Information);
    EXPECT_EQ(result.notices[0].field, ValidationField::AudioOutput);
    EXPECT_EQ(result.notices[1].text, "Invalid notification audio output device");
    EXPECT_EQ(result.notices[1].field, ValidationField::NotificationOutput);

    // A later failure comes after the warnings.
    settings.ptt_method_enabled = false;
    result = validate_settings(settings);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(texts(result),
              (QStringList{"Invalid audio output device",
                           "Invalid notification audio output device", "Invalid PTT method"}));
}

// The splitters trim and upper-case each entry. The plain forms keep empty entries, so "@A, b
// ,,@C," gives five items with two empty ones for the checks above to report; the stored forms
// drop empties, and splitGroups with true also drops B, which lacks the @. An empty string yields
// no entries rather than one empty one.
TEST(ListSplitting, KeepsEmptyEntriesForTheCheckAndDropsThemFromStoredLists)
{
    EXPECT_EQ(splitGroups("", false), QStringList{});
    EXPECT_EQ(splitGroups("@A, b ,,@C,", false), (QStringList{"@A", "B", "", "@C", ""}));
    EXPECT_EQ(splitGroups("@A, b ,,@c,", true), (QStringList{"@A", "@C"}));
    EXPECT_EQ(splitWords(""), QStringList{});
    EXPECT_EQ(splitWords(" k1abc ,,W2X,"), (QStringList{"K1ABC", "", "W2X", ""}));
    EXPECT_EQ(splitStoredWords(" k1abc ,,W2X,"), (QStringList{"K1ABC", "W2X"}));
    EXPECT_EQ(splitStoredWords(","), QStringList{});
}

struct GridCase
{
    QString input;
    int cursor; // -1: at the end
    QValidator::State state;
};

// Validator<2, 6> takes two to six character pairs: "FN42AB12CD34" is six pairs and passes, one
// more character fails, and the empty field or an odd-length prefix such as "FN4" is still
// Intermediate. "FN42AZ" fails with the cursor at the end but is only Intermediate with the cursor
// before the Z.
TEST(MaidenheadValidator, AcceptsTwoToSixPairsInTheSettingsAndTwoToThreeInTheLog)
{
    Maidenhead::Validator<2, 6> const settings;
    for (auto const& [input, cursor, state] :
         std::initializer_list<GridCase>{{"", -1, QValidator::Intermediate},
                                         {"fn42", -1, QValidator::Acceptable},
                                         {"FN4", -1, QValidator::Intermediate},
                                         {"FN42A", -1, QValidator::Intermediate},
                                         {"FN42AB12CD34", -1, QValidator::Acceptable},
                                         {"FN42AB12CD345", -1, QValidator::Invalid},
                                         {"S", -1, QValidator::Invalid},
                                         {"RR99XX99XX99", -1, QValidator::Acceptable},
                                         {"FN42AZ", -1, QValidator::Invalid},
                                         {"FN42AZ", 5, QValidator::Intermediate},
                                         {"FNX2", 2, QValidator::Intermediate},
                                         {"FN4X", -1, QValidator::Invalid}}) {
        auto text = input;
        // A cursor of -1 stands for the end of the text, e.g. position 4 for "fn42".
        int pos = cursor < 0 ? int(text.size()) : cursor;
        EXPECT_EQ(settings.validate(text, pos), state) << input.toStdString();
        // validate upper-cases the text in place in every case, Invalid ones included.
        EXPECT_EQ(text, input.toUpper());
    }

    Maidenhead::Validator<2, 3> const log;
    QString text = "FN42AB";
    int pos = 6;
    // Validator<2, 3>: six characters, three pairs, is the limit; a seventh makes it Invalid.
    EXPECT_EQ(log.validate(text, pos), QValidator::Acceptable);
    text = "FN42AB1";
    pos = 7;
    EXPECT_EQ(log.validate(text, pos), QValidator::Invalid);
}

// report_validation gets a failing result with one information notice and one critical one; it
// returns false, hands the callback only the output notice's field, and shows the boxes in notice
// order through the presenter.
TEST(ValidationReport, BringsTheFieldToFrontThenShowsTheBoxesInOrder)
{
    ScriptedPresenter presenter;
    QWidget dialog;
    auto* const tabs = new QTabWidget{&dialog};
    auto* const general = new QWidget;
    auto* const audio = new QWidget;
    tabs->addTab(general, "General");
    tabs->addTab(audio, "Audio");
    // The combo sits inside a child of the audio page, so find_tab has to reach the page through
    // an intermediate parent.
    auto* const output = new QComboBox{new QWidget{audio}};

    auto settings = good();
    settings.output_device_chosen = false;
    settings.ptt_method_enabled = false;
    QList<ValidationField> fields;
    EXPECT_FALSE(
        report_validation(validate_settings(settings), &dialog, [&](ValidationField field) {
            fields << field;
            find_tab(tabs, output);
        }));
    EXPECT_EQ(fields, QList<ValidationField>{ValidationField::AudioOutput});
    EXPECT_EQ(tabs->currentWidget(), audio);
    ASSERT_EQ(presenter.shown().size(), 2u);
    EXPECT_EQ(presenter.shown()[0].icon, QMessageBox::Information);
    EXPECT_EQ(presenter.shown()[0].text, "Invalid audio output device");
    EXPECT_EQ(presenter.shown()[1].icon, QMessageBox::Critical);
    EXPECT_EQ(presenter.shown()[1].text, "Invalid PTT method");
    EXPECT_EQ(presenter.shown()[1].parent, &dialog);
    EXPECT_EQ(presenter.shown()[1].buttons, QMessageBox::Ok);

    // A widget on no page changes no page.
    QComboBox loose;
    find_tab(tabs, &loose);
    EXPECT_EQ(tabs->currentWidget(), audio);
}

TEST(RequiredFieldMark, ShowsWhileTheFieldIsBlank)
{
    QLineEdit edit;
    auto* const mark = attachRequiredIndicator(&edit, "Callsign Required");
    EXPECT_EQ(mark->toolTip(), "Callsign Required");
    EXPECT_TRUE(mark->isVisible());
    // Text of only spaces still counts as blank; any non-space character hides the mark.
    edit.setText("   ");
    EXPECT_TRUE(mark->isVisible());
    edit.setText("  K");
    EXPECT_FALSE(mark->isVisible());
    edit.clear();
    EXPECT_TRUE(mark->isVisible());
}

} // namespace
