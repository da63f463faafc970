/*
 * Tests the helpers behind the audio device choosers: labels that tell apart devices sharing a
 * description, which channel choices a device allows, and how a device combo box shows a stored
 * device that is missing or keeps a pick the user made. Most tests build candidate lists and combo
 * boxes by hand. The last one uses the real sinks of a private PulseAudio server and is skipped
 * when that server is not running.
 */
#include "settings_dialog/AudioDeviceList.h"

#include "tests/support/PrivatePulseServer.h"
#include "tests/support/QtPrinters.h"

#include <QComboBox>
#include <QMediaDevices>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using F = QAudioFormat;
// A format list that gets a candidate listed; the cases show that Int32 alone is listed too, while
// UInt8 alone or no formats are skipped.
QList<F::SampleFormat> const good{F::Int16, F::Float};

// The number before each label is the device's index in the candidate list, not in the output, as
// the skipped-device case shows with "1:".
QStringList labels(QList<AudioDeviceCandidate> const& devices)
{
    QStringList labels;
    for (auto const& entry : audio_device_entries(devices))
        labels << QString::number(entry.device) + ":" + entry.label;
    return labels;
}

TEST(AudioDeviceList, LabelsTellSharedDescriptionsApartByShortId)
{
    // The short id is the text after the last dot, the whole id when there is no dot, and empty
    // when the id ends with a dot.
    EXPECT_EQ(audio_device_short_id("alsa.usb.A1"), "A1");
    EXPECT_EQ(audio_device_short_id("plain"), "plain");
    EXPECT_EQ(audio_device_short_id("ends."), "");
    EXPECT_EQ(audio_device_short_id(""), "");

    // Only a description that occurs more than once gets the short id appended; "Speakers" is
    // unique and stays bare.
    EXPECT_EQ(labels({{"p.A1", "USB Audio", good},
                      {"p.B2", "USB Audio", {F::Int32}},
                      {"p.C3", "Speakers", good}}),
              (QStringList{"0:USB Audio (A1)", "1:USB Audio (B2)", "2:Speakers"}));
    // A device skipped for its formats still counts as sharing the description.
    EXPECT_EQ(labels({{"p.U8", "USB Audio", {F::UInt8}}, {"p.B2", "USB Audio", good}}),
              (QStringList{"1:USB Audio (B2)"}));
    // An id without a dot is shown whole; an empty short id leaves the description alone.
    EXPECT_EQ(labels({{"hw0", "Card", good}, {"x.", "Card", good}, {"n.1", "None", {}}}),
              (QStringList{"0:Card (hw0)", "1:Card"}));
}

TEST(AudioDeviceList, ChannelsSuitTheDevice)
{
    struct Case
    {
        int count;
        F::ChannelConfig config;
        bool mono;
    } const cases[] = {{1, F::ChannelConfigStereo, true},
                       {2, F::ChannelConfigMono, false},
                       {0, F::ChannelConfigUnknown, true},
                       {0, F::ChannelConfigMono, true},
                       {-1, F::ChannelConfigStereo, false}};
    // A count of 1 is mono and a count of 2 is not, whatever the config says; for 0 or a negative
    // count the config decides, and Unknown counts as mono.
    for (auto const& c : cases)
        EXPECT_EQ(audio_device_is_mono(c.count, c.config), c.mono) << c.count;

    using A = std::array<bool, 4>;
    // The flags cover Mono, Left, Right and Both in that order: a mono device allows only Mono,
    // and otherwise Left and Right are enabled, with Both only when the second argument is true.
    EXPECT_EQ(audio_channels_enabled(true, true), (A{true, false, false, false}));
    EXPECT_EQ(audio_channels_enabled(false, false), (A{false, true, true, false}));
    EXPECT_EQ(audio_channels_enabled(false, true), (A{false, true, true, true}));
}

QComboBox* channel_list(QWidget* parent)
{
    auto* const combo = new QComboBox{parent};
    // Items in the order that audio_channels_enabled reports and that AudioDevice values index.
    combo->addItems({"Mono", "Left", "Right", "Both"});
    return combo;
}

bool enabled(QComboBox* channels, int item)
{
    // A QComboBox filled with addItems keeps its entries in a QStandardItemModel, so the cast
    // finds each item.
    return qobject_cast<QStandardItemModel*>(channels->model())->item(item)->isEnabled();
}

