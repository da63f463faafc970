#include "network/SpotClient.h"

SpotClient::SpotClient(QString const&, quint16, QString const&, QObject* parent) : QObject{parent}
{
}

void SpotClient::start() {}

void SpotClient::setLocalStation(QString const&, QString const&, QString const&) {}

void SpotClient::enqueueCmd(QString const&, QString const&, QString const&, QString const&,
                            QString const&, QString const&, QString const&, int, int, int, int)
{
}

void SpotClient::enqueueSpot(QString const&, QString const&, int, int, int, int) {}
