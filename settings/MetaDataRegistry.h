#pragma once

// Makes the settings value types known to the metatype system, so that they can
// be stored in the settings file, carried by queued signals and edited in item
// views. Called once at start-up, right after Radio::register_types() and before
// any settings are read.
void register_types();
