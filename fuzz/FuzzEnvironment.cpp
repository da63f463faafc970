/*
 * Sets up what every fuzz target shares. A temporary directory, made once on first use, serves as
 * HOME and as the base of the XDG directories, so the application's settings and data land inside
 * it. start_qt_application must run before anything that needs a QApplication. scratch_directory
 * hands out a subdirectory of the same home, and write_file fills a file there with an input's
 * bytes. Both start_qt_application and scratch_directory abort the process when the temporary
 * directory could not be made.
 */
#include "fuzz/FuzzEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdlib>

namespace fuzz {
namespace {

// A function-local static: it is made on the first call, shared by every caller, and removed by
// its destructor at process exit.
QTemporaryDir& home()
{
    static QTemporaryDir directory;
    return directory;
}

} // namespace

void start_qt_application()
{
    // Returning early keeps a second call from building a second application object.
    if (QCoreApplication::instance())
        return;
    if (!home().isValid())
        std::abort();
    auto const path = home().path();
    qputenv("HOME", path.toUtf8());
    qputenv("XDG_CONFIG_HOME", (path + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (path + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (path + "/cache").toUtf8());
    QDir{}.mkpath(path + "/runtime");
    // The XDG base-directory rules expect a runtime directory that only its owner can use.
    QFile::setPermissions(path + "/runtime",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (path + "/runtime").toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);

    // libFuzzer's own arguments are no business of Qt's. The application lives
    // as long as the process: targets run until libFuzzer ends it.
    static int argc = 1;
    // These are static because QApplication keeps argc and argv and needs them valid for its whole
    // life.
    static char name[] = "skyloom-fuzz";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QApplication::setApplicationName("skyloom");
}

QString scratch_directory()
{
    if (!home().isValid())
        std::abort();
    // The lambda runs only once, so mkpath happens on the first call and later calls return the
    // stored path.
    static QString const directory = [] {
        QString const path = home().path() + "/scratch";
        QDir{}.mkpath(path);
        return path;
    }();
    return directory;
}

bool write_file(QString const& path, std::uint8_t const* data, std::size_t size)
{
    QFile file{path};
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as failure, just like a failed open.
    return file.write(reinterpret_cast<char const*>(data), qint64(size)) == qint64(size);
}

} // namespace fuzz
