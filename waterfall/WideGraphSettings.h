/*
 * Declares the waterfall panel's stored settings as members of one settings group, each tied by
 * its initializer to a key and a default. NumericFlagSetting adds a truth value that goes to the
 * settings file as the integer 1 or 0 and is turned back into a bool when read. The members are
 * declared in the order the panel applies them.
 */
#pragma once

#include "waterfall/Palette.h"
#include "waterfall/WF.h"

#include "settings/StoredSetting.h"

#include <QByteArray>
#include <QString>

// A truth value that the settings file holds as the number 1 or 0.
class NumericFlagSetting final : public StoredSetting
{
public:
    // The current value starts at the default, so the setting has a value even before read() runs.
    NumericFlagSetting(SettingsGroup& group, QString key, bool default_value)
        : StoredSetting{group, std::move(key)}, m_default{default_value}, m_value{default_value}
    {
    }

    bool operator()() const { return m_value; }
    void set(bool value) { m_value = value; }

    void read(QSettings& settings) override
    {
        // When the key is absent, the default goes in as 0 or 1. read_flag turns the stored number
        // into a bool and is also given m_default.
        m_value = read_flag(stored_value(settings, int{m_default}), m_default);
    }
    // int{m_value} writes true as 1 and false as 0, never as the text "true".
    void write(QSettings& settings) const override { store(settings, int{m_value}); }

private:
    // Kept apart from m_value so every read() can fall back to it, whatever set() has done since.
    bool const m_default;
    bool m_value;
};

// The waterfall panel's settings, group "WideGraph", in the order the panel
// applies them.
class WideGraphSettings final : public SettingsGroup
{
public:
    // "WideGraph" is the group every key below is read and written under.
    WideGraphSettings() : SettingsGroup{QStringLiteral("WideGraph")} {}

    // An empty default means a missing key leaves the window where it is.
    Setting<QByteArray> geometry{*this, "geometry"}; // empty: keep the current geometry
    Setting<int> plotZero{*this, "PlotZero", 0};
    Setting<int> plotGain{*this, "PlotGain", 0};
    Setting<int> plot2dGain{*this, "Plot2dGain", 0};
    Setting<int> plot2dZero{*this, "Plot2dZero", 0};
    NumericFlagSetting flatten{*this, "Flatten", true};
    Setting<int> binsPerPixel{*this, "BinsPerPixel", 2};
    Setting<int> percent2D{*this, "Percent2D", 0};
    Setting<int> smoothYellow{*this, "SmoothYellow", 1};
    Setting<int> waterfallAvg{*this, "WaterfallAvg", 1};
    Setting<WF::Spectrum> spectrum{*this, "WaterfallSpectrum", WF::Spectrum::Current};
    Setting<int> startFreq{*this, "StartFreq", 500};
    Setting<int> centerOffset{*this, "CenterOffset", 1500};
    Setting<QString> waterfallPalette{*this, "WaterfallPalette", QStringLiteral("Default")};
    Setting<WF::Palette::Colours> userPalette{*this, "UserPalette"};
    Setting<bool> hideControls{*this, "HideControls", false};
    Setting<int> waterfallFPS{*this, "WaterfallFPS", 4};
    Setting<bool> displayDecodeAttempts{*this, "DisplayDecodeAttempts", false};
    Setting<bool> stopAutoSyncOnDecode{*this, "StopAutoSyncOnDecode", true};
    Setting<int> stopAutoSyncAfter{*this, "StopAutoSyncAfter", 1};
    Setting<QByteArray> splitState{*this, "SplitState"}; // empty: keep the splitter as it is
    // These two defaults match the 1500 Hz and 2000 Hz that Escape restores in the filter spin
    // boxes.
    Setting<int> filterCenter{*this, "FilterCenter", 1500};
    Setting<int> filterWidth{*this, "FilterWidth", 2000};
    Setting<int> filterOpacityPercent{*this, "FilterOpacityPercent", 50};
    Setting<bool> filterEnabled{*this, "FilterEnabled", true};
};
