/*
 * Checks how a stored audio device is found again among the devices present, whether a lookup is
 * needed at all, and how a device that cannot be found is labelled. LookupCase rows drive the
 * parameterised test: find_stored_audio_device gets the devices, the requested mode and the stored
 * id and description, and returns an index into devices or -1. Read together, the rows show the
 * order of the search. An exact id match wins. Otherwise an exact description match among devices
 * of the requested mode is taken, one with a non-empty id before one without, and the earliest
 * among equals.
 */
#include "settings/AudioDeviceMatch.h"

#include <gtest/gtest.h>

namespace {

// Brace-initialises AudioDeviceProperties as id, description, mode; `out` below builds the same
// for an output device.
AudioDeviceProperties in(char const* id, char const* description)
{
    return {id, description, QAudioDevice::Input};
}

AudioDeviceProperties out(char const* id, char const* description)
{
    return {id, description, QAudioDevice::Output};
}

struct LookupCase
{
    char const* what;
    QList<AudioDeviceProperties> devices;
    QString stored_id;
    QString stored_description;
    // Index into `devices` of the device that should be found, or -1 when none should be.
    int expected;
};

class StoredAudioDevice : public testing::TestWithParam<LookupCase>
{
};

TEST_P(StoredAudioDevice, IsFoundByIdThenByDescription)
{
    auto const& c = GetParam();
    EXPECT_EQ(
        find_stored_audio_device(c.devices, QAudioDevice::Input, c.stored_id, c.stored_description),
        c.expected)
        << c.what;
}

// In "id present", b.2 sits at index 1 and wins, though index 0 matches the stored description
// "Mic": the id is tried before the description.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredAudioDevice,
    testing::Values(
        LookupCase{"id present", {in("a.1", "Mic"), in("b.2", "USB")}, "b.2", "Mic", 1},
        LookupCase{"id compared exactly", {in("B.2", "USB")}, "b.2", "", -1},
        LookupCase{
            "id gone, description present", {in("a.1", "Mic"), in("c.3", "USB")}, "b.2", "USB", 1},
        LookupCase{"id gone, description gone", {in("a.1", "Mic")}, "b.2", "USB", -1},
        LookupCase{"description compared exactly", {in("a.1", "usb")}, "", "USB", -1},
        LookupCase{
            "one with an id before one without", {in("", "USB"), in("x", "USB")}, "", "USB", 1},
        LookupCase{"requested mode first", {out("x", "USB"), in("", "USB")}, "", "USB", 1},
        LookupCase{"earliest among equals", {in("x", "USB"), in("y", "USB")}, "", "USB", 0},
        LookupCase{"nothing stored", {in("x", "USB")}, "", "", -1},
        LookupCase{"no devices", {}, "x", "USB", -1}));

// A lookup is needed when nothing is chosen, even with no stored id, or when a stored id is given
// and differs from the chosen one; an empty stored id never forces one.
TEST(AudioDeviceLookup, IsNeededOnlyWhenTheChosenDeviceIsMissingOrHasAnotherId)
{
    AudioDeviceProperties const none{};
    auto const chosen = in("a.1", "Mic");
    EXPECT_TRUE(audio_device_needs_lookup(none, ""));
    EXPECT_TRUE(audio_device_needs_lookup(none, "a.1"));
    EXPECT_FALSE(audio_device_needs_lookup(chosen, "a.1"));
    EXPECT_FALSE(audio_device_needs_lookup(chosen, ""));
    EXPECT_TRUE(audio_device_needs_lookup(chosen, "b.2"));
}

TEST(AudioDeviceMatch, AMissingDeviceIsShownByItsDescriptionAsNotFound)
{
    EXPECT_EQ(audio_device_not_found_label("USB Audio"), "USB Audio (Not found)");

    // With no devices at all, the result is a null device labelled from the stored description,
    // and id_changed stays false because no other device took its place.
    auto const missing = match_audio_device({}, QAudioDevice::Output, "gone", "USB Audio");
    EXPECT_TRUE(missing.device.isNull());
    EXPECT_EQ(missing.label, "USB Audio (Not found)");
    EXPECT_FALSE(missing.id_changed);

    // Without a description there is nothing to show.
    EXPECT_TRUE(match_audio_device({}, QAudioDevice::Output, "gone", "").label.isEmpty());
    EXPECT_TRUE(match_audio_device({}, QAudioDevice::Output, "", "").label.isEmpty());
}

} // namespace
