#pragma once

#include <QLoggingCategory>

// The logging categories the engine's controllers share with the window whose
// work they do: "mainwindow.velox", the main window's own lines, and
// "decoder.velox", decode scheduling and the handling of decode results.
Q_DECLARE_LOGGING_CATEGORY(mainwindow_velox)
Q_DECLARE_LOGGING_CATEGORY(decoder_velox)