TEST(AudioDeviceList, AMissingDeviceIsListedOnceHoweverOftenItIsLookedFor)
{
    QWidget page;
    QComboBox devices{&page};
    auto* const channels = channel_list(&page);
    // Right is selected before the device turns out to be missing, to check later that the
    // selection survives.
    channels->setCurrentIndex(2);

    // A stored id and description with no devices available; putting the result three times leaves
    // a single not-found entry.
    auto const missing = match_audio_device({}, QAudioDevice::Output, "gone", "USB Audio");
    put_audio_match(&devices, missing);
    put_audio_match(&devices, missing);
    put_audio_match(&devices, missing);
    ASSERT_EQ(devices.count(), 1);
    EXPECT_EQ(devices.currentText(), "USB Audio (Not found)");
    // The not-found entry holds no device, so the selection reads as null.
    EXPECT_TRUE(selected_audio_device(&devices).isNull());

    // Nothing stored: nothing to show.
    put_audio_match(&devices, match_audio_device({}, QAudioDevice::Output, "", ""));
    EXPECT_EQ(devices.count(), 1);

    // The not-found entry holds no device: a device of unknown channels counts as
    // mono, and the selected channel stays although it is disabled now.
    update_audio_channels(&devices, channels, 0, true);
    EXPECT_TRUE(enabled(channels, 0));
    EXPECT_FALSE(enabled(channels, 1));
    EXPECT_FALSE(enabled(channels, 3));
    EXPECT_EQ(channels->currentIndex(), 2);
}

TEST(AudioDeviceList, WithNoDeviceTheListIsEmptyAndNothingIsSelected)
{
    QWidget page;
    QComboBox devices{&page};
    auto* const channels = channel_list(&page);
    put_audio_match(&devices, match_audio_device({}, QAudioDevice::Input, "", "Mic"));

    // Whatever the earlier put left in the box, reloading with no devices empties it, and the
    // stored channel Right is selected all the same.
    reload_audio_chooser(&devices, channels, {}, QAudioDevice{}, AudioDevice::Right, false);
    EXPECT_EQ(devices.count(), 0);
    EXPECT_EQ(devices.currentIndex(), -1);
    EXPECT_TRUE(selected_audio_device(&devices).isNull());
    EXPECT_EQ(channels->currentIndex(), int(AudioDevice::Right));
}

// Real devices of a private sound server: two null sinks that share their
// description.
TEST(AudioDeviceList, ReopeningKeepsAPickNotYetAcceptedAndTellsSharedNamesApart)
{
    // The server gets a second sink, skyloom_alt, next to its default one.
    PrivatePulseServer server{{"skyloom_alt"}};
    if (!server.running())
        GTEST_SKIP() << "no private PulseAudio server: " << server.failure;
    auto const outputs = QMediaDevices::audioOutputs();
    auto const recorded = deviceNamed(outputs, PrivatePulseServer::sinkName);
    auto const other = deviceNamed(outputs, "skyloom_alt");
    ASSERT_TRUE(recorded && other) << "the private server's sinks are not listed by Qt Multimedia";

    QWidget page;
    QComboBox devices{&page};
    auto* const channels = channel_list(&page);
    load_audio_devices(&devices, outputs, *recorded);
    EXPECT_EQ(selected_audio_device(&devices).id(), recorded->id());
    ASSERT_EQ(recorded->description(), other->description());
    // The shared description is told apart by the recorded sink's short id, skyloom_out.
    EXPECT_EQ(devices.currentText(), recorded->description() + " (skyloom_out)");

    // The user picks the other sink and channel, then opens the list again.
    int const picked = devices.findText(QString::fromUtf8(other->id()), Qt::MatchContains);
    ASSERT_GE(picked, 0);
    devices.setCurrentIndex(picked);
    channels->setCurrentIndex(AudioDevice::Right);
    // The reload is given the stored device and Mono, yet the pick and channel chosen in the box
    // are kept.
    reload_audio_chooser(&devices, channels, QMediaDevices::audioOutputs(), *recorded,
                         AudioDevice::Mono, true);
    EXPECT_EQ(selected_audio_device(&devices).id(), other->id());
    EXPECT_EQ(channels->currentIndex(), int(AudioDevice::Right));
    // A two-channel sink: Left, Right and Both, not Mono.
    EXPECT_FALSE(enabled(channels, 0));
    EXPECT_TRUE(enabled(channels, 3));
}

} // namespace
