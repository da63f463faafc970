#include "network/UdpApiPort.h"

quint16 udpApiClientPort(bool norvikRunning, QString const& norvikHost, quint16 norvikPort,
                         QString const& apiHost, quint16 apiPort)
{
    bool const shared = norvikRunning && norvikPort == apiPort && norvikHost == apiHost;
    return shared ? 0 : apiPort;
}
