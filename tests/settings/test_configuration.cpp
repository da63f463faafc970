/*
 * Exercises Configuration, the settings store kept in a QSettings INI file inside a temporary
 * directory. Covered are the defaults it gives for an empty file, the round trip and written form
 * of every key, how it checks hand-edited or damaged values (with one warning naming the key), the
 * signals it sends after an edit, how it reports writes that fail, and how it prepares its data
 * directory. The fixture owns the file, the QSettings and the store. write_file and write_text
 * close any open store before touching the file, open builds a fresh store on a fresh QSettings,
 * and close destroys the store, which writes its settings, then syncs. Reports go to presenter_,
 * which is the program's ConfigurationBoxes unless a test puts its own recorder there; the boxes
 * that were shown are read back through user_.
 */
#include "settings/Configuration.h"

#include "rig/TransceiverFactory.h"
#include "settings/FrequencyList.h"
#include "settings/StationList.h"
#include "settings_dialog/ConfigurationBoxes.h"
#include "tests/settings/RegisteredTypes.h"
#include "tests/settings/ReportRecorder.h"
#include "tests/support/BlockedFolder.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/WaitUntil.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using Keys = QMap<QString, QVariant>;

// Collects the warnings logged while it lives.
class WarningLog
{
public:
    // Installs collect as the process-wide Qt message handler and keeps the previous one so the
    // destructor can put it back.
    WarningLog() { previous_ = qInstallMessageHandler(&WarningLog::collect); }
    ~WarningLog()
    {
        qInstallMessageHandler(previous_);
        // lines_ is static, so it is emptied here so the next log starts fresh. Two logs alive at
        // the same time would share and clear one list.
        lines_.clear();
    }
    QStringList const& lines() const { return lines_; }

private:
    static void collect(QtMsgType type, QMessageLogContext const&, QString const& text)
    {
        // Only warnings are kept. Other messages are dropped and not passed on to the previous
        // handler while the log lives.
        if (type == QtWarningMsg)
            lines_.append(text);
    }

    static inline QStringList lines_;
    QtMessageHandler previous_;
};

class ConfigurationTest : public ::testing::Test
{
protected:
    // The store reads and writes variants of registered types, so the types are registered before
    // the first test of the suite opens one.
    static void SetUpTestSuite() { register_settings_types_once(); }

    QString ini_path() const { return directory_.filePath("skyloom.ini"); }

    // Any open configuration is closed first, as it writes its settings then.
    void write_file(Keys const& keys, QString const& group = "Configuration")
    {
        // The store writes its settings when it is destroyed. Closing it first keeps that write
        // from overwriting or mixing with the keys written here.
        configuration_.reset();
        QSettings file{ini_path(), QSettings::IniFormat};
        file.beginGroup(group);
        for (auto entry = keys.cbegin(); entry != keys.cend(); ++entry)
            file.setValue(entry.key(), entry.value());
    }

    // The file as a user would type it.
    void write_text(QByteArray const& text)
    {
        configuration_.reset();
        QFile file{ini_path()};
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }

    Keys file_keys(QString const& group = "Configuration")
    {
        // Flushes what the store's QSettings holds so a second QSettings on the same file reads
        // it.
        settings_->sync();
        QSettings file{ini_path(), QSettings::IniFormat};
        file.beginGroup(group);
        Keys keys;
        for (auto const& key : file.allKeys())
            keys[key] = file.value(key);
        return keys;
    }

