// The window loop and the program inside its application object: a
// configuration switch rebuilds the window, a close ends the program, a signal
// to end closes the window as File > Exit does, and a fatal error ends it with
// its box, the lock released.

#include "app/InstanceLock.h"
#include "app/Program.h"

#include "settings/MultiSettings.h"
#include "settings_dialog/ConfigurationsMenu.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLockFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

namespace {

// What the window does once the event loop runs.
using Action = std::function<void(QMainWindow&, MultiSettings&)>;

struct Windows
{
    std::vector<Action> actions; // one per window, in order
    int built = 0;
    QString version;
    bool multiple = false;
    QString directory;

    MainWindowFactory factory()
    {
        return
            [this](QString const& program_version, QDir const& temporary, bool multiple_instances,
                   MultiSettings& settings) -> std::unique_ptr<QWidget> {
                version = program_version;
                multiple = multiple_instances;
                directory = temporary.absolutePath();
                auto window = std::make_unique<QMainWindow>();
                new ConfigurationsMenu{settings, window.get(),
                                       window->menuBar()->addMenu("Configurations")};
                auto const action = actions.at(built++);
                QTimer::singleShot(0, window.get(),
                                   [w = window.get(), &settings, action] { action(*w, settings); });
                return window;
            };
    }
};

Action const closeWindow = [](QMainWindow& window, MultiSettings&) { window.close(); };

// Counts the close events a window gets: what File > Exit sends it.
class CloseEvents : public QObject
{
public:
    explicit CloseEvents(QWidget& window) { window.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            ++count;
        return false;
    }
};

struct Program : ::testing::Test
{
    QString const name = QCoreApplication::applicationName();
    QString const version = QCoreApplication::applicationVersion();
    QString const directory = QDir::currentPath();
    ScriptedPresenter user;

    Program() { QCoreApplication::setApplicationVersion("1.0.1"); }
    ~Program() override
    {
        QCoreApplication::setApplicationName(name);
        QCoreApplication::setApplicationVersion(version);
        QStandardPaths::setTestModeEnabled(true);
        QDir::setCurrent(directory);
        QFile::remove(settingsFile());
    }

    // A test instance with a rig name of its own: test runs beside this one share
    // the temporary location.
    static QString rig() { return QString{"loop %1"}.arg(QCoreApplication::applicationPid()); }
    static QStringList arguments() { return {"skyloom", "-r", rig(), "--test-mode"}; }
    // The application name the arguments make.
    static QString instance() { return "Skyloom - " + rig() + " - test"; }
    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + '/' + instance() +
               ".ini";
    }
};

} // namespace

TEST_F(Program, ConfigurationSwitchRebuildsTheWindowAndACloseEndsIt)
{
    QSettings{settingsFile(), QSettings::IniFormat}.setValue(
        "MultiSettings/Portable/Station/Callsign", "K1ABC");
    Windows windows;
    Action const switchToPortable = [](QMainWindow&, MultiSettings& settings) {
        settings.select_configuration("Portable");
    };
    windows.actions = {switchToPortable, closeWindow};
    EXPECT_EQ(run_application(arguments(), windows.factory()), 0);
    EXPECT_EQ(windows.built, 2);
    EXPECT_EQ(windows.version, instance() + " 1.0.1");
    EXPECT_TRUE(windows.multiple);
    EXPECT_TRUE(windows.directory.endsWith('/' + instance()));
    // The end removed the working directory and released the lock.
    EXPECT_FALSE(QDir{windows.directory}.exists());
    QLockFile lock{InstanceLock::path_for(instance())};
    EXPECT_TRUE(lock.tryLock());
    EXPECT_TRUE(user.shown().empty());
}

TEST_F(Program, SignalsToEndCloseTheWindowAsExitDoes)
{
    struct sigaction before
    {
    };
    ::sigaction(SIGTERM, nullptr, &before);
    for (int const signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal_number);
        std::unique_ptr<CloseEvents> closes;
        Windows windows;
        windows.actions = {[&](QMainWindow& window, MultiSettings&) {
            closes = std::make_unique<CloseEvents>(window);
            ::raise(signal_number);
        }};
        EXPECT_EQ(run_application(arguments(), windows.factory()), 0);
        EXPECT_EQ(windows.built, 1);
        ASSERT_TRUE(closes);
        EXPECT_EQ(closes->count, 1);
        QLockFile lock{InstanceLock::path_for(instance())};
        EXPECT_TRUE(lock.tryLock());
    }
    // The program's own handlers go with the window loop.
    struct sigaction after
    {
    };
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST_F(Program, ASignalToEndDismissesAnOpenDialogFirst)
{
    std::unique_ptr<CloseEvents> closes;
    int dialogResult = -1;
    Windows windows;
    windows.actions = {[&](QMainWindow& window, MultiSettings&) {
        closes = std::make_unique<CloseEvents>(window);
        QDialog dialog{&window};
        QTimer::singleShot(0, [] { ::raise(SIGTERM); });
        dialogResult = dialog.exec();
    }};
    EXPECT_EQ(run_application(arguments(), windows.factory()), 0);
    EXPECT_EQ(dialogResult, QDialog::Rejected);
    ASSERT_TRUE(closes);
    EXPECT_EQ(closes->count, 1);
}

