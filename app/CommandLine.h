#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line: a trace file, a rig name for a second instance
// with its own name, lock, settings and temporary directory, the named
// configuration to start with, and the test mode (Qt's test locations).
struct CommandLine
{
    QString trace_file;    // empty: no trace file
    QString configuration; // empty: the one last used
    bool test_mode = false;
    // Set by a rig name (even an empty one) or the test mode; every main window
    // is told.
    bool multiple_instances = false;
    // "Skyloom", with " - " and the rig name when one is given, and " - test"
    // after that in test mode.
    QString application_name;
};

// What parsing the command line came to: the options to run with, or the exit
// code to end with and what to print first.
struct CommandLineOutcome
{
    std::optional<CommandLine> options;
    int exit_code = 0;
    QString standard_output;
    QString standard_error;
};

// Parses the program's arguments (the first one is the program itself). Help,
// version, an unknown option and an invalid rig name end the program.
CommandLineOutcome parse_command_line(QStringList const& arguments);
