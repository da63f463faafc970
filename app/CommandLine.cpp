/*
 * Builds the command-line parser, runs it over the arguments and turns the result into a
 * CommandLineOutcome. The outcome holds either the options to run with, or an exit code with text
 * for standard output or standard error. A parse error, help or an invalid rig name gives -1, and
 * the version gives 0.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("main", text);
}

} // namespace

CommandLineOutcome parse_command_line(QStringList const& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "\n" + tr("Skyloom - Digital Modes for Weak Signal Communications in Amateur Radio."));
    auto const help = parser.addHelpOption();
    auto const version = parser.addVersionOption();
    QCommandLineOption const output{{"o", "output"},
                                    QStringLiteral("Write debug statements into <file>."),
                                    QStringLiteral("file")};
    QCommandLineOption const rig_name{
        {"r", "rig-name"}, tr("Where <rig-name> is for multi-instance support."), tr("rig-name")};
    QCommandLineOption const config{
        {"c", "config"}, tr("Where <configuration> is an existing one."), tr("configuration")};
    QCommandLineOption const test_mode{
        QStringList{"test-mode"},
        tr("Writable files in test location.  Use with caution, for testing only.")};
    parser.addOption(output);
    parser.addOption(rig_name);
    parser.addOption(config);
    parser.addOption(test_mode);

    CommandLineOutcome outcome;
    // An unknown option or a missing option value ends here with the parser's message, and nothing
    // else is looked at.
    if (!parser.parse(arguments)) {
        outcome.exit_code = -1;
        outcome.standard_error = parser.errorText() + '\n';
        return outcome;
    }
    if (parser.isSet(help)) {
        outcome.exit_code = -1;
        outcome.standard_output = parser.helpText();
        return outcome;
    }
    if (parser.isSet(version)) {
        outcome.standard_output = QCoreApplication::applicationName() + ' ' +
                                  QCoreApplication::applicationVersion() + '\n';
        return outcome;
    }

    CommandLine options;
    options.trace_file = parser.value(output);
    options.configuration = parser.value(config);
    options.test_mode = parser.isSet(test_mode);
    options.application_name = QStringLiteral("Skyloom");
    // Test mode alone also sets multiple_instances. The " - test" suffix then gives the lock file
    // and temporary directory, both named after the application name, names apart from a normal
    // run's.
    if (parser.isSet(rig_name) || options.test_mode) {
        options.multiple_instances = true;
        auto const name = parser.value(rig_name);
        if (!name.isEmpty()) {
            // Backslash, slash and comma are refused. For example, "IC-7300" gives "Skyloom -
            // IC-7300", while "a/b" ends with the error and the help text.
            if (name.contains(QRegularExpression{R"([\\/,])"})) {
                outcome.exit_code = -1;
                outcome.standard_error = tr("Invalid rig name - \\ & / not allowed") + '\n';
                outcome.standard_output = parser.helpText();
                return outcome;
            }
            options.application_name += " - " + name;
        }
        // With both options the order is fixed: "-r x --test-mode" yields "Skyloom - x - test".
        if (options.test_mode)
            options.application_name += QStringLiteral(" - test");
    }
    outcome.options = options;
    return outcome;
}
