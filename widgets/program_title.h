#pragma once

#include <QString>

// The program's version text, "1.0.1".
QString version();

// "<application name> <application version>": the application name carries any
// rig name and test-mode suffix that the command line added. program_title()
// titles the message boxes, the about box and the log dialog; program_version()
// is what the main window is given.
QString program_title();
QString program_version();
