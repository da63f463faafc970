/*
 * Defines both engine categories; each shows warnings and above by default.
 */
#include "engine/EngineLogging.h"

Q_LOGGING_CATEGORY(mainwindow_velox, "mainwindow.velox", QtWarningMsg)
Q_LOGGING_CATEGORY(decoder_velox, "decoder.velox", QtWarningMsg)