TEST_F(Program, ASignalToEndDuringConstructionClosesTheNewWindow)
{
    std::unique_ptr<CloseEvents> closes;
    auto const raising = [&](QString const&, QDir const&, bool,
                             MultiSettings&) -> std::unique_ptr<QWidget> {
        auto window = std::make_unique<QMainWindow>();
        closes = std::make_unique<CloseEvents>(*window);
        ::raise(SIGTERM);
        // The signal waits for an event loop, as it does in a window whose
        // construction runs a dialog.
        QCoreApplication::processEvents();
        return window;
    };
    EXPECT_EQ(run_application(arguments(), raising), 0);
    ASSERT_TRUE(closes);
    EXPECT_EQ(closes->count, 1);
}

TEST_F(Program, EventLoopErrorEndsTheLoop)
{
    Windows windows;
    windows.actions = {Action{[](QMainWindow&, MultiSettings&) { QApplication::exit(3); }}};
    EXPECT_EQ(run_application(arguments(), windows.factory()), 3);
    EXPECT_EQ(windows.built, 1);
}

TEST_F(Program, FatalErrorIsShownAndReleasesTheLock)
{
    auto const failing = [](QString const&, QDir const&, bool,
                            MultiSettings&) -> std::unique_ptr<QWidget> {
        throw std::runtime_error{"Fatal initialization exception"};
    };
    EXPECT_EQ(run_application(arguments(), failing), -1);
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].text, "Fatal error");
    EXPECT_EQ(user.shown()[0].informative, "Fatal initialization exception");
    EXPECT_EQ(user.shown()[0].buttons, QMessageBox::Ok);
    EXPECT_EQ(user.shown()[0].icon, QMessageBox::Critical);
    QLockFile lock{InstanceLock::path_for(instance())};
    EXPECT_TRUE(lock.tryLock());
    // The working directory stays for inspection.
    auto const kept =
        QDir{QStandardPaths::writableLocation(QStandardPaths::TempLocation)}.filePath(instance());
    EXPECT_TRUE(QDir{kept}.exists());
    QDir{kept}.removeRecursively();
}

namespace {

// SIGTERM that reached no handler of the program: the process would have been
// killed with it.
volatile std::sig_atomic_t unhandledSigterm = 0;
extern "C" void recordUnhandledSigterm(int)
{
    unhandledSigterm = 1;
}

} // namespace

// The settings file cannot be written (a directory stands in its place), and
// the session ends while the "Fatal error" box says so: the box is dismissed
// and the program ends as after any end asked for, with 0.
TEST_F(Program, ASignalToEndWhileTheFatalBoxIsUpEndsCleanly)
{
    ASSERT_TRUE(QDir{}.mkpath(settingsFile()));
    struct sigaction recorder
    {
    };
    recorder.sa_handler = recordUnhandledSigterm;
    sigemptyset(&recorder.sa_mask);
    struct sigaction before
    {
    };
    ::sigaction(SIGTERM, &recorder, &before);
    unhandledSigterm = 0;

    user.then([&](QDialog& box) {
        ::raise(SIGTERM);
        return unhandledSigterm ? -1 : box.exec();
    });
    Windows windows;
    int const result = run_application(arguments(), windows.factory());
    ::sigaction(SIGTERM, &before, nullptr);
    QDir{settingsFile()}.removeRecursively();

    EXPECT_FALSE(unhandledSigterm);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(windows.built, 0);
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].text, "Fatal error");
    EXPECT_TRUE(user.shown()[0].informative.startsWith("Cannot access"))
        << user.shown()[0].informative.toStdString();
}

TEST_F(Program, SecondInstanceThatGivesUpEndsWithTheFatalBox)
{
    QLockFile first{InstanceLock::path_for(instance())};
    ASSERT_TRUE(first.tryLock());
    Windows windows;
    user.press(QMessageBox::No);
    EXPECT_EQ(run_application(arguments(), windows.factory()), -1);
    EXPECT_EQ(windows.built, 0);
    ASSERT_EQ(user.shown().size(), 2u);
    EXPECT_EQ(user.shown()[1].text, "Fatal error");
    EXPECT_EQ(user.shown()[1].informative, "Multiple instances must have unique rig names");
}

TEST_F(Program, CommandLineErrorEndsBeforeAnything)
{
    Windows windows;
    EXPECT_EQ(run_application({"skyloom", "-r", "a/b"}, windows.factory()), -1);
    EXPECT_EQ(windows.built, 0);
    EXPECT_TRUE(user.shown().empty());
    EXPECT_EQ(QCoreApplication::applicationName(), name);
}
