/*
 * Keeps the program's ADIF log: it builds one contact's record as text, appends records to the
 * file, and reads the file back through AdifReader into a multi-hash of short records keyed by
 * callsign. init sets the path that load and addQSOToFile use. load rebuilds the index from
 * scratch, while add only grows it, so the two can run in any order after init. When a record is
 * built, each extra field's name is looked up in ADIF_FIELDS to choose between the standard tag
 * and an APP_SKYLOOM_ tag.
 */
#include "ADIF.h"

#include "logging/AdifReader.h"
#include "logging/flush_file_buffer.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>

// Messages below warning level are off unless logging rules enable them for this category.
Q_LOGGING_CATEGORY(adif_velox, "adif.velox", QtWarningMsg)

using namespace Qt::StringLiterals;

constexpr std::array<QLatin1String, 153> ADIF_FIELDS{
    "APP"_L1,
    "ADDRESS"_L1,
    "ADDRESS_INTL"_L1,
    "AGE"_L1,
    "A_INDEX"_L1,
    "ANT_AZ"_L1,
    "ANT_EL"_L1,
    "ANT_PATH"_L1,
    "ARRL_SECT"_L1,
    "AWARD_SUBMITTED"_L1,
    "AWARD_GRANTED"_L1,
    "BAND"_L1,
    "BAND_RX"_L1,
    "CALL"_L1,
    "CHECK"_L1,
    "CLASS"_L1,
    "CLUBLOG_QSO_UPLOAD_DATE"_L1,
    "CLUBLOG_QSO_UPLOAD_STATUS"_L1,
    "CNTY"_L1,
    "COMMENT"_L1,
    "COMMENT_INTL"_L1,
    "CONT"_L1,
    "CONTACTED_OP"_L1,
    "CONTEST_ID"_L1,
    "COUNTRY"_L1,
    "COUNTRY_INTL"_L1,
    "CQZ"_L1,
    "CREDIT_SUBMITTED"_L1,
    "CREDIT_GRANTED"_L1,
    "DARC_DOK"_L1,
    "DISTANCE"_L1,
    "DXCC"_L1,
    "EMAIL"_L1,
    "EQ_CALL"_L1,
    "EQSL_QSLRDATE"_L1,
    "EQSL_QSLSDATE"_L1,
    "EQSL_QSL_RCVD"_L1,
    "EQSL_QSL_SENT"_L1,
    "FISTS"_L1,
    "FISTS_CC"_L1,
    "FORCE_INIT"_L1,
    "FREQ"_L1,
    "FREQ_RX"_L1,
    "GRIDSQUARE"_L1,
    "GUEST_OP"_L1,
    "HRDLOG_QSO_UPLOAD_DATE"_L1,
    "HRDLOG_QSO_UPLOAD_STATUS"_L1,
    "IOTA"_L1,
    "IOTA_ISLAND_ID"_L1,
    "ITUZ"_L1,
    "K_INDEX"_L1,
    "LAT"_L1,
    "LON"_L1,
    "LOTW_QSLRDATE"_L1,
    "LOTW_QSLSDATE"_L1,
    "LOTW_QSL_RCVD"_L1,
    "LOTW_QSL_SENT"_L1,
    "MAX_BURSTS"_L1,
    "MODE"_L1,
    "MS_SHOWER"_L1,
    "MY_ANTENNA"_L1,
    "MY_ANTENNA_INTL"_L1,
    "MY_CITY"_L1,
    "MY_CITY_INTL"_L1,
    "MY_CNTY"_L1,
    "MY_COUNTRY"_L1,
    "MY_COUNTRY_INTL"_L1,
    "MY_CQ_ZONE"_L1,
    "MY_DXCC"_L1,
    "MY_FISTS"_L1,
    "MY_GRIDSQUARE"_L1,
    "MY_IOTA"_L1,
    "MY_IOTA_ISLAND_ID"_L1,
    "MY_ITU_ZONE"_L1,
    "MY_LAT"_L1,
    "MY_LON"_L1,
    "MY_NAME"_L1,
    "MY_NAME_INTL"_L1,
    "MY_POSTAL_CODE"_L1,
    "MY_POSTAL_CODE_INTL"_L1,
    "MY_RIG"_L1,
    "MY_RIG_INTL"_L1,
    "MY_SIG"_L1,
    "MY_SIG_INTL"_L1,
    "MY_SIG_INFO"_L1,
    "MY_SIG_INFO_INTL"_L1,
    "MY_SOTA_REF"_L1,
    "MY_STATE"_L1,
    "MY_STREET"_L1,
    "MY_STREET_INTL"_L1,
    "MY_USACA_COUNTIES"_L1,
    "MY_VUCC_GRIDS"_L1,
    "NAME"_L1,
    "NAME_INTL"_L1,
    "NOTES"_L1,
    "NOTES_INTL"_L1,
    "NR_BURSTS"_L1,
    "NR_PINGS"_L1,
    "OPERATOR"_L1,
    "OWNER_CALLSIGN"_L1,
    "PFX"_L1,
    "PRECEDENCE"_L1,
    "PROP_MODE"_L1,
    "PUBLIC_KEY"_L1,
    "QRZCOM_QSO_UPLOAD_DATE"_L1,
    "QRZCOM_QSO_UPLOAD_STATUS"_L1,
    "QSLMSG"_L1,
    "QSLMSG_INTL"_L1,
    "QSLRDATE"_L1,
    "QSLSDATE"_L1,
    "QSL_RCVD"_L1,
    "QSL_RCVD_VIA"_L1,
    "QSL_SENT"_L1,
    "QSL_SENT_VIA"_L1,
    "QSL_VIA"_L1,
    "QSO_COMPLETE"_L1,
    "QSO_DATE"_L1,
    "QSO_DATE_OFF"_L1,
    "QSO_RANDOM"_L1,
    "QTH"_L1,
    "QTH_INTL"_L1,
    "REGION"_L1,
    "RIG"_L1,
    "RIG_INTL"_L1,
    "RST_RCVD"_L1,
    "RST_SENT"_L1,
    "RX_PWR"_L1,
    "SAT_MODE"_L1,
    "SAT_NAME"_L1,
    "SFI"_L1,
    "SIG"_L1,
    "SIG_INTL"_L1,
    "SIG_INFO"_L1,
    "SIG_INFO_INTL"_L1,
    "SILENT_KEY"_L1,
    "SKCC"_L1,
    "SOTA_REF"_L1,
    "SRX"_L1,
    "SRX_STRING"_L1,
    "STATE"_L1,
    "STATION_CALLSIGN"_L1,
    "STX"_L1,
    "STX_STRING"_L1,
    "SUBMODE"_L1,
    "SWL"_L1,
    "TEN_TEN"_L1,
    "TIME_OFF"_L1,
    "TIME_ON"_L1,
    "TX_PWR"_L1,
    "UKSMG"_L1,
    "USACA_COUNTIES"_L1,
    "VUCC_GRIDS"_L1,
    "WEB"_L1,
};

