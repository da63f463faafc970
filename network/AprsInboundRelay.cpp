#include "network/AprsInboundRelay.h"

AprsInboundRelay::AprsInboundRelay(Configuration const*, CallActivityLookup, NoticeWriter,
                                   TransmitEnqueuer, Acknowledger, QObject* parent)
    : QObject{parent}
{
}

void AprsInboundRelay::onMessageReceived(QString const&, QString const&, QString const&,
                                         QString const&)
{
}
