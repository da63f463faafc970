#include "network/PSKReporter.h"

PSKReporter::PSKReporter(Configuration const*, QString const&) {}

void PSKReporter::start() {}

void PSKReporter::setLocalStation(QString const&, QString const&, QString const&) {}

void PSKReporter::addRemoteStation(QString const&, QString const&, Radio::Frequency, QString const&,
                                   int, QDateTime const&)
{
}

void PSKReporter::sendReport(bool) {}
