#pragma once

#include "base/Radio.h"
#include "settings/MetaDataRegistry.h"

// The value types a Configuration stores, registered once per test program, as the
// program's start-up does before it builds its first window.
inline void register_settings_types_once()
{
    static bool const registered = [] {
        Radio::register_types();
        register_types();
        return true;
    }();
    (void)registered;
}
