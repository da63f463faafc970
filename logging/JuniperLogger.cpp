/*
 * Turns a contact into the ADDDIRECT command and sends it to the Juniper logger through the shared
 * TCPClient. The field map translates the ADIF names of extra fields into logger field names.
 * Names the map lacks go to the spare fields "*1" to "*8" in name order. send writes ADDDIRECT
 * with a 500 ms wait. Only when that write succeeded does it start a single-shot timer on this
 * object, which 300 ms later sends CHECKLOG and then a bare line break, each with a 100 ms wait.
 */
#include "logging/JuniperLogger.h"

#include "network/TCPClient.h"
#include "settings/Bands.h"

#include <QLocale>
#include <QTimer>

// Several ADIF names share one logger field, such as COMMENT and COMMENT_INTL or RX_PWR and
// TX_PWR. A contact that carries both names yields two elements with the same tag.
QMap<QString, QString> const ADIF_LOGGER_FIELD_MAP{
    {"AGE", "fldAge"},
    {"BAND", "fldBand"},
    {"CALL", "fldCall"},
    {"CHECK", "fldCheck"},
    {"CLASS", "fldClass"},
    {"COMMENT", "fldComments"},
    {"COMMENT_INTL", "fldComments"},
    {"CONT", "fldContinent"},
    {"DXCC", "fldCountryDXCC"},
    {"COUNTRY", "fldCountyR"},
    {"COUNTRY_INTL", "fldCountyR"},
    {"MY_COUNTRY", "fldCountyS"},
    {"MY_COUNTRY_INTL", "fldCountyS"},
    {"CQZ", "fldCQZone"},
    {"QSO_DATE", "fldDateStr"},
    {"FISTS", "fldFists"},
    {"FISTS_CC", "fldFists"},
    {"FREQ", "fldFrequency"},
    {"GRIDSQUARE", "fldGridR"},
    {"MY_GRIDSQUARE", "fldGridS"},
    {"IOTA", "fldIOTA"},
    {"ITUZ", "fldITUZone"},
    {"MODE", "fldMode"},
    {"CONTEST_ID", "fldModeContest"},
    {"NAME", "fldNameR"},
    {"NAME_INTL", "fldNameR"},
    {"MY_NAME", "fldNameS"},
    {"MY_NAME_INTL", "fldNameS"},
    {"OPERATOR", "fldOperator"},
    {"*1", "fldOther1"},
    {"*2", "fldOther2"},
    {"*3", "fldOther3"},
    {"*4", "fldOther4"},
    {"*5", "fldOther5"},
    {"*6", "fldOther6"},
    {"*7", "fldOther7"},
    {"*8", "fldOther8"},
    {"RX_PWR", "fldPower"},
    {"TX_PWR", "fldPower"},
    {"PRECEDENCE", "fldPrecedence"},
    {"PFX", "fldPrefix"},
    {"PROP_MODE", "fldPropMode"},
    {"QSL_RCVD_VIA", "fldQSLConfByR"},
    {"QSL_SENT_VIA", "fldQSLConfByS"},
    {"QSL_RCVD", "fldQSLR"},
    {"QSL_SENT", "fldQSLS"},
    {"QTH", "fldQTHGroup"},
    {"QTH_INTL", "fldQTHGroup"},
    {"RST_RCVD", "fldRstR"},
    {"RST_SENT", "fldRstS"},
    {"SAT_NAME", "fldSatName"},
    {"ARRL_SECT", "fldSection"},
    {"STX", "fldSerialNoS"},
    {"SRX_STRING", "fldSPC"},
    {"SRX", "fldSPCNum"},
    {"STATE", "fldState"},
    {"STATION_CALLSIGN", "fldStation"},
    {"TEN_TEN", "fldTenTen"},
    {"TIME_OFF", "fldTimeOffStr"},
    {"TIME_ON", "fldTimeOnStr"},
};

namespace {
QString extraFieldElements(QVariantMap const& fields)
{
    QString elements;
    int unmapped = 0;
    // QVariantMap iterates its names in ascending order.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        QString field = ADIF_LOGGER_FIELD_MAP.value(it.key());
        // Example: the fields ABC, CALL and XYZ come in that order. ABC is unmapped and becomes
        // "*1", so fldOther1; CALL becomes fldCall; XYZ becomes "*2", so fldOther2. The ninth
        // unmapped name asks for "*9", which the map lacks, so field is empty.
        if (!ADIF_LOGGER_FIELD_MAP.contains(it.key()))
            field = ADIF_LOGGER_FIELD_MAP.value('*' + QString::number(++unmapped));
        // Map values are never empty, so this break only happens once the spare fields run out. It
        // drops this field and every later one, mapped or not.
        if (field.isEmpty())
            break;
        elements += QStringLiteral("<%1>%2</%1>").arg(field, it.value().toString());
    }
    return elements;
}
} // namespace

// The band text is the Bands name with every 'm' removed, so a name such as "20m" goes in as "20".
// The hour has no leading zero ("9:05"). The frequency string follows the default QLocale, so its
// decimal separator is the system's.
QByteArray juniperAddDirect(JuniperContact const& c, Bands const& bands)
{
    // One arg() call fills all placeholders in a single pass, so a "%11" inside
    // a value stays as it is.
    QString const command =
        QStringLiteral(
            "<CMD><ADDDIRECT><EXCLUDEDUPES>TRUE</EXCLUDEDUPES><STAYOPEN>FALSE</STAYOPEN>"
            "<fldDateStr>%1</fldDateStr><fldTimeOnStr>%2</fldTimeOnStr><fldCall>%3</fldCall>"
            "<fldGridR>%4</fldGridR><fldBand>%5</fldBand><fldFrequency>%6</fldFrequency>"
            "<fldMode>VELOX</fldMode><fldOperator>%7</fldOperator><fldNameR>%8</fldNameR>"
            "<fldComments>%9</fldComments><fldRstS>%10</fldRstS><fldRstR>%11</fldRstR>%12</CMD>")
            .arg(c.QSO_date_on.toString(QStringLiteral("yyyy/MM/dd")),
                 c.QSO_date_on.toString(QStringLiteral("H:mm")), c.call, c.grid,
                 bands.find(c.dial_freq).remove('m'),
                 Radio::frequency_MHz_string(c.dial_freq, QLocale()), c.operator_call, c.name,
                 c.comments, c.rpt_sent, c.rpt_received, extraFieldElements(c.additionalFields));
    // The bytes follow the system's local 8-bit encoding, not necessarily UTF-8.
    return command.toLocal8Bit();
}

JuniperLogger::JuniperLogger(TCPClient& client, QObject* parent) : QObject{parent}, client_{client}
{
}

bool JuniperLogger::send(QString const& host, quint16 port, QByteArray const& addDirect)
{
    if (!client_.sendNetworkMessage(host, port, addDirect, true, connectWaitMs))
        return false;
    // The timer's context is this object, so the CHECKLOG is dropped if the logger is destroyed
    // first. host and port are captured by value because the caller's strings may be gone after
    // 300 ms.
    QTimer::singleShot(checkLogDelayMs, this, [this, host, port] {
        // The results of both writes are not checked; nothing tells the caller whether CHECKLOG
        // went out.
        client_.sendNetworkMessage(host, port, "<CMD><CHECKLOG></CMD>", true, checkLogWaitMs);
        client_.sendNetworkMessage(host, port, "\r\n", true, checkLogWaitMs);
    });
    return true;
}
