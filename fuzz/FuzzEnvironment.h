#pragma once

// What the fuzz targets share: a headless Qt application that works in Qt's test
// locations under a private HOME, and a private directory for the files a
// target writes its input to.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Makes the application object once per process (offscreen platform, test-mode
// standard paths, temporary HOME and XDG directories); later calls do nothing.
void start_qt_application();

// A directory of the process's own, removed when the process ends.
QString scratch_directory();

// Replaces the file's content by the input; false when it cannot be written.
bool write_file(QString const& path, std::uint8_t const* data, std::size_t size);

} // namespace fuzz