    QByteArray file_bytes()
    {
        settings_->sync();
        QFile file{ini_path()};
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // The store on the settings file `path`, the test's own file by default.
    Configuration& open(QString const& path = {})
    {
        // The old store is destroyed while its own QSettings still exists, so its closing write
        // lands there before that QSettings is replaced.
        configuration_.reset();
        settings_ =
            std::make_unique<QSettings>(path.isEmpty() ? ini_path() : path, QSettings::IniFormat);
        // The store gets the temporary directory as its data directory, the test's QSettings, the
        // presenter chosen for this test and a parent widget.
        configuration_ = std::make_unique<Configuration>(QDir{directory_.path()}, settings_.get(),
                                                         presenter_, &parent_);
        return *configuration_;
    }

    void close()
    {
        // Destroying the store writes its settings; the sync then puts them on disk before a test
        // reads the file.
        configuration_.reset();
        settings_->sync();
    }

    // A hand-edited or damaged value of `key` (a path below the group, with "/"):
    // what the store writes back for it, and whether reading it logged one
    // warning that names the key (or none).
    struct ReadBack
    {
        char const* key;
        char const* stored;
        char const* written;
        bool warns;
    };
    void expect_read_back(ReadBack const& c)
    {
        // Labels failures with the key and at most 60 characters of the stored text, because some
        // cases store 200,000 characters.
        auto const where = QString{"%1=%2"}.arg(c.key, QString{c.stored}.left(60)).toStdString();
        // In the INI text a key below the group is written with backslashes, as QSettings itself
        // writes subkeys, so "Notifications/cq/enabled" becomes "Notifications\cq\enabled".
        write_text("[Configuration]\n" + QByteArray{c.key}.replace('/', '\\') + '=' + c.stored +
                   '\n');
        // Created after write_text has closed any earlier store, so only warnings from reading
        // this file are counted.
        WarningLog const warnings;
        open();
        close();
        auto const written = file_keys().value(c.key);
        // A string list is joined with ", " so it can be compared with the case's text. For
        // example, "73, QRZ?" read back as two items shows as "73, QRZ?" again.
        auto const shown = written.metaType() == QMetaType::fromType<QStringList>()
                               ? written.toStringList().join(", ")
                               : written.toString();
        EXPECT_TRUE(shown == QString{c.written})
            << where << " written back as " << shown.left(60).toStdString();
        // ASSERT, so front() is never read when no warning was logged.
        ASSERT_EQ(warnings.lines().size(), c.warns ? 1 : 0) << where;
        if (c.warns) {
            EXPECT_TRUE(warnings.lines().front().contains(QString{"Configuration/"} + c.key))
                << warnings.lines().front().toStdString();
        }
    }

    // Marks a stored key so that the next write of the settings shows.
    void mark_written_state() { settings_->setValue("Configuration/MyCall", "MARKER"); }
    // True once the store has replaced the marker in MyCall, which the tests take as the store
    // having written its settings since the mark.
    bool written() { return settings_->value("Configuration/MyCall").toString() != "MARKER"; }

    // The store is closed here while boxes_, parent_ and user_ still exist. Without this, members
    // would be destroyed in reverse order and user_ would go before the store's closing write.
    void TearDown() override { configuration_.reset(); }

    QTemporaryDir directory_;
    QWidget parent_;
    // The boxes are parented to parent_, the same widget the store gets as its parent.
    ConfigurationBoxes boxes_{&parent_};
    // What the stores that open() makes report to: the program's boxes unless a
    // test listens itself.
    ConfigurationPresenter* presenter_{&boxes_};
    // Declared before configuration_ so that, in member destruction too, the store goes first and
    // still has its QSettings while it writes.
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<Configuration> configuration_;
    // What the program's boxes showed, with icon, text, informative text and buttons, is read back
    // from here.
    ScriptedPresenter user_;
};

TEST_F(ConfigurationTest, EmptyFileGivesEveryDefault)
{
    auto& c = open();
    struct Case
    {
        char const* what;
        QVariant actual;
        QVariant expected;
    } const cases[] = {
        {"MyCall", c.stored().my_callsign(), QString{}},
        {"ActivityAging", c.stored().activity_aging(), 2},
        {"CallsignAging", c.stored().callsign_aging(), 0},
        {"EOTCharacter", c.stored().eot(), QString{QChar{0x2662}}},
        {"MFICharacter", c.stored().mfi(), QString{2, QChar{0x2026}}},
        {"MyStatus", c.my_status(), "IDLE <MYIDLE> VERSION <MYVERSION>"},
        {"HBMessage", c.hb_message(), "HB <MYGRID4>"},
        {"CQMessage", c.cq_message(), "CQ CQ CQ <MYGRID4>"},
        {"Reply", c.reply_message(), "HW CPY?"},
        {"colorCQ", c.stored().color_CQ(), QColor{"#66ff66"}},
        {"colorTableHighlight", c.stored().color_table_highlight(), QColor{"#3498db"}},
        {"colorPillSenderBg", c.stored().color_pill_sender_bg(), QColor{"#7f8c8d"}},
        {"PillsEnabled", c.stored().pills_enabled(), true},
        {"Font", c.stored().text_font(), QApplication::font()},
        {"TxDelay", c.stored().txDelay(), 0.2},
        {"SaveDir", c.stored().save_directory().absolutePath(),
         c.writeable_data_dir().absoluteFilePath("save")},
        {"TransmitDirected", c.stored().transmit_directed(), true},
        {"AutoreplyConfirmation", c.stored().autoreply_confirmation(), true},
        {"HeartbeatQSOPause", c.stored().heartbeat_qso_pause(), true},
        {"DeepDecoding", c.stored().deep_decoding(), false},
        {"WriteLogs", c.stored().write_logs(), true},
        {"CheckForUpdates", c.stored().check_for_updates(), true},
        {"Macros", c.macros()->stringList(), QStringList{"TNX 73 GL"}},
        {"Region", QVariant::fromValue(c.stored().region()), QVariant::fromValue(IARURegions::ALL)},
        {"Rig", c.stored().rig_name(), "None"},
        {"Spellcheck", c.stored().spellcheck(), true},
        {"TxBeacon", c.stored().heartbeat(), 30},
        {"TxIdleWatchdog", c.stored().watchdog(), 60},
        {"Tx2QSO", c.stored().TX_messages(), true},
        {"aprsServerPort", c.stored().aprs_server_port(), 14580},
        {"UDPServer", c.stored().udp_server_name(), "127.0.0.1"},
        {"UDPServerPort", c.stored().udp_server_port(), 2242},
        {"NorvikServerPort", c.stored().norvik_server_port(), 2237},
        {"NorvikTTL", c.stored().norvik_TTL(), 1},
        {"TCPServerPort", c.stored().tcp_server_port(), 2442},
        {"JuniperServerPort", c.stored().juniper_server_port(), 1100},
        {"CobaltServerPort", c.stored().cobalt_server_port(), 2333},
        {"TCPMaxConnections", c.stored().tcp_max_connections(), 1},
        {"EnableNotifications", c.stored().notifications_enabled(), false},
        {"AudioInputChannel", int{c.stored().audio_input_channel()}, int{AudioDevice::Mono}},
        {"AudioOutputChannel", int{c.stored().audio_output_channel()}, int{AudioDevice::Mono}},
        {"frequencies", c.frequencies()->frequency_list().size(), 12},
        {"stations", c.stations()->station_list().size(), 0},
    };
    for (auto const& check : cases)
        EXPECT_EQ(check.actual, check.expected) << check.what;
    // The default rig name "None" makes the dummy rig.
    EXPECT_TRUE(c.is_dummy_rig());
    EXPECT_TRUE(c.heartbeat_ack_snr());
    EXPECT_FALSE(c.stored().aprs_server_name().isEmpty());
    // Opening creates save/samples and save/messages below the writable data directory.
    EXPECT_TRUE(c.writeable_data_dir().exists("save/samples"));
    EXPECT_TRUE(c.writeable_data_dir().exists("save/messages"));
    EXPECT_TRUE(c.notification_path("cq").isEmpty());

    // Without an open rig nothing is spotted.
    EXPECT_FALSE(c.spot_to_reporting_networks());
    // APRS spotting, like the reporting networks above, stays off while no rig is open, whatever
    // the switches say.
    EXPECT_FALSE(c.spot_to_aprs());
}

// A value different from the default for every key that is written.
Keys every_key_changed()
{
    // The frequency and station lists are registered types, so they are stored as @Variant values
    // and must compare equal after the round trip.
    FrequencyList_v3::FrequencyItems const frequencies{
        {7078000, Modes::VELOX, IARURegions::R2, "forty"},
        {14078000, Modes::ALL, IARURegions::ALL, ""}};
    StationList::Stations const stations{
        {"20m", 14078000, QDateTime{QDate{2000, 1, 1}, QTime{6, 0}, QTimeZone::utc()},
         QDateTime{QDate{2000, 1, 1}, QTime{9, 30}, QTimeZone::utc()}, "dipole"}};
    // The same font text is used for all five font keys; the accessors compare it as a QFont.
    QFont font{"Monospace", 13};
    return {
        {"AutoSwitchBands", true},
        {"MyCall", "K1ABC"},
        {"MyGrid", "FN42"},
        {"MyGroups", QStringList{"@GROUP1"}},
        {"AutoWhitelist", QStringList{"W1AW"}},
        {"AutoBlacklist", QStringList{"N0CALL"}},
        {"HBBlacklist", QStringList{"HB1"}},
        {"HBRateLimit", true},
        {"SpotBlacklist", QStringList{"SP1"}},
        {"RXCallsignBlocklist", QStringList{"RX1", "RX2"}},
        {"PrimaryHighlightWords", QStringList{"HELLO"}},
        {"SecondaryHighlightWords", QStringList{"WORLD"}},
        {"CallsignAging", 15},
        {"ActivityAging", 30},
        {"EOTCharacter", "#"},
        {"MFICharacter", "..."},
        {"MyInfo", "QTH BOSTON"},
        {"MyStatus", "AWAY"},
        {"HBMessage", "HB"},
        {"CQMessage", "CQ DX"},
        {"Reply", "TU"},
        {"colorCQ", QColor{"#010203"}},
        {"colorPrimary", QColor{"#040506"}},
        {"colorSecondary", QColor{"#070809"}},
        {"colorMyCall", QColor{"#0a0b0c"}},
        {"color_rx_background", QColor{"#0d0e0f"}},
        {"color_rx_foreground", QColor{"#101112"}},
        {"color_compose_background", QColor{"#131415"}},
        {"color_compose_foreground", QColor{"#161718"}},
        {"color_tx_foreground", QColor{"#191a1b"}},
        {"colorDXCC", QColor{"#1c1d1e"}},
        {"colorNewCall", QColor{"#1f2021"}},
        {"colorTableBackground", QColor{"#222324"}},
        {"colorTableHighlight", QColor{"#252627"}},
        {"colorTableForeground", QColor{"#28292a"}},
        {"PillsEnabled", false},
        {"colorPillRecipientBg", QColor{"#2b2c2d"}},
        {"colorPillRecipientFg", QColor{"#2e2f30"}},
        {"colorPillCommandBg", QColor{"#313233"}},
        {"colorPillCommandFg", QColor{"#343536"}},
        {"colorPillGroupBg", QColor{"#373839"}},
        {"colorPillGroupFg", QColor{"#3a3b3c"}},
        {"colorPillSenderBg", QColor{"#3d3e3f"}},
        {"colorPillSenderFg", QColor{"#404142"}},
        {"Font", font.toString()},
        {"TXTextFont", font.toString()},
        {"RXTextFont", font.toString()},
        {"composeTextFont", font.toString()},
        {"tableFont", font.toString()},
        {"TxDelay", 0.5},
        {"SaveDir", "/tmp/skyloom-save"},
        {"AudioInputChannel", "Left"},
        {"AudioOutputChannel", "Both"},
        {"TransmitDirected", false},
        {"AutoreplyOnAtStartup", false},
        {"AutoreplyConfirmation", false},
        {"BeaconAnywhere", true},
        {"HeartbeatQSOPause", false},
        {"HeartbeatAckSNR", true},
        {"RelayOFF", true},
        {"MonitorOFF", true},
        {"DeepDecoding", true},
        {"TransmitOFF", true},
        {"MonitorLastUsed", true},
        {"PSKReporter", false},
        {"SpotToAPRS", false},
        {"APRSSpotting", false},
        {"APRSISRelay", true},
        {"WriteLogs", false},
        {"ResetActivity", true},
        {"CheckForUpdates", false},
        {"TxQSYAllowed", true},
        {"AutoGrid", true},
        {"Macros", QStringList{"73", "QRZ?"}},
        {"Region", QVariant::fromValue(IARURegions::R2)},
        {"FrequenciesForRegionModes_v3", QVariant::fromValue(frequencies)},
        {"stations", QVariant::fromValue(stations)},
        {"Rig", "Ham Radio Deluxe"},
        {"CATNetworkPort", "localhost:7809"},
        {"CATUSBPort", "usb0"},
        {"CATSerialPort", "/dev/ttyUSB0"},
        {"CATSerialRate", 9600},
        {"CATDataBits", QVariant::fromValue(TransceiverFactory::eight_data_bits)},
        {"CATStopBits", QVariant::fromValue(TransceiverFactory::two_stop_bits)},
        {"CATHandshake", QVariant::fromValue(TransceiverFactory::handshake_hardware)},
        {"CATForceDTR", true},
        {"DTR", true},
        {"CATForceRTS", true},
        {"RTS", true},
        {"PTTMethod", QVariant::fromValue(TransceiverFactory::PTT_method_RTS)},
        {"TXAudioSource", QVariant::fromValue(TransceiverFactory::TX_audio_source_rear)},
        {"PTTport", "/dev/ttyS1"},
        {"DataMode", QVariant::fromValue(Configuration::data_mode_data)},
        {"InsertBlank", true},
        {"DXCCEntity", true},
        {"PrincipalPrefix", true},
        {"Miles", true},
        {"HoldPTT", true},
        {"AvoidForcedIdentify", true},
        {"AvoidAllcall", true},
        {"Spellcheck", false},
        {"TxBeacon", 45},
        {"TxIdleWatchdog", 120},
        {"Tx2QSO", false},
        {"Polling", 3},
        {"SplitMode", QVariant::fromValue(TransceiverFactory::split_mode_emulate)},
        {"OpCall", "K1OP"},
        {"PTTCommand", "ptt-helper"},
        {"aprsServer", "aprs.example"},
        {"aprsServerPort", 10152},
        {"UDPServer", "127.0.0.2"},
        {"UDPServerPort", 3000},
        {"NorvikProtocolEnabled", true},
        {"NorvikServer", "127.0.0.3"},
        {"NorvikServerPort", 3001},
        {"NorvikTTL", 4},
        {"NorvikAcceptRequests", true},
        {"NorvikInterfaces", QStringList{"lo"}},
        {"TCPServer", "127.0.0.4"},
        {"TCPServerPort", 3002},
        {"JuniperServer", "127.0.0.5"},
        {"JuniperServerPort", 3003},
        {"BroadcastToJuniper", true},
        {"CobaltServer", "127.0.0.6"},
        {"CobaltServerPort", 3004},
        {"BroadcastToCobalt", true},
        {"AcceptUDPRequests", true},
        {"AcceptTCPRequests", true},
        {"UDPEnabled", true},
        {"TCPEnabled", true},
        {"TCPMaxConnections", 5},
        {"CalibrationIntercept", 10.5},
        {"CalibrationSlopePPM", -1.25},
        {"pwrBandTxMemory", true},
        {"pwrBandTuneMemory", true},
        {"EnableNotifications", true},
        {"Notifications/cq/enabled", true},
        {"Notifications/cq/path", "/sounds/cq.wav"},
        {"Notifications/weird/enabled", true},
        {"Notifications/weird/path", "/sounds/w.wav"},
    };
}

TEST_F(ConfigurationTest, EveryKeyRoundTripsThroughReadAndWrite)
{
    auto const written_keys = every_key_changed();
    // Every key is written with a value that differs from its default, so a key the store failed
    // to read would come back as the default and fail the comparison.
    write_file(written_keys);
    // setValue leaves the keys already written in place. These two are added to the same group as
    // keys the store does not own, to check that writing leaves them untouched.
    write_file({{"WindowGeometry", QByteArray{"geometry"}},
                {"FrequenciesForRegionModes_01", "legacy left alone"}});
    // Any warning while reading a value the store wrote itself would mean the reading and writing
    // rules disagree.
    WarningLog const warnings;
    open();
    close();

    auto const stored = file_keys();
    for (auto entry = written_keys.cbegin(); entry != written_keys.cend(); ++entry)
        EXPECT_EQ(stored.value(entry.key()), entry.value()) << entry.key().toStdString();
    EXPECT_EQ(stored.value("WindowGeometry"), QByteArray{"geometry"});
    EXPECT_EQ(stored.value("FrequenciesForRegionModes_01"), "legacy left alone");

    // Writing again without a change gives the same file.
    auto const before = file_bytes();
    open();
    close();
    EXPECT_EQ(file_bytes(), before);
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

// Files written before must read the same, so each kind of value keeps the form
// it is written in; a value written in another form could still read back equal
// (a port written as a 16-bit number, for one).
TEST_F(ConfigurationTest, EachKindOfValueKeepsItsWrittenForm)
{
    // Opening an empty file and closing the store writes every default.
    open();
    close();
    auto const lines = QString::fromUtf8(file_bytes()).split('\n');
    // INI lines as QSettings writes them. A plain value appears as text, a one-item list as its
    // item, an empty list as @Invalid(), and a registered type as @Variant with its type name and
    // stream bytes.
    char const* const expected[] = {
        "PillsEnabled=true",
        "ActivityAging=2",
        "TxDelay=0.2",
        "Reply=HW CPY?",
        "EOTCharacter=\xe2\x99\xa2",
        "Macros=TNX 73 GL",
        "MyGroups=@Invalid()",
        "UDPServerPort=2242",
        R"(colorCQ=@Variant(\0\0\0\x43\x1\xff\xff\x66\x66\xff\xff\x66\x66\0\0))",
        R"(DataMode=@Variant(\0\0\0\x7f\0\0\0\x18\x43onfiguration::DataMode\0\0\0\0\xf\x64\x61ta_mode_none\0))",
        "AudioInputChannel=Mono",
        "APRSSpotting=true",
        R"(stations=@Variant(\0\0\0\x7f\0\0\0\tStations\0\0\0\0\0))",
    };
    for (auto const* line : expected)
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;

    // Keys that writing leaves alone: absent, they stay absent.
    auto const stored = file_keys();
    // None of these keys existed, and closing the store did not create them.
    for (auto const* key : {"WindowGeometry", "FrequenciesForRegionModes_01", "SoundInId",
                            "SoundInName", "SoundOutId", "NotificationSoundOutName"})
        EXPECT_FALSE(stored.contains(key)) << key;

    // The defaults as written read back without a warning.
    WarningLog const warnings;
    // Reads back the file of defaults written above.
    open();
    EXPECT_TRUE(warnings.lines().isEmpty()) << warnings.lines().join('\n').toStdString();
}

TEST_F(ConfigurationTest, ReadValuesReachTheAccessors)
{
    write_file(every_key_changed());
    auto& c = open();
    EXPECT_EQ(c.stored().my_callsign(), "K1ABC");
    // The stored list becomes a set.
    EXPECT_EQ(c.rx_callsign_blocklist(), (QSet<QString>{"RX1", "RX2"}));
    EXPECT_EQ(c.stored().color_pill_sender_fg(), QColor{"#404142"});
    EXPECT_EQ(c.stored().table_font(), QFont("Monospace", 13));
    // The channel names "Left" and "Both" become AudioDevice channels.
    EXPECT_EQ(c.stored().audio_input_channel(), AudioDevice::Left);
    EXPECT_EQ(c.stored().audio_output_channel(), AudioDevice::Both);
    EXPECT_EQ(c.stored().region(), IARURegions::R2);
    EXPECT_EQ(c.frequencies()->frequency_list().size(), 2);
    EXPECT_EQ(c.stations()->station_list().front().description, "dipole");
    // "Ham Radio Deluxe" is a real rig, so split_mode() follows the stored SplitMode, which is
    // split_mode_emulate.
    EXPECT_FALSE(c.is_dummy_rig());
    EXPECT_TRUE(c.split_mode());
    EXPECT_EQ(c.stored().norvik_interface_names(), QStringList{"lo"});
    EXPECT_EQ(c.stored().cobalt_server_port(), 3004);
    EXPECT_EQ(c.notification_path("cq"), "/sounds/cq.wav");
    EXPECT_EQ(c.notification_path("weird"), "/sounds/w.wav");
    // "hb" has no keys at all, so it has no path.
    EXPECT_TRUE(c.notification_path("hb").isEmpty());
}

TEST_F(ConfigurationTest, StoredFontsAreTakenWhenTheyParse)
{
    QFont const large{"Monospace", 21};
    write_file({{"TXTextFont", large.toString()}, {"RXTextFont", "no font at all,,"}});
    auto& c = open();
    EXPECT_EQ(c.stored().tx_text_font(), large);
    EXPECT_EQ(c.stored().rx_text_font(), QFont{}) << "an unreadable font keeps the current one";
}

TEST_F(ConfigurationTest, ChannelNamesIgnoreCaseAndBlanks)
{
    // Names are trimmed and matched without regard to case. An unknown name such as "Stereo", or
    // an empty one, gives Mono.
    struct Case
    {
        char const* stored;
        AudioDevice::Channel expected;
    } const cases[] = {{" BOTH ", AudioDevice::Both},
                       {"right", AudioDevice::Right},
                       {"Left", AudioDevice::Left},
                       {"Stereo", AudioDevice::Mono},
                       {"", AudioDevice::Mono}};
    for (auto const& c : cases) {
        // write_file closes the store opened in the previous round before changing the file.
        write_file({{"AudioInputChannel", c.stored}});
        EXPECT_EQ(open().stored().audio_input_channel(), c.expected) << c.stored;
    }
}

TEST_F(ConfigurationTest, OnlyNoneExactlyIsTheDummyRig)
{
    // "none" in lower case names a real rig, so split mode and the stored MonitorLastUsed=false
    // both apply.
    write_file({{"Rig", "none"},
                {"SplitMode", QVariant::fromValue(TransceiverFactory::split_mode_rig)},
                {"MonitorLastUsed", false}});
    auto& lower = open();
    EXPECT_FALSE(lower.is_dummy_rig());
    EXPECT_TRUE(lower.split_mode());
    EXPECT_FALSE(lower.monitor_last_used());

    // write_file only sets Rig, so the other keys stay as the previous store wrote them. With the
    // dummy rig, split mode reads off and monitor_last_used() reads on all the same.
    write_file({{"Rig", "None"}});
    auto& dummy = open();
    EXPECT_TRUE(dummy.is_dummy_rig());
    EXPECT_FALSE(dummy.split_mode());
    EXPECT_TRUE(dummy.monitor_last_used());
}

TEST_F(ConfigurationTest, EnumerationsOfOtherTypesAreConverted)
{
    // A number or a bare enumerator name is accepted. SplitMode=2 and DataMode=1 come back as
    // split_mode_emulate and data_mode_USB, written in the registered-type form.
    write_text("[Configuration]\nSplitMode=2\nDataMode=1\nCATHandshake=handshake_hardware\n");
    open();
    close();
    auto const stored = file_keys();
    EXPECT_EQ(stored.value("SplitMode"),
              QVariant::fromValue(TransceiverFactory::split_mode_emulate));
    EXPECT_EQ(stored.value("DataMode"), QVariant::fromValue(Configuration::data_mode_USB));
    EXPECT_EQ(stored.value("CATHandshake"),
              QVariant::fromValue(TransceiverFactory::handshake_hardware));
}

// A hand-edited or damaged file must not put a value that an enumeration lacks
// into the running program, nor write it back with an empty key name.
TEST_F(ConfigurationTest, EnumeratedValueThatNamesNoEnumeratorGivesTheDefault)
{
    struct Case
    {
        char const* key;
        char const* stored;
        QVariant expected;
    } const cases[] = {
        {"CATHandshake", "7", QVariant::fromValue(TransceiverFactory::handshake_default)},
        {"Region", "9", QVariant::fromValue(IARURegions::ALL)},
        {"Region", "-1", QVariant::fromValue(IARURegions::ALL)},
        {"CATDataBits", "100", QVariant::fromValue(TransceiverFactory::default_data_bits)},
        {"CATDataBits", "0", QVariant::fromValue(TransceiverFactory::default_data_bits)},
        {"CATStopBits", "100", QVariant::fromValue(TransceiverFactory::default_stop_bits)},
        {"CATStopBits", "garbage", QVariant::fromValue(TransceiverFactory::default_stop_bits)},
        {"PTTMethod", "9", QVariant::fromValue(TransceiverFactory::PTT_method_VOX)},
        {"TXAudioSource", "2", QVariant::fromValue(TransceiverFactory::TX_audio_source_front)},
        {"DataMode", "9", QVariant::fromValue(Configuration::data_mode_none)},
        {"SplitMode", "9", QVariant::fromValue(TransceiverFactory::split_mode_none)},
        {"SplitMode", "4294967298", QVariant::fromValue(TransceiverFactory::split_mode_none)},
        {"SplitMode", "split_mode_sometimes",
         QVariant::fromValue(TransceiverFactory::split_mode_none)},
    };
    // Each case writes the file afresh. It then checks the default that is written back and the
    // one warning that names the key. 4294967298 exceeds 32 bits and would wrap to 2 if it were
    // truncated, so it checks that an oversized number is rejected rather than wrapped.
    for (auto const& c : cases) {
        write_text(QByteArray{"[Configuration]\n"} + c.key + '=' + c.stored + '\n');
        WarningLog const warnings;
        // Region is the default in every case: outside its own cases it is not stored at all, and
        // within them the stored value is invalid.
        EXPECT_EQ(open().stored().region(), IARURegions::ALL);
        close();
        EXPECT_EQ(file_keys().value(c.key), c.expected) << c.key << '=' << c.stored;
        ASSERT_EQ(warnings.lines().size(), 1) << c.key << '=' << c.stored;
        EXPECT_TRUE(warnings.lines().front().contains(QString{"Configuration/"} + c.key))
            << warnings.lines().front().toStdString();
    }
}

// A switch must not turn on what a hand-edited file turns off: the API server,
// spotting, the update check, held PTT.
TEST_F(ConfigurationTest, StoredSwitchesReadOnlyTheFlagWords)
{
    // The flag words are read as booleans: "off" reads as false, although it is a non-empty text.
    write_text("[Configuration]\nTCPEnabled=true\nAcceptTCPRequests=off\n");
    auto& c = open();
    EXPECT_TRUE(c.stored().tcpEnabled());
    EXPECT_FALSE(c.stored().accept_tcp_requests());

    // Each row is key, stored text, text written back, and whether a warning is logged. The words
    // true/false, yes/no, on/off and 1/0 in any case read without a warning. Anything else warns
    // and gives a fixed value, which is the default for WriteLogs but off for the switches that
    // share or expose the station.
    ReadBack const cases[] = {
        {"AcceptTCPRequests", "off", "false", false},
        {"AcceptTCPRequests", "No", "false", false},
        {"AcceptTCPRequests", "YES", "true", false},
        {"AcceptTCPRequests", "garbage", "false", true},
        {"AcceptUDPRequests", "", "false", true},
        {"PSKReporter", "off", "false", false},
        // What shares the station's doings with others is off when unreadable,
        // though it is on by default.
        {"PSKReporter", "2", "false", true},
        {"PSKReporter", "", "false", true},
        {"SpotToAPRS", "maybe", "false", true},
        {"CheckForUpdates", "0", "false", false},
        {"CheckForUpdates", "disabled", "false", true},
        {"WriteLogs", "sometimes", "true", true},
        {"HoldPTT", "On", "true", false},
        {"HoldPTT", "nein", "false", true},
        {"TCPEnabled", "1", "true", false},
        {"Notifications/cq/enabled", "off", "false", false},
        {"Notifications/cq/enabled", "sometimes", "false", true},
    };
    // Each case closes the store, rewrites the file and opens a new store.
    for (auto const& c : cases)
        expect_read_back(c);
}

// A stored number is kept in the range the settings dialog offers for it; the
// default is taken also where it lies outside (0, no rig polling).
TEST_F(ConfigurationTest, StoredNumbersAreKeptInTheDialogsRange)
{
    write_text("[Configuration]\nPolling=-2147483649\nTxIdleWatchdog=2147483647\nTxDelay=inf\n");
    auto& c = open();
    // Polling below the int range becomes 1, the lowest value offered; the watchdog is capped at
    // 1440, and an infinite TxDelay becomes 0.5.
    EXPECT_EQ(c.stored_rig_parameters().poll_interval, 1);
    EXPECT_EQ(c.stored().watchdog(), 1440);
    EXPECT_EQ(c.stored().txDelay(), 0.5);

    // A number out of range is clamped to the nearest limit with a warning. The cases show Polling
    // kept within 1..99, TxDelay within 0.1..0.5, and each port with its own top, 65535 for UDP
    // and 65534 for TCP. A fraction, a word, a list or NaN is not clamped; it gives the key's
    // default, so Polling "2.5" becomes 0 and TxDelay "nan" becomes 0.2.
    ReadBack const cases[] = {
        {"Polling", "-2147483649", "1", true},
        {"Polling", "100", "99", true},
        {"Polling", "0", "0", false},
        {"Polling", "7", "7", false},
        {"Polling", "2.5", "0", true},
        {"Polling", "often", "0", true},
        {"Polling", "1, 2", "0", true},
        {"TxIdleWatchdog", "2147483648", "1440", true},
        {"TxBeacon", "-5", "0", true},
        {"TxBeacon", "1e30", "1440", true},
        {"CallsignAging", "99999999999999999999999", "1440", true},
        {"TCPMaxConnections", "0", "1", true},
        {"NorvikTTL", "256", "255", true},
        {"TxDelay", "inf", "0.5", true},
        {"TxDelay", "-inf", "0.1", true},
        {"TxDelay", "0.05", "0.1", true},
        {"TxDelay", "nan", "0.2", true},
        {"TxDelay", "0.3", "0.3", false},
        {"UDPServerPort", "70000", "65535", true},
        {"TCPServerPort", "65535", "65534", true},
        {"CobaltServerPort", "-1", "0", true},
        {"CalibrationSlopePPM", "-1e6", "-999.9999", true},
        {"CATSerialRate", "fast", "4800", true},
    };
    for (auto const& c : cases)
        expect_read_back(c);
}

// A text or a list that cannot be read is its default, with a warning; what the
// store itself writes (an empty text, an empty list) reads back as it was.
TEST_F(ConfigurationTest, DamagedTextsAndListsGiveTheirDefaults)
{
    // Unquoted, "K1ABC, W2" reads back from the INI file as a two-item list and "@Rect(...)" as a
    // rectangle, and neither is taken as text.
    write_text("[Configuration]\nMyCall=K1ABC, W2\nMacros=@Rect(1 2 3 4)\n");
    auto& c = open();
    EXPECT_TRUE(c.stored().my_callsign().isEmpty());
    EXPECT_EQ(c.macros()->stringList(), QStringList{"TNX 73 GL"});

    // A @ByteArray is accepted as text without a warning. For Macros, @Invalid() is the store's
    // own form of an empty list, so it reads as empty with no warning, unlike any other non-list
    // value.
    ReadBack const cases[] = {
        {"MyCall", "K1ABC, W2", "", true},
        {"MyCall", "@Rect(1 2 3 4)", "", true},
        {"MyCall", "", "", false},
        {"MyGrid", "@ByteArray(FN42)", "FN42", false},
        {"Macros", "@Rect(1 2 3 4)", "TNX 73 GL", true},
        {"Macros", R"(@Variant(\0\0\0\x2\0\0\0\0\x5))", "TNX 73 GL", true},
        {"Macros", "@Invalid()", "", false},
        {"Macros", "73, QRZ?", "73, QRZ?", false},
    };
    for (auto const& c : cases)
        expect_read_back(c);
}

// The own callsign is read by the rule the settings dialog takes it by: what
// the station could not send (punctuation, control characters, a call too
// long for the on-air formats, a group name) is the default, and the operator
// is asked for a callsign as on a first start.
TEST_F(ConfigurationTest, TheOwnCallsignFollowsTheDialogsRule)
{
    // An invalid own callsign leaves the callsign empty, as on a first start.
    write_text("[Configuration]\nMyCall=K1ABC!\n");
    EXPECT_TRUE(open().stored().my_callsign().isEmpty());

    // The cases show that a '/' prefix or suffix is accepted and lower case is kept as stored. A
    // dot, '!', a control character, an escaped tab, a 20-character call, a group name and
    // "ABCDEF" are each refused with a warning.
    ReadBack const cases[] = {
        {"MyCall", "K1ABC", "K1ABC", false},
        {"MyCall", "VE3/K1ABC", "VE3/K1ABC", false},
        {"MyCall", "K1ABC/P", "K1ABC/P", false},
        // Kept as stored: the dialog's rule reads it trimmed and in capitals.
        {"MyCall", "k1abc", "k1abc", false},
        {"MyCall", "K1AB.C", "", true},
        {"MyCall", "K1ABC!", "", true},
        {"MyCall",
         "K1\x01"
         "ABC",
         "", true},
        {"MyCall", "K1ABC\\tW2", "", true},
        {"MyCall", "ABCDEFGHIJ1234567890", "", true},
        {"MyCall", "@GROUP", "", true},
        {"MyCall", "ABCDEF", "", true},
    };
    for (auto const& c : cases)
        expect_read_back(c);
}

// No text of a setting comes near the most a line edit of the dialog takes;
// one far longer (200,000 characters of a damaged file) is not used, nor
// written back at every save: it is the default, with a warning that names the
// key without repeating the text.
TEST_F(ConfigurationTest, TextsLongerThanAnyFieldTakesGiveTheirDefaults)
{
    // longest_setting_text is the most any field takes; a text of exactly that length is still
    // kept.
    auto const longest = QByteArray(longest_setting_text, 'A');
    auto const longer = QByteArray(longest_setting_text + 1, 'A');
    auto const huge = QByteArray(200000, 'A');
    // Two words, longer in all than the most a field takes.
    auto const list = QByteArray(longest_setting_text / 2 + 1, 'A') + ", " +
                      QByteArray(longest_setting_text / 2 + 1, 'B');
    ReadBack const cases[] = {
        {"MyInfo", longest.constData(), longest.constData(), false},
        {"MyInfo", longer.constData(), "", true},
        {"PTTCommand", huge.constData(), "", true},
        {"Reply", huge.constData(), "HW CPY?", true},
        {"AutoBlacklist", list.constData(), "", true},
        {"Macros", huge.constData(), "TNX 73 GL", true},
    };
    for (auto const& c : cases)
        expect_read_back(c);

    // A long notification path and a long CQ message, read in one open, must each give one warning
    // and their default.
    write_text("[Configuration]\nEnableNotifications=true\nNotifications\\cq\\enabled=true\n"
               "Notifications\\cq\\path=" +
               huge + "\nCQMessage=" + huge + '\n');
    WarningLog const warnings;
    EXPECT_TRUE(open().notification_path("cq").isEmpty());
    EXPECT_EQ(configuration_->stored().cq_message(), "CQ CQ CQ <MYGRID4>");
    close();
    // Had either 200,000-character text been written back, the file would be larger than 100,000
    // bytes.
    EXPECT_LT(file_bytes().size(), 100000);
    ASSERT_EQ(warnings.lines().size(), 2);
    // Each warning gives the length, not the text, and stays under 200 characters.
    for (auto const& line : warnings.lines())
        EXPECT_TRUE(line.contains("a text of 200000 characters") && line.size() < 200)
            << line.left(200).toStdString();
    EXPECT_TRUE(warnings.lines().join(' ').contains("Configuration/Notifications/cq/path"));
}

TEST_F(ConfigurationTest, LegacyWorkingFrequenciesAreMigratedOnce)
{
    // The legacy items have no description; migration gives each one an empty description and
    // keeps frequency, mode and region in order.
    FrequencyList_v2::FrequencyItems const legacy{{7078000, Modes::VELOX, IARURegions::R1},
                                                  {10130000, Modes::ALL, IARURegions::R2},
                                                  {14078000, Modes::VELOX, IARURegions::ALL}};
    write_file({{"FrequenciesForRegionModes_01", QVariant::fromValue(legacy)}});
    auto const items = open().frequencies()->frequency_list();
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(items[i].frequency, legacy[i].frequency);
        EXPECT_EQ(items[i].mode, legacy[i].mode);
        EXPECT_EQ(items[i].region, legacy[i].region);
        EXPECT_TRUE(items[i].description.isEmpty());
    }
    // The migrated list is written under the current key at once, while the legacy key stays in
    // the file.
    auto const stored = file_keys();
    EXPECT_EQ(
        stored.value("FrequenciesForRegionModes_v3").value<FrequencyList_v3::FrequencyItems>(),
        items);
    EXPECT_TRUE(stored.contains("FrequenciesForRegionModes_01"));

    // The current key wins over the legacy one, and a bad one gives the defaults.
    close();
    // The legacy key is still present, yet an empty current list wins over it. A current key that
    // is not a list at all gives the 12 default frequencies instead.
    write_file({{"FrequenciesForRegionModes_v3",
                 QVariant::fromValue(FrequencyList_v3::FrequencyItems{})}});
    EXPECT_TRUE(open().frequencies()->frequency_list().isEmpty());
    write_file({{"FrequenciesForRegionModes_v3", "not a list"}});
    EXPECT_EQ(open().frequencies()->frequency_list().size(), 12);
}

TEST_F(ConfigurationTest, ChannelsAreWrittenEvenWithoutAChosenDevice)
{
    write_file({{"SoundInId", "old-id"},
                {"SoundInName", "Old Card"},
                {"AudioInputChannel", "Right"},
                {"AudioOutputChannel", "Left"}});
    auto& c = open();
    // The device is invalidated in memory only; the stored id, name and channels are still written
    // on close.
    c.invalidate_audio_input_device("gone");
    ASSERT_TRUE(c.stored().audio_input_device().isNull());
    close();
    auto const stored = file_keys();
    EXPECT_EQ(stored.value("SoundInId"), "old-id");
    EXPECT_EQ(stored.value("SoundInName"), "Old Card");
    EXPECT_EQ(stored.value("AudioInputChannel"), "Right");
    EXPECT_EQ(stored.value("AudioOutputChannel"), "Left");
}

TEST_F(ConfigurationTest, DynamicStationValuesOnlyCountWithAutoGrid)
{
    write_file({{"MyGrid", " FN42 "}, {"MyInfo", " stored info "}, {"AutoGrid", true}});
    auto& c = open();
    // A three-character locator is not taken, so the stored grid stays, trimmed. The six-character
    // one is taken once trimmed.
    c.set_dynamic_location("FN4");
    EXPECT_EQ(c.my_grid(), "FN42");
    c.set_dynamic_location("  FN42ab  ");
    EXPECT_EQ(c.my_grid(), "FN42ab");
    // An empty dynamic value falls back to the stored info, trimmed.
    c.set_dynamic_station_info("");
    EXPECT_EQ(c.my_info(), "stored info");
    c.set_dynamic_station_status(" QRV ");
    EXPECT_EQ(c.my_status(), "QRV");
    close();
    // The dynamic locator is used in memory only; the stored grid is what gets written.
    EXPECT_FALSE(file_keys().value("MyGrid").toString().contains("ab")) << "never written";

    // With AutoGrid off, any dynamic locator is ignored.
    write_file({{"AutoGrid", false}});
    auto& off = open();
    off.set_dynamic_location("JO01aa");
    EXPECT_EQ(off.my_grid(), "FN42");
}

TEST_F(ConfigurationTest, DerivedTexts)
{
    write_file({{"CQMessage", "  CQCQCQ cqcqcq <MYGRID4> "},
                {"MyCall", "K1ABC"},
                {"AutoreplyOnAtStartup", true},
                {"JuniperServer", "  "}});
    auto& c = open();
    // The message is trimmed and its leading "CQCQCQ" is spaced into "CQ CQ CQ"; the lower-case
    // word after it is left as it is.
    EXPECT_EQ(c.cq_message(), "CQ CQ CQ cqcqcq <MYGRID4>");
    // Autoreply at start-up needs a grid as well as the stored switch, and no grid is stored here.
    EXPECT_FALSE(c.autoreply_on_at_startup()) << "no grid";
    // A blank Juniper server is invalid; the Cobalt settings still hold their defaults, which are
    // valid.
    EXPECT_FALSE(c.valid_juniper_info());
    EXPECT_TRUE(c.valid_cobalt_info());
}

TEST_F(ConfigurationTest, JoiningGroups)
{
    auto& c = open();
    mark_written_state();
    // A reserved group is refused with one critical box. Nothing is written and nothing is joined.
    c.addGroup("@APRSIS");
    ASSERT_EQ(user_.shown().size(), 1u);
    EXPECT_EQ(user_.shown().back().text, "@APRSIS is a group that cannot be joined");
    EXPECT_EQ(user_.shown().back().icon, QMessageBox::Critical);
    EXPECT_EQ(user_.shown().back().buttons, QMessageBox::Ok);
    EXPECT_FALSE(written());
    EXPECT_TRUE(c.my_groups().isEmpty());

    c.addGroup("@aprsis"); // not reserved in lower case: judged as a group name
    EXPECT_EQ(user_.shown().back().text, "@aprsis is not a valid group");
    c.addGroup("NOT A GROUP");
    EXPECT_EQ(user_.shown().back().text, "NOT A GROUP is not a valid group");

    mark_written_state();
    // A valid group is written, and joining it again writes again even though the set does not
    // change; the group is stored once.
    c.addGroup("@HIKERS");
    EXPECT_TRUE(written());
    mark_written_state();
    c.addGroup("@HIKERS");
    EXPECT_TRUE(written()) << "joining again still writes";
    EXPECT_EQ(settings_->value("Configuration/MyGroups").toStringList(), QStringList{"@HIKERS"});

    // Removal matches the trimmed name.
    c.removeGroup(" @HIKERS ");
    EXPECT_FALSE(c.my_groups().contains("@HIKERS"));
    // setMyGroups keeps names as given, untrimmed, and the set drops the duplicate.
    c.setMyGroups({" @A", " @A"});
    EXPECT_EQ(c.my_groups(), QSet<QString>{" @A"});
}

TEST_F(ConfigurationTest, ListsAndFlagsWriteOnlyOnChange)
{
    auto& c = open();
    mark_written_state();
    // A new entry writes; the same entry again does not. "k1abc" is a distinct entry, since
    // entries are compared case-sensitively.
    c.addToHbBlacklist("K1ABC");
    EXPECT_TRUE(written());
    mark_written_state();
    c.addToHbBlacklist("K1ABC");
    EXPECT_FALSE(written());
    c.addToHbBlacklist("k1abc");
    EXPECT_EQ(c.hb_blacklist(), (QSet<QString>{"K1ABC", "k1abc"}));

    mark_written_state();
    c.add_to_rx_callsign_blocklist("N0CALL");
    EXPECT_TRUE(written());

    // Each setter is called with the current value, which must not write, then with the opposite
    // value, which must. current is each switch's value in a freshly opened store.
    struct Case
    {
        char const* what;
        std::function<void(bool)> set;
        bool current;
    } const setters[] = {
        {"avoid allcall", [&c](bool on) { c.set_avoid_allcall(on); }, false},
        {"autoreply confirmation", [&c](bool on) { c.set_autoreply_confirmation(on); }, true},
        {"reporting networks", [&c](bool on) { c.set_spot_to_reporting_networks(on); }, true},
    };
    for (auto const& setter : setters) {
        mark_written_state();
        setter.set(setter.current);
        EXPECT_FALSE(written()) << setter.what;
        setter.set(!setter.current);
        EXPECT_TRUE(written()) << setter.what;
    }
    // The avoid-allcall switch ends on, since the loop switched it from off.
    EXPECT_TRUE(c.stored().avoid_allcall());
}

// An edit of the stored settings is announced by the store: each signal once,
// for what changed, in a fixed order, after the whole edit is in place; the
// colours and the band switching after every edit.
TEST_F(ConfigurationTest, AnEditAnnouncesWhatItChangedOnceItIsWhole)
{
    auto& c = open();
    auto& s = c.stored_settings();
    QStringList heard;
    QObject::connect(&c, &Configuration::colors_changed, [&] { heard << "colors"; });
    QObject::connect(&c, &Configuration::auto_switch_bands_changed,
                     [&](bool on) { heard << QString{"switch:%1"}.arg(on); });
    QObject::connect(&c, &Configuration::table_font_changed, [&] { heard << "table_font"; });
    QObject::connect(&c, &Configuration::udp_server_name_changed, [&](QString const& name) {
        heard << "udp:" + name + ':' + QString::number(c.stored().udp_server_port());
    });
    QObject::connect(&c, &Configuration::udp_server_port_changed, [&] { heard << "udp_port"; });
    QObject::connect(&c, &Configuration::norvik_server_changed,
                     [&](QString const& name) { heard << "norvik:" + name; });
    QObject::connect(&c, &Configuration::band_schedule_changed, [&] { heard << "schedule"; });

    mark_written_state();
    // The edit changes stations, the Norvik server, the UDP port and switch, the table font and
    // band switching. The signals are only sent once it has run to the end.
    c.store_edits([&] {
        StationList::Station noon;
        noon.band = "20m";
        noon.frequency = 14078000;
        c.stations()->add(noon);
        s.norvik_server_name.set("239.255.0.1");
        s.udp_server_port.set(2300);
        s.udpEnabled.set(true);
        auto font = s.table_font();
        font.setPointSize(font.pointSize() + 3);
        s.table_font.set(font);
        s.auto_switch_bands.set(true);
    });
    // The signals come in a fixed order. When the UDP name signal runs, the port already reads
    // 2300, which shows the whole edit was in place before any signal went out.
    EXPECT_EQ(heard, (QStringList{"table_font", "colors", "switch:1", "udp:127.0.0.1:2300",
                                  "udp_port", "norvik:", "schedule"}));
    EXPECT_TRUE(written());

    heard.clear();
    c.store_edits([&] { s.udp_server_port.set(2300); });
    // An edit that changes nothing still announces colours and band switching, and nothing else.
    EXPECT_EQ(heard, (QStringList{"colors", "switch:1"}));

    // The relay signal fires only on a real change and carries the new value; setting the same
    // value neither signals nor writes.
    QSignalSpy relay{&c, &Configuration::spot_to_aprs_relay_changed};
    mark_written_state();
    c.set_spot_to_aprs_relay(false);
    EXPECT_TRUE(relay.isEmpty());
    EXPECT_FALSE(written());
    c.set_spot_to_aprs_relay(true);
    ASSERT_EQ(relay.size(), 1);
    EXPECT_TRUE(relay[0][0].toBool());
    EXPECT_TRUE(written());
}

TEST_F(ConfigurationTest, ASettingsFileThatTakesNoWritesIsReportedOnceUntilOneSucceeds)
{
    QString const folder = directory_.filePath("settings");
    ASSERT_TRUE(QDir{folder}.mkpath("."));
    QString const file = folder + "/skyloom.ini";
    // Uses a file inside its own folder so that BlockedFolder can stop writes to it.
    auto& c = open(file);
    c.set_avoid_allcall(true);
    EXPECT_TRUE(c.settings_write_failure().isEmpty());
    EXPECT_TRUE(user_.shown().empty());

    {
        // While blocked, three failing writes lead to a single warning box, and
        // settings_write_failure() names the file.
        BlockedFolder const blocked{folder};
        c.set_avoid_allcall(false);
        c.setMyGroups({"@HIKERS"});
        c.set_autoreply_confirmation(false);
        EXPECT_EQ(c.settings_write_failure(),
                  QString{"The settings file \"%1\" cannot be written"}.arg(file));
        ASSERT_EQ(user_.shown().size(), 1u) << "one report for the writes that failed";
        EXPECT_EQ(user_.shown().back().icon, QMessageBox::Warning);
        EXPECT_EQ(user_.shown().back().text, "The settings could not be saved");
        EXPECT_TRUE(user_.shown().back().informative.startsWith(c.settings_write_failure()));
        // The file still holds the value written before the block, while the store already uses
        // the new one in memory.
        EXPECT_EQ(blocked.kept("skyloom.ini", "Configuration/AvoidAllcall").toBool(), true);
        EXPECT_FALSE(c.stored().avoid_allcall()) << "the change applies all the same";
    }

    // The first write that succeeds clears the failure and writes everything held in memory,
    // including AvoidAllcall=false from the blocked period. In the INI text QSettings doubles a
    // leading '@', which gives "@@HIKERS".
    c.setMyGroups({"@HIKERS"});
    EXPECT_TRUE(c.settings_write_failure().isEmpty());
    QFile written{file};
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray const text = written.readAll();
    EXPECT_TRUE(text.contains("AvoidAllcall=false")) << text.data();
    EXPECT_TRUE(text.contains("MyGroups=@@HIKERS")) << text.data();

    // Once a write has succeeded, the next failure is reported again.
    BlockedFolder const blocked{folder};
    c.set_avoid_allcall(true);
    EXPECT_EQ(user_.shown().size(), 2u) << "a new failure is reported again";
    // The store closes while the folder is still blocked.
    configuration_.reset();
}

// The box promises that the settings are saved once the file can be written
// again: a request that repeats a value in memory saves them, and so does the
// store by itself a little later.
TEST_F(ConfigurationTest, UnsavedSettingsAreWrittenOnceTheFileTakesThem)
{
    QString const folder = directory_.filePath("settings");
    ASSERT_TRUE(QDir{folder}.mkpath("."));
    QString const file = folder + "/skyloom.ini";
    auto& c = open(file);
    auto const file_text = [&file] {
        QFile written{file};
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray{};
    };

    struct Case
    {
        char const* what;
        std::function<void()> repeat;
    } const repeats[] = {
        {"avoid allcall", [&c] { c.set_avoid_allcall(c.stored().avoid_allcall()); }},
        {"autoreply confirmation",
         [&c] { c.set_autoreply_confirmation(c.stored().autoreply_confirmation()); }},
        {"reporting networks",
         [&c] {
             c.set_spot_to_reporting_networks(c.stored_settings().spot_to_reporting_networks());
         }},
        {"APRS relay",
         [&c] { c.set_spot_to_aprs_relay(c.stored_settings().spot_to_aprs_relay()); }},
        {"heartbeat blacklist", [&c] { c.addToHbBlacklist("K1ABC"); }},
        {"receive blocklist", [&c] { c.add_to_rx_callsign_blocklist("K1ABC"); }},
    };
    c.addToHbBlacklist("K1ABC");
    c.add_to_rx_callsign_blocklist("K1ABC");
    int count = 0;
    for (auto const& repeat : repeats) {
        // Each round stores a different group, so the file text shows which round's write reached
        // it.
        QByteArray const groups = "@G" + QByteArray::number(++count);
        {
            BlockedFolder const blocked{folder};
            // The failure is set up here; the repeat that follows must save the pending settings
            // even though it changes no value.
            c.setMyGroups({QString{groups}});
            ASSERT_FALSE(c.settings_write_failure().isEmpty()) << repeat.what;
        }
        repeat.repeat();
        EXPECT_TRUE(c.settings_write_failure().isEmpty()) << repeat.what;
        EXPECT_TRUE(file_text().contains("MyGroups=@" + groups)) << repeat.what;
    }

    {
        BlockedFolder const blocked{folder};
        c.set_avoid_allcall(!c.stored().avoid_allcall());
    }
    // Without any further request, the store saves on its own a little later; waitUntil lets the
    // event loop run until it has.
    waitUntil([&c] { return c.settings_write_failure().isEmpty(); });
    EXPECT_TRUE(file_text().contains(c.stored().avoid_allcall() ? "AvoidAllcall=true"
                                                                : "AvoidAllcall=false"));
    // One report for each blocked period: one per repeat, plus the last one.
    EXPECT_EQ(user_.shown().size(), std::size(repeats) + 1) << "each failure reported once";
    configuration_.reset();
}

TEST_F(ConfigurationTest, NotificationPathNeedsBothSwitches)
{
    // A kind's path counts only when both the global switch and that kind's switch are on.
    write_file({{"EnableNotifications", false},
                {"Notifications/cq/enabled", true},
                {"Notifications/cq/path", "cq.wav"},
                {"Notifications/hb/enabled", false},
                {"Notifications/hb/path", "hb.wav"}});
    EXPECT_TRUE(open().notification_path("cq").isEmpty());
    // Only the global switch is added; the per-kind keys stay as the store wrote them back.
    write_file({{"EnableNotifications", true}});
    auto& c = open();
    EXPECT_EQ(c.notification_path("cq"), "cq.wav");
    EXPECT_TRUE(c.notification_path("hb").isEmpty());
}

// The test program's resources hold a sample sound "tone.wav" (and a text file
// beside it), where the program's own would.
TEST_F(ConfigurationTest, SampleSoundsAreCopiedButNeverOverwritten)
{
    // Samples go below the platform's writable application data location, not the test's temporary
    // directory.
    QDir const samples{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                       "/save/samples"};
    // Removed first so that this open has to copy it.
    QFile::remove(samples.filePath("tone.wav"));
    open();
    QFile copied{samples.filePath("tone.wav")};
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "RIFF sample");
    copied.close();
    // Only sounds are copied from the resources; the text file beside them is not.
    EXPECT_FALSE(samples.exists("readme.txt")) << "only sounds";