namespace {

// Written only at the start of an empty or new file, so a file holds one header however many
// appends it gets.
QByteArray const header = "Skyloom ADIF Export<eoh>\n";
// The leading blank separates the last field from the marker, and the line feed keeps one contact
// per line.
QByteArray const recordEnd = " <eor>\n";

bool isKnownField(QString const& name)
{
    // A linear, case-sensitive scan of the 153 names, so the name must already be upper case, as
    // fieldName makes it.
    return std::find(ADIF_FIELDS.begin(), ADIF_FIELDS.end(), name) != ADIF_FIELDS.end();
}

// A field name cannot hold the characters that delimit tags; an extra field's
// key that has them keeps its value under a name with '_' in their place.
QString fieldName(QString key)
{
    // For example, the key "my rig" becomes "MY_RIG", a known name, and "foo:bar" becomes
    // "FOO_BAR", an unknown one.
    for (QChar& c : key) {
        if (c == u'<' || c == u'>' || c == u':' || c == u',' || c == u'{' || c == u'}' ||
            c.isSpace())
            c = u'_';
    }
    return key.toUpper();
}

// Appends prefix, the value's length and the value. For example, prefix " <band:" and value "20m"
// append " <band:3>20m". An empty value gives " <band:0>", which is still written.
void appendField(QString& record, QString const& prefix, QString const& value)
{
    record += prefix;
    record += QString::number(value.size());
    record += u'>';
    record += value;
}

} // namespace

void ADIF::init(QString const& path)
{
    m_path = path;
    m_records.clear();
}

void ADIF::load()
{
    m_records.clear();
    QFile file{m_path};
    if (!file.open(QIODevice::ReadOnly))
        return;
    auto const result = AdifReader::read(file.readAll());
    file.close();
    // A field that a record lacks reads as an empty string, so a record without CALL is dropped by
    // add. Records are inserted in file order, so find returns the file's last contact with a call
    // first.
    for (auto const& record : result.records) {
        add(record.value(u"CALL"), record.value(u"BAND"), record.value(u"MODE"),
            record.value(u"SUBMODE"), record.value(u"GRIDSQUARE"), record.value(u"QSO_DATE"),
            record.value(u"NAME"), record.value(u"COMMENT"));
    }
    // The count covers every problem, but the joined list holds only the first
    // AdifReader::describedProblems descriptions.
    if (result.problemCount > 0) {
        qCWarning(adif_velox).noquote()
            << m_path << "has" << result.problemCount
            << "irregular parts, among them:" << result.problems.join("; "_L1);
    }
}

void ADIF::add(QString const& call, QString const& band, QString const& mode,
               QString const& submode, QString const& grid, QString const& date,
               QString const& name, QString const& comment)
{
    if (call.isEmpty())
        return;
    // The multi-hash keeps earlier records under the same call, and an identical contact added
    // twice is stored twice.
    m_records.insert(call, QSO{call, band, mode, submode, grid, date, name, comment});
}

