// The log-a-contact dialog: its prefill, what "Add to Log" writes and
// announces, the extra fields and their saved keys.

#include "logging/LogQSO.h"

#include "logging/ContactTextLog.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A fixed start time; open() sets the end 90 seconds later, so the logs are expected to show
// 09:05:07 to 09:06:37.
QDateTime const start{QDate(2024, 3, 1), QTime(9, 5, 7), Qt::UTC};

// The settings live in a temporary ini file, and the presenter records message boxes instead of
// showing them. Declaration order matters: settings and config are built before the dialog, which
// takes pointers to both, and the spy attaches to the dialog after it exists.
class LogQSOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The contacts go where the settings keep their data, beside the text logs.
        dataDir = config->writeable_data_dir();
        // Starts with no log files, so the counts of "<eor>" records and text-log lines below
        // refer to this test alone.
        ASSERT_TRUE(dataDir.removeRecursively());
        ASSERT_TRUE(dataDir.mkpath(u"."_s));
    }
    void TearDown() override { dataDir.removeRecursively(); }

    // Finds a descendant by objectName; if no widget has that name it yields null.
    template <class W> W* field(char const* name) { return dialog.findChild<W*>(name); }
    QLineEdit* edit(char const* name) { return field<QLineEdit>(name); }

    void open(QString const& call = u"k1abc"_s, QString const& mode = u"VELOX"_s,
              QString const& comments = {})
    {
        // The dial frequency 14079500 is what the band box is expected to show as 20m and the text
        // log as 14.079500.
        dialog.initLogQSO(call, u"fn42"_s, mode, u"-05"_s, {}, start, start.addSecs(90), 14079500,
                          u"W9XYZ"_s, u"EN52"_s, u"W9XYZ"_s, comments);
    }

    QString read(QString const& name) const
    {
        QFile file{dataDir.filePath(name)};
        // A missing or unreadable file reads as empty text, which the failure tests rely on.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString{};
    }

    // The extra-field rows' key boxes and value boxes, in row order.
    void addField(QString const& key, QString const& value)
    {
        QTest::mouseClick(field<QPushButton>("add_new_field_button"), Qt::LeftButton);
        // Each click adds one row; the newest row is the last key combo and the last line edit.
        auto const keys = field<QGroupBox>("additionalFields")->findChildren<QComboBox*>();
        auto const values = field<QGroupBox>("additionalFields")
                                ->findChildren<QLineEdit*>(QString{}, Qt::FindDirectChildrenOnly);
        keys.last()->setCurrentText(key);
        values.last()->setText(value);
    }

    QDir dataDir;
    QTemporaryDir iniDir;
    QSettings settings{iniDir.filePath(u"skyloom.ini"_s), QSettings::IniFormat};
    StationConfiguration config;
    ScriptedPresenter presenter;
    LogQSO dialog{u"Skyloom"_s, &settings, &*config};
    // Each accepted contact adds one entry, whose first argument holds the LoggedContact.
    QSignalSpy logged{&dialog, &LogQSO::acceptQSO};
};

TEST_F(LogQSOTest, FillsOnceAndIgnoresARefillWhileShowing)
{
    open();
    EXPECT_EQ(dialog.windowTitle(), u"Skyloom - Log QSO"_s);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.currentCall(), u"k1abc"_s);
    EXPECT_EQ(edit("band")->text(), u"20m"_s);
    EXPECT_EQ(field<QDateTimeEdit>("start_date_time")->dateTime(), start);
    // A second fill while the dialog is showing is ignored, so the first call stays.
    open(u"DL1AB"_s);
    EXPECT_EQ(dialog.currentCall(), u"k1abc"_s);
}