    {
        QFile own{samples.filePath("tone.wav")};
        ASSERT_TRUE(own.open(QIODevice::WriteOnly | QIODevice::Truncate));
        own.write("the user's own");
    }
    // The user's own file is kept on the next open.
    close();
    open();
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "the user's own");
}

TEST_F(ConfigurationTest, UnusableSaveDirectoryStopsTheStart)
{
    QDir const data{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)};
    ASSERT_TRUE(data.mkpath("."));
    // A plain file named "save" stops the directory from being created.
    QDir{data.filePath("save")}.removeRecursively();
    {
        QFile blocker{data.filePath("save")};
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    // The failure is reported in a critical box and then thrown, so no store is made.
    try {
        open();
        ADD_FAILURE() << "no error";
    } catch (std::runtime_error const& error) {
        EXPECT_STREQ(error.what(), "Failed to create save directory");
    }
    // Removed before the checks so that an early ASSERT does not leave the blocker behind for the
    // next open.
    QFile::remove(data.filePath("save"));
    ASSERT_EQ(user_.shown().size(), 1u);
    EXPECT_EQ(user_.shown().front().icon, QMessageBox::Critical);
    EXPECT_EQ(user_.shown().front().text, "Failed to create save directory");
    EXPECT_EQ(user_.shown().front().informative,
              QString{"path: \"%1\""}.arg(data.absoluteFilePath("save")));

    // Once the directory can be made, or already exists, opening succeeds.
    open(); // and an existing directory tree is taken as it is
    EXPECT_TRUE(configuration_->writeable_data_dir().exists("save/messages"));
}

