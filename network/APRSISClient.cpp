#include "network/APRSISClient.h"

APRSISClient::APRSISClient(QString const&, quint16, QObject* parent) : QObject{parent} {}

void APRSISClient::enqueueSpot(QString const&, QString const&, QString const&, QString const&) {}

void APRSISClient::enqueueThirdParty(QString const&, QString const&, QString const&) {}

void APRSISClient::enqueueMessageAck(QString const&, QString const&, QString const&) {}

void APRSISClient::setLocalStation(QString const&, QString const&) {}

void APRSISClient::setPaused(bool) {}

void APRSISClient::setServer(QString const&, quint16) {}

void APRSISClient::setSkipPercent(float) {}

void APRSISClient::setIncomingRelayEnabled(bool) {}
