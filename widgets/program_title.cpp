/*
 * Builds the program's title and version strings from fixed text and from the name and version set
 * on QCoreApplication.
 */
#include "widgets/program_title.h"

#include <QCoreApplication>

QString version()
{
    return QStringLiteral("1.0.1");
}

QString program_title()
{
    return QStringLiteral("%1 %2").arg(QCoreApplication::applicationName(),
                                       QCoreApplication::applicationVersion());
}

QString program_version()
{
    // Returns the same text as program_title(), so the two always change together.
    return program_title();
}
