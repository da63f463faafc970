/*
 * Adapts the application's own status, decode and logged-contact calls to the wider
 * NorvikMessageClient slots, filling each field it has no value for with an empty text, false,
 * zero or an all-ones marker. In the other direction it connects to four of the client's request
 * signals and turns free-text and location requests into named API messages through the ApiSender
 * callback. The client emits those signals only while enabled.
 */
#include "network/NorvikMessageMapper.h"

#include "network/NorvikMessageClient.h"

#include <QLoggingCategory>

// A separate category, so mapper calls can be traced without the client's hex dumps.
Q_LOGGING_CATEGORY(norvik_mapper_velox, "norvik.mapper.velox", QtWarningMsg)

namespace {

// Empty rather than null: it goes on the wire with a byte count of 0.
QString const none = QStringLiteral("");

// All-ones value sent for the frequency tolerance and T/R period, which the mapper has no value
// for.
quint32 const unknown = 0xFFFFFFFF;

char const* yesNo(bool value)
{
    return value ? "true" : "false";
}

} // namespace

// sendApiMessage may be empty; the free-text and location handlers then do nothing.
NorvikMessageMapper::NorvikMessageMapper(NorvikMessageClient* client, ApiSender sendApiMessage,
                                         QObject* parent)
    : QObject{parent}, client_{client}, sendApiMessage_{std::move(sendApiMessage)}
{
    connect(client_, &NorvikMessageClient::reply, this, &NorvikMessageMapper::handleReply);
    connect(client_, &NorvikMessageClient::free_text, this, &NorvikMessageMapper::handleFreeText);
    connect(client_, &NorvikMessageClient::halt_tx, this, &NorvikMessageMapper::handleHaltTx);
    connect(client_, &NorvikMessageClient::location, this, &NorvikMessageMapper::handleLocation);
}

void NorvikMessageMapper::sendStatusUpdate(quint64 dialFreq, quint64 offset, QString const& mode,
                                           QString const& dxCall, QString const& deCall,
                                           QString const& deGrid, QString const& dxGrid,
                                           bool txEnabled, bool transmitting, bool decoding,
                                           QString const& txMessage)
{
    qCDebug(norvik_mapper_velox).noquote()
        << "NorvikMessageMapper: sendStatusUpdate called"
        << "dial_freq:" << dialFreq << "offset:" << offset << "mode:" << mode
        << "dx_call:" << dxCall << "de_call:" << deCall << "de_grid:" << deGrid
        << "dx_grid:" << dxGrid << "tx_enabled:" << yesNo(txEnabled)
        << "transmitting:" << yesNo(transmitting) << "decoding:" << yesNo(decoding);
    // Example: dial 14074000 and offset 1500 send frequency 14075500 with rx_df and tx_df both
    // 1500.
    auto const df = static_cast<quint32>(offset);
    // mode fills mode, tx_mode and sub_mode; report and configuration name go empty, watchdog and
    // fast mode false, special operating mode 0.
    client_->status_update(dialFreq + offset, mode, dxCall, none, mode, txEnabled, transmitting,
                           decoding, df, df, deCall, deGrid, dxGrid, false, mode, false, 0, unknown,
                           unknown, none, txMessage);
}

void NorvikMessageMapper::sendDecode(bool isNew, QTime time, qint32 snr, float deltaTime,
                                     quint32 deltaFrequency, QString const& mode,
                                     QString const& message, bool lowConfidence)
{
    qCDebug(norvik_mapper_velox).noquote()
        << "NorvikMessageMapper: sendDecode called"
        << "is_new:" << yesNo(isNew) << "time:" << time.toString("hh:mm:ss") << "snr:" << snr
        << "delta_time:" << deltaTime << "delta_frequency:" << deltaFrequency << "mode:" << mode
        << "message:" << message << "low_confidence:" << yesNo(lowConfidence);
    // off_air is always false from this path.
    client_->decode(isNew, time, snr, deltaTime, deltaFrequency, mode, message, lowConfidence,
                    false);
}

void NorvikMessageMapper::sendQSOLogged(QDateTime timeOff, QString const& dxCall,
                                        QString const& dxGrid, quint64 dialFrequency,
                                        QString const& mode, QString const& reportSent,
                                        QString const& reportReceived, QString const& myCall,
                                        QString const& myGrid)
{
    qCDebug(norvik_mapper_velox).noquote()
        << "NorvikMessageMapper: sendQSOLogged called"
        << "time_off:" << timeOff.toString(Qt::ISODate) << "dx_call:" << dxCall
        << "dx_grid:" << dxGrid << "dial_frequency:" << dialFrequency << "mode:" << mode
        << "report_sent:" << reportSent << "report_received:" << reportReceived
        << "my_call:" << myCall << "my_grid:" << myGrid;
    // timeOff fills both time_off and time_on; every text the mapper has no value for goes empty.
    client_->qso_logged(timeOff, dxCall, dxGrid, dialFrequency, mode, reportSent, reportReceived,
                        none, none, none, timeOff, none, myCall, myGrid, none, none, none);
}

void NorvikMessageMapper::handleReply(QTime, qint32, float, quint32, QString const&, QString const&,
                                      bool, quint8)
{
}

void NorvikMessageMapper::handleFreeText(QString const& text, bool send)
{
    if (!sendApiMessage_)
        return;
    // The text is set first, so a send request then transmits the text just set.
    sendApiMessage_("TX.SET_TEXT", text);
    if (send)
        sendApiMessage_("TX.SEND_MESSAGE", text);
}

void NorvikMessageMapper::handleHaltTx(bool) {}

void NorvikMessageMapper::handleLocation(QString const& location)
{
    // The location text is passed on as the station grid.
    if (sendApiMessage_)
        sendApiMessage_("STATION.SET_GRID", location);
}