TEST_F(LogQSOTest, AddToLogWritesBothLogsAndAnnouncesTheContact)
{
    // Call, grid and mode are given in lowercase. The contact is expected to carry them
    // uppercased, with mode VELOX reported as MFSK plus submode VELOX.
    open(u"k1abc"_s, u"velox"_s, u"tnx, 73"_s);
    edit("name")->setText(u"Ann"_s);
    addField(u"AGE"_s, u"42"_s);
    // The row with an empty key is dropped and the row with an empty value is kept. For the
    // repeated key AGE, the map keeps the later value 43, while the saved key list keeps all three
    // non-empty keys in row order.
    addField(u""_s, u"dropped"_s);
    addField(u"QTH"_s, u""_s);
    addField(u"AGE"_s, u"43"_s);
    dialog.accept();

    ASSERT_EQ(logged.size(), 1);
    auto const contact = logged.first()[0].value<LoggedContact>();
    EXPECT_EQ(contact.QSO_date_off, start.addSecs(90));
    EXPECT_EQ(contact.call, u"K1ABC"_s);
    EXPECT_EQ(contact.grid, u"FN42"_s);
    EXPECT_EQ(contact.dial_freq, 14079500u);
    EXPECT_EQ(contact.mode, u"MFSK"_s);
    EXPECT_EQ(contact.submode, u"VELOX"_s);
    EXPECT_EQ(contact.QSO_date_on, start);
    QByteArray const record = contact.ADIF;
    EXPECT_EQ(contact.additionalFields, (QVariantMap{{u"AGE"_s, u"43"_s}, {u"QTH"_s, u""_s}}));

    EXPECT_EQ(read(u"skyloom_log.adi"_s).count(u"<eor>"_s), 1);
    // The ADIF record is appended followed by " <eor>".
    EXPECT_TRUE(read(u"skyloom_log.adi"_s).contains(QString::fromUtf8(record + " <eor>")));
    EXPECT_EQ(
        read(u"skyloom.log"_s),
        u"2024-03-01,09:05:07,2024-03-01,09:06:37,K1ABC,FN42,14.079500,VELOX,-05,,tnx, 73,Ann,43,\n"_s);

    EXPECT_FALSE(dialog.isVisible());
    // Accepting hides the dialog and clears the call, so the next open() fills it afresh.
    EXPECT_TRUE(dialog.currentCall().isEmpty());
    EXPECT_EQ(settings.value(u"LogQSO/AdditionalFields"_s).toStringList(),
              (QStringList{u"AGE"_s, u"QTH"_s, u"AGE"_s}));

    // The next opening brings back one empty row per saved key.
    open();
    auto const values = field<QGroupBox>("additionalFields")
                            ->findChildren<QLineEdit*>(QString{}, Qt::FindDirectChildrenOnly);
    // Three keys were saved but only two rows come back, so the repeated key yields a single row.
    ASSERT_EQ(values.size(), 2);
    EXPECT_TRUE(values[0]->text().isEmpty());
}

TEST_F(LogQSOTest, RetainedCommentsComeBackUnlessTheWindowPassesSome)
{
    open();
    field<QCheckBox>("cbComments")->setChecked(true);
    edit("comments")->setText(u"kept"_s);
    dialog.accept();
    open();
    // With the retain box checked, the accepted comment returns on the next open, and a reject
    // does not clear it.
    EXPECT_EQ(edit("comments")->text(), u"kept"_s);
    dialog.reject();
    open(u"k1abc"_s, u"VELOX"_s, u"marked"_s);
    // Comments passed in by the caller replace the retained ones.
    EXPECT_EQ(edit("comments")->text(), u"marked"_s);
}

// A contact the ADIF log could not take stays in the dialog, with what failed
// and where, until an "Add to Log" gets it into the log.
TEST_F(LogQSOTest, AFailedAdifAppendKeepsTheContactForAnotherTry)
{
    QString const path = dataDir.absoluteFilePath(u"skyloom_log.adi"_s);
    struct Case
    {
        char const* what;
        std::function<bool()> breakLog;
        QString failure;
    } const cases[] = {
        {"open", [&] { return dataDir.mkdir(u"skyloom_log.adi"_s); },
         "Cannot open \"" + path + "\" for append"},
        {"write",
         [&] { return QFile::exists(u"/dev/full"_s) && QFile::link(u"/dev/full"_s, path); },
         "Cannot write \"" + path + "\""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // When the environment cannot produce the failure (no /dev/full, or no symlinks), the case
        // is reported and skipped instead of breaking the loop.
        if (!c.breakLog()) {
            ADD_FAILURE() << "cannot make the log fail";
            continue;
        }
        open();
        edit("name")->setText(u"Ann"_s);
        auto const boxes = presenter.shown().size();
        // Queues the answer for the error box the accept is expected to raise.
        presenter.press(QMessageBox::Ok);
        dialog.accept();
        ASSERT_EQ(presenter.shown().size(), boxes + 1);
        auto const& box = presenter.shown().back();
        EXPECT_EQ(box.text, u"Log file error"_s);
        EXPECT_TRUE(box.informative.startsWith(c.failure)) << box.informative.toStdString();
        EXPECT_TRUE(box.detail.startsWith(u"Error: "_s));
        EXPECT_EQ(logged.size(), 0);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.currentCall(), u"k1abc"_s);
        EXPECT_EQ(edit("name")->text(), u"Ann"_s);
        // The text log stays empty too, so a failed ADIF append stops the text-log write as well.
        EXPECT_TRUE(read(u"skyloom.log"_s).isEmpty());

        // Mended, the same contact goes into both logs once.
        ASSERT_TRUE(QFileInfo{path}.isDir() ? QDir{path}.removeRecursively() : QFile::remove(path));
        dialog.accept();
        // No new box: the retry succeeds silently.
        EXPECT_EQ(presenter.shown().size(), boxes + 1);
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged.takeFirst()[0].value<LoggedContact>().call, u"K1ABC"_s);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(read(u"skyloom_log.adi"_s).count(u"<eor>"_s), 1);
        EXPECT_EQ(read(u"skyloom.log"_s).count(u"K1ABC"_s), 1);

        // Leaves no log files behind, so the next case counts from zero.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::remove(dataDir.absoluteFilePath(u"skyloom.log"_s)));
    }
}

