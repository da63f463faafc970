/*
 * Keeps references to the shared services it is given and builds the station's run state from the
 * settings.
 */
#include "engine/ApplicationContext.h"

#include "engine/StationState.h"

#include <utility>

// station_ is declared last, so it is built last, from the same configuration the context holds.
ApplicationContext::ApplicationContext(Configuration& configuration,
                                       DriftingDateTimeSingleton& clock, AudioBackend& audio,
                                       DialogPresenter& dialogs, VELOX::Decoder& decoder,
                                       NetworkEndpoints endpoints)
    : configuration_{configuration}, clock_{clock}, audio_{audio}, dialogs_{dialogs},
      decoder_{decoder}, endpoints_{std::move(endpoints)}, station_{std::make_unique<StationState>(
                                                               configuration)}
{
}

// Defined here, where StationState is complete, so the unique_ptr can delete it.
ApplicationContext::~ApplicationContext() = default;
