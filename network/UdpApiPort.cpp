/*
 * Returns port 0, silencing the API's UDP client, only while a running NORVIK client writes to the
 * same endpoint.
 */
#include "network/UdpApiPort.h"

#include "engine/StationState.h"

quint16 udpApiClientPort(bool norvikRunning, QString const& norvikHost, quint16 norvikPort,
                         QString const& apiHost, quint16 apiPort)
{
    bool const shared =
        norvikRunning && StationState::udpEndpointShared(norvikHost, norvikPort, apiHost, apiPort);
    return shared ? 0 : apiPort;
}
