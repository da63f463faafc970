#pragma once

#include <QString>

// The port that the JSON API's UDP client is given. Two clients never write to
// one address: while a NORVIK client runs (the protocol was on when the main
// window was built and is on now) with the same server host text, compared
// exactly, and the same port as the API, the API client gets port 0 and stays
// silent; in every other case it gets the API's own port back.
quint16 udpApiClientPort(bool norvikRunning, QString const& norvikHost, quint16 norvikPort,
                         QString const& apiHost, quint16 apiPort);
