// The program's command line: the options it takes, the application names
// they make, and how the program itself ends on help, version and bad input.

#include "app/CommandLine.h"

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CommandLine, OptionsAndTheApplicationNameTheyMake)
{
    struct Case
    {
        QStringList arguments;
        char const* name;
        bool multiple;
        bool test_mode;
    } const cases[] = {
        {{}, "Skyloom", false, false},
        {{"-r", "rig2"}, "Skyloom - rig2", true, false},
        {{"--rig-name", "rig2", "--test-mode"}, "Skyloom - rig2 - test", true, true},
        {{"--test-mode"}, "Skyloom - test", true, true},
        {{"-r", ""}, "Skyloom", true, false}, // the flag without a new name
        {{"-r", "FT-991 shack"}, "Skyloom - FT-991 shack", true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        auto const outcome = parse_command_line(QStringList{"skyloom"} + c.arguments);
        ASSERT_TRUE(outcome.options.has_value());
        EXPECT_EQ(outcome.options->application_name, c.name);
        EXPECT_EQ(outcome.options->multiple_instances, c.multiple);
        EXPECT_EQ(outcome.options->test_mode, c.test_mode);
        EXPECT_TRUE(outcome.standard_error.isEmpty());
    }

    auto const outcome = parse_command_line({"skyloom", "-o", "trace.txt", "--config", "Portable"});
    ASSERT_TRUE(outcome.options.has_value());
    EXPECT_EQ(outcome.options->trace_file, "trace.txt");
    EXPECT_EQ(outcome.options->configuration, "Portable");
    EXPECT_FALSE(outcome.options->multiple_instances);
}

TEST(CommandLine, ErrorsEndTheProgram)
{
    struct Case
    {
        QStringList arguments;
        char const* error;
        bool help;
    } const cases[] = {
        {{"-r", "a,b"}, "Invalid rig name - \\ & / not allowed\n", true},
        {{"-r", "a/b"}, "Invalid rig name - \\ & / not allowed\n", true},
        {{"-r", "a\\b", "--test-mode"}, "Invalid rig name - \\ & / not allowed\n", true},
        {{"--frequency"}, "Unknown option 'frequency'.\n", false},
        {{"-r"}, "Missing value after '-r'.\n", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        auto const outcome = parse_command_line(QStringList{"skyloom"} + c.arguments);
        EXPECT_FALSE(outcome.options.has_value());
        EXPECT_EQ(outcome.exit_code, -1);
        EXPECT_EQ(outcome.standard_error, c.error);
        EXPECT_EQ(outcome.standard_output.contains("--rig-name <rig-name>"), c.help);
    }
}

// The program itself, for what ends it before any window.
TEST(CommandLine, ProgramEndsBeforeAnyWindow)
{
    struct Case
    {
        QStringList arguments;
        int exit_code;
        char const* standard_output; // a part of it
        char const* standard_error;
    } const cases[] = {
        {{"--version"}, 0, "Skyloom 1.0.1\n", ""},
        {{"--help"},
         255,
         "Skyloom - Digital Modes for Weak Signal Communications in Amateur Radio.",
         ""},
        {{"--help"}, 255, "--test-mode", ""},
        {{"--bogus"}, 255, "", "Unknown option 'bogus'.\n"},
        {{"-r", "shack,2"}, 255, "-o, --output <file>", "Invalid rig name - \\ & / not allowed\n"},
    };
    // A runtime directory of its own (mode 700), so that Qt has nothing to say
    // about the developer's or CI's.
    QTemporaryDir home;
    QTemporaryDir runtime;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto const& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(SKYLOOM_PROGRAM, c.arguments);
        ASSERT_TRUE(program.waitForFinished(-1));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exit_code);
        EXPECT_TRUE(QString{program.readAllStandardOutput()}.contains(c.standard_output));
        // An empty standard error is a null QString, which ends with nothing:
        // compared as bytes it ends with "".
        auto const error = program.readAllStandardError().toStdString();
        EXPECT_TRUE(error.ends_with(c.standard_error)) << error;
    }
    // Nothing was locked or made.
    EXPECT_FALSE(QDir{home.filePath("config")}.exists());
}

// With no display the GUI cannot start: the program says so and ends with an
// error status, whatever the command line asked for.
TEST(CommandLine, ProgramWithoutADisplayEndsWithAnError)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    for (auto const& arguments : {QStringList{"--help"}, QStringList{"--version"}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(SKYLOOM_PROGRAM, arguments);
        ASSERT_TRUE(program.waitForFinished(-1));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 255);
        auto const error = program.readAllStandardError().toStdString();
        EXPECT_TRUE(error.ends_with("Error: Fatal Qt Error\n")) << error;
    }
    EXPECT_FALSE(QDir{home.filePath("config")}.exists());
}
