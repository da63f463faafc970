// The Hamlib back end against the real library: the model registry, the
// configuration a handle is given (read back from the unopened handle), the
// options file, and the mode and resolution tables.

#include "rig/EmulateSplitTransceiver.h"
#include "rig/TransceiverFactory.h"
#include "rig/hamlib/FrequencyResolution.h"
#include "rig/hamlib/HamlibModes.h"
#include "rig/hamlib/HamlibTransceiver.h"

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <hamlib/rig.h>

#include <functional>
#include <map>
#include <vector>

namespace {

constexpr int dummy_model = 1;
constexpr int net_rigctl_model = 2;
constexpr int serial_model = 1035; // Yaesu FT-991

using Params = TransceiverFactory::ParameterPack;
using Tokens = std::map<QByteArray, QByteArray>;

// The options file, in the configuration location, for as long as it lives.
class HamlibOptionsFile
{
public:
    explicit HamlibOptionsFile(QByteArray const& contents)
    {
        auto const dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir{}.mkpath(dir);
        path_ = dir + "/hamlib_settings.json";
        QFile file{path_};
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    ~HamlibOptionsFile() { QFile::remove(path_); }

private:
    QString path_;
};

// Constructing from constData stops at the first zero byte, so the padded buffer get_conf returns
// is cut to its text; a buffer of zero bytes only becomes empty.
QByteArray value(QByteArray const& conf)
{
    return QByteArray{conf.constData()};
}

// Reads back only the items a case names, so each comparison ignores every other configuration
// item.
Tokens read_back(HamlibTransceiver& rig, Tokens const& expected)
{
    Tokens actual;
    for (auto const& [item, ignored] : expected)
        actual[item] = value(rig.get_conf(item.constData()));
    return actual;
}

// Returns the exception text if constructing the rig throws, or an empty string when it builds;
// the rig is destroyed at the end of the try block.
QString construction_error(int model, Params const& params = {})
{
    try {
        HamlibTransceiver rig{model, params};
    } catch (TransceiverBase::error const& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Adds one per model and returns 1 so the walk goes on through every registered model.
int count_models(rig_model_t, rig_ptr_t data)
{
    ++*static_cast<int*>(data);
    return 1;
}

int hamlib_model_count()
{
    int count = 0;
    rig_list_foreach_model(count_models, &count);
    return count;
}

class HamlibSetupTest : public ::testing::Test
{
protected:
    TransceiverFactory factory_; // loads Hamlib's models and routes its messages
};

} // namespace

// The registry is keyed by the name the factory builds from manufacturer and model, e.g. "None"
// for model 1.
TEST_F(HamlibSetupTest, RegistryListsHamlibModelsByManufacturerAndModel)
{
    auto const& rigs = factory_.supported_transceivers();
    ASSERT_TRUE(rigs.contains("None"));
    EXPECT_EQ(rigs["None"].model_number, dummy_model);
    EXPECT_FALSE(factory_.has_CAT_PTT("None"));

    ASSERT_TRUE(rigs.contains("Hamlib NET rigctl"));
    auto const net = rigs["Hamlib NET rigctl"];
    EXPECT_EQ(net.model_number, net_rigctl_model);
    EXPECT_EQ(net.port_type, TransceiverFactory::Capabilities::network);
    EXPECT_TRUE(net.has_CAT_PTT);
    EXPECT_TRUE(net.has_CAT_PTT_mic_data);

    ASSERT_TRUE(rigs.contains("Yaesu FT-991"));
    EXPECT_EQ(rigs["Yaesu FT-991"].model_number, serial_model);
    EXPECT_EQ(factory_.CAT_port_type("Yaesu FT-991"), TransceiverFactory::Capabilities::serial);
    EXPECT_TRUE(factory_.has_CAT_PTT("Yaesu FT-991"));
    EXPECT_FALSE(factory_.has_CAT_PTT_mic_data("Yaesu FT-991"));

    // Checked for each listed rig, so a single entry with indirect serial PTT or asynchronous CAT
    // fails the test.
    for (auto const& rig : rigs) {
        EXPECT_NE(rig.model_number, 6) << "the second dummy model is never listed";
        EXPECT_FALSE(rig.has_CAT_indirect_serial_PTT);
        EXPECT_FALSE(rig.asynchronous);
    }
    // A count above 200 shows Hamlib's whole table is listed.
    EXPECT_GT(rigs.size(), 200);
}

TEST_F(HamlibSetupTest, AnUnregisteredNameHasNoCapabilities)
{
    // An unregistered name gives none and false for every query, with no exception.
    EXPECT_EQ(factory_.CAT_port_type("No Such Rig"), TransceiverFactory::Capabilities::none);
    EXPECT_FALSE(factory_.has_CAT_PTT("No Such Rig"));
    EXPECT_FALSE(factory_.has_CAT_PTT_mic_data("No Such Rig"));
    EXPECT_FALSE(factory_.has_asynchronous_CAT("No Such Rig"));
}

TEST(HamlibRegistry, NamesAreTrimmedAndTheLaterOfTwoEqualNamesStands)
{
    TransceiverFactory loader; // loading Hamlib's backends resets its model table
    // Two models of our own that Hamlib lists under one name.
    constexpr rig_model_t first = 990001, second = 990002;
    // The two caps share a name only after trimming, and differ in port type, so the listed entry
    // shows which model kept the name.
    rig_caps padded{};
    padded.rig_model = first;
    padded.mfg_name = "  Skyloom ";
    padded.model_name = " Test Rig  ";
    padded.port_type = RIG_PORT_SERIAL;
    padded.ptt_type = RIG_PTT_RIG_MICDATA;
    auto twin = padded;
    twin.rig_model = second;
    twin.mfg_name = "Skyloom";
    twin.model_name = "Test Rig";
    twin.port_type = RIG_PORT_USB;
    rig_register(&padded);
    rig_register(&twin);

    // Records the order in which Hamlib walks the two models; the expectations below take the last
    // one walked as the one that stands.
    std::vector<rig_model_t> order;
    rig_list_foreach_model(
        [](rig_model_t model, rig_ptr_t data) {
            if (model == first || model == second)
                static_cast<std::vector<rig_model_t>*>(data)->push_back(model);
            return 1;
        },
        &order);
    ASSERT_EQ(order.size(), 2u);

    {
        TransceiverFactory factory;
        auto const& rigs = factory.supported_transceivers();
        ASSERT_TRUE(rigs.contains("Skyloom Test Rig"));
        auto const rig = rigs["Skyloom Test Rig"];
        // For a walk of 990001 then 990002, the entry must be 990002 with a USB port; in the
        // reverse order, 990001 with a serial port.
        EXPECT_EQ(rig.model_number, static_cast<int>(order.back()));
        EXPECT_EQ(rig.port_type, order.back() == first ? TransceiverFactory::Capabilities::serial
                                                       : TransceiverFactory::Capabilities::usb);
        // Both caps use RIG_PTT_RIG_MICDATA, so this holds whichever model stands.
        EXPECT_TRUE(rig.has_CAT_PTT_mic_data);
    }
    rig_unregister(first);
    rig_unregister(second);
}

// Hamlib's model table is process-wide: one settings store going away (a
// restart with two alive) must not take it from the other.
TEST(HamlibRegistry, AFactoryThatGoesLeavesTheModelsToTheOthers)
{
    auto survivor = std::make_unique<TransceiverFactory>();
    auto const listed = hamlib_model_count();
    auto const rigs = survivor->supported_transceivers().size();
    // A second factory is created and destroyed at once; the model count and the NET rigctl caps
    // must survive it.
    std::make_unique<TransceiverFactory>().reset();
    EXPECT_EQ(hamlib_model_count(), listed);
    EXPECT_EQ(rig_get_caps_int(net_rigctl_model, RIG_CAPS_PORT_TYPE), RIG_PORT_NETWORK);

    Params none;
    none.rig_name = "None";
    EXPECT_NE(survivor->create(none, nullptr), nullptr);

    survivor.reset();
    // Destroying the last factory empties the table, and a new one restores the same count and the
    // same list size.
    EXPECT_EQ(hamlib_model_count(), 0) << "the last factory unloads the models";
    TransceiverFactory again;
    EXPECT_EQ(hamlib_model_count(), listed);
    EXPECT_EQ(again.supported_transceivers().size(), rigs);
}

TEST_F(HamlibSetupTest, CreateWrapsForEmulatedSplitAndMovesEveryPartToTheThread)
{
    QThread thread;
    Params params;
    params.rig_name = "None";
    for (auto const split :
         {TransceiverFactory::split_mode_none, TransceiverFactory::split_mode_rig}) {
        params.split_mode = split;
        // With no split or rig split, create returns the bare HamlibTransceiver on the given
        // thread.
        auto const rig = factory_.create(params, &thread);
        EXPECT_NE(qobject_cast<HamlibTransceiver*>(rig.get()), nullptr);
        EXPECT_EQ(rig->thread(), &thread);
    }

    params.split_mode = TransceiverFactory::split_mode_emulate;
    // Emulated split returns a wrapper, and both it and the rig it wraps must live on the given
    // thread.
    auto const rig = factory_.create(params, &thread);
    auto const* const split = qobject_cast<EmulateSplitTransceiver*>(rig.get());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->thread(), &thread);
    EXPECT_NE(qobject_cast<HamlibTransceiver const*>(split->wrapped()), nullptr);
    EXPECT_EQ(split->wrapped()->thread(), &thread);

    // With no thread given, the rig stays on the thread that created it.
    auto const here = factory_.create(params, nullptr);
    EXPECT_EQ(here->thread(), QThread::currentThread());
}

// Hamlib ends the whole process when asked for model 0.
TEST_F(HamlibSetupTest, AnUnknownStoredRigNameFailsToBuildInsteadOfEndingTheProgram)
{
    Params params;
    params.rig_name = "Rig From A Newer Hamlib";
    EXPECT_THROW(factory_.create(params, nullptr), TransceiverBase::error);
    // Model 0 and model 6, the unlisted one, fail construction with these texts.
    EXPECT_EQ(construction_error(0), "Hamlib initialisation error");
    EXPECT_EQ(construction_error(6), "Unsupported CAT type");
}

TEST_F(HamlibSetupTest, RigParametersBecomeConfigurationItems)
{
    // Each case holds a label, a model, a setter applied to default Params, and the items expected
    // on the unopened handle.
    struct Case
    {
        char const* what;
        int model;
        std::function<void(Params&)> choose;
        Tokens expected;
    };
    Case const cases[] = {
        {"serial port settings",
         serial_model,
         [](Params& p) {
             p.serial_port = "/dev/ttyUSB7";
             p.baud = 9600;
             p.data_bits = TransceiverFactory::seven_data_bits;
             p.stop_bits = TransceiverFactory::one_stop_bit;
             p.handshake = TransceiverFactory::handshake_XonXoff;
             p.force_dtr = true;
             p.dtr_high = true;
             // Forced without rts_high, so the item reads OFF, while DTR forced high reads ON.
             p.force_rts = true;
             p.ptt_type = TransceiverFactory::PTT_method_CAT;
         },
         {{"rig_pathname", "/dev/ttyUSB7"},
          {"serial_speed", "9600"},
          {"data_bits", "7"},
          {"stop_bits", "1"},
          {"serial_handshake", "XONXOFF"},
          {"dtr_state", "ON"},
          {"rts_state", "OFF"},
          {"ptt_type", "RIG"},
          {"ptt_pathname", ""}}},
        {"defaults leave the model's own",
         serial_model,
         [](Params& p) {
             // Only the baud rate is set, so the path, data bits, stop bits and handshake read as
             // the model's own defaults.
             p.baud = 4800;
             p.ptt_type = TransceiverFactory::PTT_method_CAT;
         },
         {{"rig_pathname", "/dev/ttyS0"},
          {"serial_speed", "4800"},
          {"data_bits", "8"},
          {"stop_bits", "2"},
          {"serial_handshake", "Hardware"},
          {"dtr_state", "Unset"},
          {"rts_state", "Unset"}}},
        {"RTS belongs to hardware handshake",
         serial_model,
         [](Params& p) {
             p.handshake = TransceiverFactory::handshake_hardware;
             p.force_rts = true;
             // With hardware handshake, RTS is left Unset even though forced high.
             p.rts_high = true;
         },
         {{"serial_handshake", "Hardware"}, {"rts_state", "Unset"}}},
        {"RTS keying on the CAT port",
         serial_model,
         [](Params& p) {
             p.serial_port = "/dev/ttyUSB0";
             p.ptt_type = TransceiverFactory::PTT_method_RTS;
             // The PTT port equals the CAT port, so no separate PTT path is configured.
             p.ptt_port = "/dev/ttyUSB0";
         },
         {{"ptt_type", "RTS"}, {"ptt_pathname", ""}}},
        {"DTR keying on a port of its own",
         serial_model,
         [](Params& p) {
             p.serial_port = "/dev/ttyUSB0";
             p.ptt_type = TransceiverFactory::PTT_method_DTR;
             p.ptt_port = "/dev/ttyS3";
         },
         {{"ptt_type", "DTR"}, {"ptt_pathname", "/dev/ttyS3"}}},
        {"PTT port None",
         serial_model,
         [](Params& p) {
             p.ptt_type = TransceiverFactory::PTT_method_DTR;
             // The port name None configures no PTT path.
             p.ptt_port = "None";
         },
         {{"ptt_type", "DTR"}, {"ptt_pathname", ""}}},
        {"VOX",
         serial_model,
         [](Params& p) { p.ptt_type = TransceiverFactory::PTT_method_VOX; },
         {{"ptt_type", "None"}}},
        {"network server",
         net_rigctl_model,
         [](Params& p) { p.network_port = "127.0.0.1:4599"; },
         {{"rig_pathname", "127.0.0.1:4599"}}},
        {"no network server",
         net_rigctl_model,
         [](Params&) {},
         {{"rig_pathname", "127.0.0.1:4532"}}},
        {"the rig None keys any PTT port",
         dummy_model,
         [](Params& p) {
             p.serial_port = "/dev/ttyS1";
             p.ptt_type = TransceiverFactory::PTT_method_RTS;
             p.ptt_port = "/dev/ttyS1";
         },
         {{"ptt_type", "RTS"}, {"ptt_pathname", "/dev/ttyS1"}, {"rig_pathname", ""}}},
    };
    // Each case builds a fresh, unopened rig, and SCOPED_TRACE labels any failure with the case's
    // name.
    for (auto const& [what, model, choose, expected] : cases) {
        SCOPED_TRACE(what);
        Params params;
        choose(params);
        HamlibTransceiver rig{model, params};
        EXPECT_EQ(read_back(rig, expected), expected);
    }
}

TEST_F(HamlibSetupTest, PttOnlyObjectsKeyTheLineTheyAreGiven)
{
    struct Case
    {
        TransceiverFactory::PTTMethod method;
        QString port;
        Tokens expected;
    };
    // A PTT-only object names its port only for DTR or RTS with a port given; VOX gives ptt_type
    // None even with a port, and so does CAT.
    for (auto const& [method, port, expected] : {
             Case{TransceiverFactory::PTT_method_DTR,
                  "/dev/ttyS5",
                  {{"ptt_type", "DTR"}, {"ptt_pathname", "/dev/ttyS5"}}},
             Case{TransceiverFactory::PTT_method_RTS,
                  "",
                  {{"ptt_type", "RTS"}, {"ptt_pathname", ""}}},
             Case{TransceiverFactory::PTT_method_VOX,
                  "/dev/ttyS5",
                  {{"ptt_type", "None"}, {"ptt_pathname", ""}}},
             Case{TransceiverFactory::PTT_method_CAT, "", {{"ptt_type", "None"}}},
         }) {
        SCOPED_TRACE(enum_to_qstring(method).toStdString());
        HamlibTransceiver rig{method, port};
        EXPECT_EQ(read_back(rig, expected), expected);
    }
}

TEST_F(HamlibSetupTest, AnItemTheModelLacksReadsAsZeroBytes)
{
    HamlibTransceiver rig{dummy_model, Params{}};
    // An item the model lacks reads as 128 zero bytes, which value would turn into an empty
    // string.
    EXPECT_EQ(rig.get_conf("no_such_item"), QByteArray(128, '\0'));
}

TEST_F(HamlibSetupTest, TheOptionsFileSetsItemsAndTheRigParametersWin)
{
    // The file sets serial_speed 4800 and timeout 1500 and names an unknown item, which does not
    // fail construction.
    HamlibOptionsFile const file{
        R"({"config": {"serial_speed": 4800, "timeout": 1500, "no_such_item": true}})"};
    Params params;
    params.baud = 9600;
    HamlibTransceiver serial{serial_model, params};
    // The baud of 9600 from the rig parameters overrides the file's 4800, while the file's timeout
    // still applies.
    EXPECT_EQ(value(serial.get_conf("serial_speed")), "9600");
    EXPECT_EQ(value(serial.get_conf("timeout")), "1500");

    HamlibTransceiver network{net_rigctl_model, params};
    EXPECT_EQ(value(network.get_conf("timeout")), "1500");

    HamlibTransceiver none{dummy_model, params};
    EXPECT_EQ(value(none.get_conf("timeout")), "0") << "the rig None reads no options file";
}

TEST_F(HamlibSetupTest, OptionsFilesThatChangeNothing)
{
    // The model's default timeout, read before this test writes any options file.
    auto const model_default =
        value(HamlibTransceiver{net_rigctl_model, Params{}}.get_conf("timeout"));
    // An empty config object and a file with no config key leave the timeout at that default.
    for (auto const* contents : {R"({"config": {}})", R"({"other": 1})"}) {
        SCOPED_TRACE(contents);
        HamlibOptionsFile const file{contents};
        HamlibTransceiver rig{net_rigctl_model, Params{}};
        EXPECT_EQ(value(rig.get_conf("timeout")), model_default);
    }
}

TEST_F(HamlibSetupTest, ABadOptionsFileFailsConstruction)
{
    struct Case
    {
        QByteArray contents;
        QString error;
    };
    // Each bad file fails the serial model with the given text, while the dummy model, which reads
    // no file, still builds.
    for (auto const& [contents, error] : {
             Case{"[1, 2]", "Hamlib settings file error: top level must be a JSON object"},
             Case{R"({"config": 5})", "Hamlib settings file error: config must be a JSON object"},
             Case{R"({"config": {"serial_handshake": "Bogus"}})",
                  "Hamlib error: Invalid parameter while setting a configuration item"},
         }) {
        SCOPED_TRACE(contents.toStdString());
        HamlibOptionsFile const file{contents};
        EXPECT_EQ(construction_error(serial_model), error);
        EXPECT_EQ(construction_error(dummy_model), "") << "the rig None reads no options file";
    }

    // The parser's own words come first.
    HamlibOptionsFile const file{R"({"config": {"timeout": 1)"};
    auto const error = construction_error(serial_model);
    EXPECT_TRUE(error.startsWith("Hamlib settings file error: ")) << error.toStdString();
    // The text of the truncated file is 24 characters long, so the parser reports the error at the
    // end of the input, offset 24.
    EXPECT_TRUE(error.endsWith(" at character offset 24")) << error.toStdString();
}

TEST(HamlibModes, EveryHamlibModeReadsAsItsProgramMode)
{
    // Several Hamlib modes fold onto one program mode; none, a combination of two bits, and modes
    // with no counterpart all read as UNK.
    std::map<std::uint64_t, Transceiver::MODE> const read{
        {RIG_MODE_AM, Transceiver::AM},        {RIG_MODE_AMS, Transceiver::AM},
        {RIG_MODE_SAM, Transceiver::AM},       {RIG_MODE_DSB, Transceiver::AM},
        {RIG_MODE_CW, Transceiver::CW},        {RIG_MODE_USB, Transceiver::USB},
        {RIG_MODE_ECSSUSB, Transceiver::USB},  {RIG_MODE_FAX, Transceiver::USB},
        {RIG_MODE_SAH, Transceiver::USB},      {RIG_MODE_LSB, Transceiver::LSB},
        {RIG_MODE_ECSSLSB, Transceiver::LSB},  {RIG_MODE_SAL, Transceiver::LSB},
        {RIG_MODE_RTTY, Transceiver::FSK},     {RIG_MODE_FM, Transceiver::FM},
        {RIG_MODE_WFM, Transceiver::FM},       {RIG_MODE_CWR, Transceiver::CW_R},
        {RIG_MODE_RTTYR, Transceiver::FSK_R},  {RIG_MODE_PKTLSB, Transceiver::DIG_L},
        {RIG_MODE_PKTUSB, Transceiver::DIG_U}, {RIG_MODE_PKTFM, Transceiver::DIG_FM},
        {RIG_MODE_NONE, Transceiver::UNK},     {RIG_MODE_USB | RIG_MODE_LSB, Transceiver::UNK},
        {RIG_MODE_PSK, Transceiver::UNK},      {RIG_MODE_C4FM, Transceiver::UNK},
    };
    for (auto const& [hamlib, mode] : read)
        EXPECT_EQ(map_mode(hamlib), mode) << rig_strrmode(hamlib);
}

TEST(HamlibModes, EveryProgramModeIsSentAsOneHamlibMode)
{
    // UNK and a value outside the enum, 42 here, are both sent as USB.
    std::map<Transceiver::MODE, std::uint64_t> const sent{
        {Transceiver::UNK, RIG_MODE_USB},
        {Transceiver::CW, RIG_MODE_CW},
        {Transceiver::CW_R, RIG_MODE_CWR},
        {Transceiver::USB, RIG_MODE_USB},
        {Transceiver::LSB, RIG_MODE_LSB},
        {Transceiver::FSK, RIG_MODE_RTTY},
        {Transceiver::FSK_R, RIG_MODE_RTTYR},
        {Transceiver::DIG_U, RIG_MODE_PKTUSB},
        {Transceiver::DIG_L, RIG_MODE_PKTLSB},
        {Transceiver::AM, RIG_MODE_AM},
        {Transceiver::FM, RIG_MODE_FM},
        {Transceiver::DIG_FM, RIG_MODE_PKTFM},
        {static_cast<Transceiver::MODE>(42), RIG_MODE_USB},
    };
    for (auto const& [mode, hamlib] : sent) {
        EXPECT_EQ(map_mode(mode), hamlib) << mode;
        // The round trip is checked only for real modes, since UNK and 42 both go out as USB,
        // which reads back as USB.
        if (mode != Transceiver::UNK && mode <= Transceiver::DIG_FM) {
            EXPECT_EQ(map_mode(map_mode(mode)), mode);
        }
    }
}

TEST(FrequencyResolution, TheReadingAfterAProbeGivesTheStep)
{
    // The first reading decides the code in most cases: -5 gives -1, -55 gives -3 and 45 gives 3,
    // while -45 and 15 give 0.
    std::map<long long, int> const first_probe{{0, 0},  {-5, -1}, {-15, -2}, {-55, -3},
                                               {45, 3}, {1, 0},   {-45, 0},  {15, 0}};
    for (auto const& [offset, code] : first_probe)
        EXPECT_EQ(frequency_resolution::after_first_probe(offset), code) << offset;
    // An offset of 5 leaves the step undecided, and the second probe then gives 2 when true and 1
    // when false.
    EXPECT_EQ(frequency_resolution::after_first_probe(5), std::nullopt);
    EXPECT_EQ(frequency_resolution::after_second_probe(true), 2);
    EXPECT_EQ(frequency_resolution::after_second_probe(false), 1);
}
