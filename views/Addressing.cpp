#include "views/Addressing.h"

#include "base/Radio.h"
#include "codec/Varicode.h"

bool isMyCallIncluded(QString const& text, QString const& myCallsign)
{
    auto const base = Radio::base_callsign(myCallsign);
    if (base.isEmpty() || !text.contains(base))
        return false;
    auto const callsigns = Varicode::parseCallsigns(text);
    return callsigns.contains(base) || callsigns.contains(myCallsign);
}

bool hasExistingMessageBufferToMe(QMap<int, MessageBuffer> const& buffers,
                                  QString const& myCallsign, int* offset)
{
    auto const base = Radio::base_callsign(myCallsign);
    for (auto it = buffers.cbegin(); it != buffers.cend(); ++it) {
        auto const& cmd = it->cmd;
        if (cmd.utc.isValid() && (cmd.to == myCallsign || cmd.to == base)) {
            if (offset)
                *offset = it.key();
            return true;
        }
    }
    return false;
}