// The store itself shows nothing: each report reaches its presenter with the
// texts the boxes above show.
TEST_F(ConfigurationTest, ReportsReachThePresenterWithTheirTexts)
{
    ReportRecorder recorder;
    // With the recorder as presenter, reports reach it instead of the boxes, so user_ must stay
    // empty.
    presenter_ = &recorder;
    QString const folder = directory_.filePath("settings");
    ASSERT_TRUE(QDir{folder}.mkpath("."));
    QString const file = folder + "/skyloom.ini";
    auto& c = open(file);
    c.addGroup("@APRSIS");
    c.addGroup("NOT A GROUP");
    c.addGroup("@HIKERS");
    {
        BlockedFolder const blocked{folder};
        c.set_avoid_allcall(true);
        c.set_avoid_allcall(false);
    }
    // The two blocked writes give a single "settings not saved" report, carrying the same text as
    // settings_write_failure().
    EXPECT_EQ(recorder.reports,
              (QStringList{"group refused: @APRSIS is a group that cannot be joined",
                           "group refused: NOT A GROUP is not a valid group",
                           "settings not saved: " + c.settings_write_failure()}));
    EXPECT_EQ(c.settings_write_failure(),
              QString{"The settings file \"%1\" cannot be written"}.arg(file));
    EXPECT_TRUE(user_.shown().empty());

    QDir const data{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)};
    QDir{data.filePath("save")}.removeRecursively();
    {
        QFile blocker{data.filePath("save")};
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    recorder.reports.clear();
    // The data directory failure reaches the presenter with its text and path before the
    // exception.
    EXPECT_THROW(open(), std::runtime_error);
    QFile::remove(data.filePath("save"));
    EXPECT_EQ(recorder.reports, QStringList{"data directory: Failed to create save directory | " +
                                            data.absoluteFilePath("save")});
    EXPECT_TRUE(user_.shown().empty());
}

TEST(ConfigurationDataMode, StreamsByKeyName)
{
    // Writes the text as a length-prefixed C string, then reads it into a mode that starts as
    // data_mode_USB.
    auto read = [](QByteArray const& text) {
        QByteArray bytes;
        QDataStream out{&bytes, QIODevice::WriteOnly};
        out << text.constData();
        Configuration::DataMode mode{Configuration::data_mode_USB};
        QDataStream in{bytes};
        in >> mode;
        return mode;
    };
    EXPECT_EQ(read("data_mode_data"), Configuration::data_mode_data);
    // An unknown key name gives data_mode_none and replaces the starting value.
    EXPECT_EQ(read("data_mode_digital"), Configuration::data_mode_none);
    EXPECT_EQ(enum_to_qstring(Configuration::data_mode_USB), "data_mode_USB");
}

} // namespace