TEST_F(LogQSOTest, UnwritableTextLogIsReported)
{
    // A directory where the text log should be makes its open fail.
    ASSERT_TRUE(dataDir.mkdir(u"skyloom.log"_s));
    open();
    presenter.press(QMessageBox::Ok);
    dialog.accept();
    ASSERT_EQ(presenter.shown().size(), 1u);
    EXPECT_EQ(presenter.shown()[0].informative,
              "Cannot open \"" + dataDir.absoluteFilePath(u"skyloom.log"_s) + "\" for append");
    // Unlike an ADIF failure, a text-log failure still announces the contact.
    EXPECT_EQ(logged.size(), 1);
}

TEST_F(LogQSOTest, MarkedTextGoesIntoTheFocusedLineEditOnly)
{
    open(u""_s);
    // Activating the window and processing events lets the focus change take effect before it is
    // checked.
    dialog.activateWindow();
    edit("name")->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(dialog.focusWidget(), edit("name"));
    EXPECT_TRUE(dialog.acceptText(u"Ann"_s));
    // Later text is joined to what is there with a space.
    EXPECT_TRUE(dialog.acceptText(u"Lee"_s));
    EXPECT_EQ(edit("name")->text(), u"Ann Lee"_s);
    // Widgets that take no marked text, the read-only mode box among them.
    for (QWidget* const other : {static_cast<QWidget*>(field<QDateTimeEdit>("start_date_time")),
                                 static_cast<QWidget*>(edit("mode"))}) {
        other->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(dialog.focusWidget(), other) << other->objectName().toStdString();
        EXPECT_FALSE(dialog.acceptText(u"HELLO"_s)) << other->objectName().toStdString();
    }
    // The read-only mode box kept its text.
    EXPECT_EQ(edit("mode")->text(), u"VELOX"_s);
}

TEST_F(LogQSOTest, GridBoxTakesTwoOrThreePairs)
{
    open(u""_s);
    auto* const grid = edit("grid");
    struct Case
    {
        QString typed;
        QString shown;
        bool acceptable;
    };
    // Input is uppercased. A seventh character beyond three pairs is refused, and a letter in a
    // digit position is refused, which leaves "FN": shown, but not acceptable.
    for (auto const& c : {Case{u"fn42"_s, u"FN42"_s, true}, Case{u"fn42ab7"_s, u"FN42AB"_s, true},
                          Case{u"fna"_s, u"FN"_s, false}}) {
        grid->clear();
        QTest::keyClicks(grid, c.typed);
        EXPECT_EQ(grid->text(), c.shown) << c.typed.toStdString();
        EXPECT_EQ(grid->hasAcceptableInput(), c.acceptable) << c.typed.toStdString();
    }
}

TEST(ContactTextLog, AWriteThatDoesNotReachTheFileIsReported)
{
    // The device takes the open but refuses every byte.
    auto const failure = ContactTextLog{u"/dev/full"_s}.append(LoggedContact{});
    // A failed append returns a value carrying the message; a success returns none.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->text, u"Cannot write \"/dev/full\""_s);
}

} // namespace