bool ADIF::match(QString const& call, QString const& band) const
{
    // An empty range, meaning no record under call, gives false even when band is empty. For
    // example, with one record {K1ABC, 20M}, match("K1ABC", "20m") and match("K1ABC", "") are
    // true, and match("K1ABC", "40m") is false.
    auto const [first, last] = m_records.equal_range(call);
    return std::any_of(first, last, [&band](QSO const& qso) {
        return band.isEmpty() || qso.band.isEmpty() ||
               band.compare(qso.band, Qt::CaseInsensitive) == 0;
    });
}

QList<ADIF::QSO> ADIF::find(QString const& call) const
{
    return m_records.values(call);
}

QStringList ADIF::getCallList() const
{
    QStringList calls;
    // The list gets one entry per record, so a call with three contacts appears three times.
    calls.reserve(m_records.size());
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        calls.append(it.key());
    return calls;
}

qsizetype ADIF::getCount() const
{
    return m_records.size();
}

QByteArray ADIF::QSOToADIF(QString const& call, QString const& grid, QString const& mode,
                           QString const& submode, QString const& rstSent,
                           QString const& rstReceived, QDateTime const& start, QDateTime const& end,
                           QString const& band, QString const& comments, QString const& name,
                           QString const& frequency, QString const& myCall, QString const& myGrid,
                           QString const& operatorCall, QVariantMap const& extraFields)
{
    QString record;
    appendField(record, u"<call:"_s, call);
    appendField(record, u" <gridsquare:"_s, grid);
    appendField(record, u" <mode:"_s, mode);
    if (!submode.isEmpty())
        appendField(record, u" <submode:"_s, submode);
    appendField(record, u" <rst_sent:"_s, rstSent);
    appendField(record, u" <rst_rcvd:"_s, rstReceived);
    // The lengths 8 and 6 are fixed because yyyyMMdd and hhmmss each yield that many digits for a
    // four-digit year.
    record += " <qso_date:8>"_L1 + start.date().toString(u"yyyyMMdd"_s);
    record += " <time_on:6>"_L1 + start.time().toString(u"hhmmss"_s);
    record += " <qso_date_off:8>"_L1 + end.date().toString(u"yyyyMMdd"_s);
    record += " <time_off:6>"_L1 + end.time().toString(u"hhmmss"_s);
    appendField(record, u" <band:"_s, band);
    appendField(record, u" <freq:"_s, frequency);
    appendField(record, u" <station_callsign:"_s, myCall);
    appendField(record, u" <my_gridsquare:"_s, myGrid);
    if (!comments.isEmpty())
        appendField(record, u" <comment:"_s, comments);
    if (!name.isEmpty())
        appendField(record, u" <name:"_s, name);
    if (!operatorCall.isEmpty())
        appendField(record, u" <operator:"_s, operatorCall);

    // QVariantMap iterates in ascending key order.
    for (auto it = extraFields.cbegin(); it != extraFields.cend(); ++it) {
        QString const name = fieldName(it.key());
        // Known names keep their own tag, and every other key is prefixed. For example, "foo:bar"
        // is written as " <APP_SKYLOOM_FOO_BAR:n>".
        QString const prefix = isKnownField(name) ? u" <"_s : u" <APP_SKYLOOM_"_s;
        // A value that QVariant cannot turn into text is written as an empty field.
        appendField(record, prefix + name + u':', it.value().toString());
    }
    return record.toUtf8();
}

ADIF::AppendResult ADIF::addQSOToFile(QByteArray const& record)
{
    QFile file{m_path};
    // With Append every write goes to the end. Unbuffered passes the write straight to the device,
    // so the later size check and cut-back see what actually reached the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return {AppendResult::Open, file.errorString()};
    // The length to cut back to if any later step fails.
    qint64 const formerSize = file.size();
    QByteArray const text = (formerSize == 0 ? header : QByteArray{}) + record + recordEnd;
    AppendResult result;
    // A short count with no device error is reported as a partial write rather than with an empty
    // system message.
    if (file.write(text) != text.size()) {
        result = {AppendResult::Write, file.error() == QFileDevice::NoError
                                           ? u"written only in part"_s
                                           : file.errorString()};
    } else if (flushFileBuffer(file) != 0 && errno != EINVAL) {
        // EINVAL: a file that cannot be synchronised, such as a pipe or a device.
        result = {AppendResult::Flush, qt_error_string(errno)};
    }
    if (!result) {
        qCWarning(adif_velox).noquote()
            << "could not append a contact to" << m_path << ":" << result.reason;
        // The cut-back happens only when the file grew. A file that failed to open never reaches
        // this point and is left as it was.
        if (file.size() > formerSize)
            file.resize(formerSize);
    }
    file.close();
    return result;
}

QString ADIF::extractField(QString const& record, QString const& fieldName) const
{
    auto const result = AdifReader::read(QStringView{record});
    // Text from QSOToADIF lacks " <eor>". The reader counts that as a problem but still closes the
    // record, so its fields can be looked up.
    return result.records.isEmpty() ? QString{} : result.records.first().value(fieldName);
}
