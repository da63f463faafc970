#pragma once

#include <QLoggingCategory>

// The message codec's one logging category, "varicode.velox": frame building
// logs there whichever thread runs it.
Q_DECLARE_LOGGING_CATEGORY(varicode_velox)
