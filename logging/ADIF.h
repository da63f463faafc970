#pragma once

// The program's ADIF log file ("skyloom_log.adi"): builds one contact's record,
// appends records to the file, and reads the file into an index of short records
// by callsign for the worked-before questions.
//
// The file as written: UTF-8, the first line "Skyloom ADIF Export<eoh>", then one
// contact per line, its fields followed by " <eor>". Each field is
// "<name:length>value" without a type indicator; the length counts the value's
// UTF-16 code units, which is how the reader (and any reader that works on
// decoded text) counts characters, so every declared length matches the value.
// Values come back as written, also one that holds "<eor>", unless a field tag
// follows it, there (blanks aside) or further inside the value: AdifReader
// takes that for the next record.

#include <QByteArray>
#include <QDateTime>
#include <QLatin1String>
#include <QList>
#include <QMultiHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>

// The ADIF field names the program knows, upper case, in the order in which the
// log-a-contact dialog offers them. An extra field whose name is not among them
// is written as an application field "APP_SKYLOOM_<name>".
extern std::array<QLatin1String, 153> const ADIF_FIELDS;

class ADIF
{
public:
    // The short record of one logged contact in the worked-before index, with the
    // values as the file holds them.
    struct QSO
    {
        QString call;
        QString band;
        QString mode;
        QString submode;
        QString grid;
        QString date; // yyyyMMdd
        QString name;
        QString comment;

        bool operator==(QSO const&) const = default;
    };

    // Stores the log file's path and empties the index; the file is not touched.
    void init(QString const& path);

    // Empties the index and reads every record of the file into it. A file that
    // cannot be opened leaves the index empty. Malformed parts are skipped and
    // listed on the "adif.velox" logging category.
    void load();

    // Puts a record into the index ahead of those already stored under call.
    // Nothing is stored for an empty call; the file is not written.
    void add(QString const& call, QString const& band, QString const& mode, QString const& submode,
             QString const& grid, QString const& date, QString const& name, QString const& comment);

    // True when a record is stored under exactly call whose band equals band
    // (case ignored), or when band or the record's band is empty.
    bool match(QString const& call, QString const& band) const;

    // The records stored under exactly call, the most recently added first.
    QList<QSO> find(QString const& call) const;

    // The callsign of every stored record, one entry per record, in no set order.
    QStringList getCallList() const;

    qsizetype getCount() const;

    // One contact's record in UTF-8, without the closing " <eor>". Values are
    // written exactly as passed; submode, comment, name and operator only when
    // not empty. Extra fields follow in ascending order of their keys, under the
    // upper-cased key, each written even when its value is empty.
    static QByteArray QSOToADIF(QString const& call, QString const& grid, QString const& mode,
                                QString const& submode, QString const& rstSent,
                                QString const& rstReceived, QDateTime const& start,
                                QDateTime const& end, QString const& band, QString const& comments,
                                QString const& name, QString const& frequency,
                                QString const& myCall, QString const& myGrid,
                                QString const& operatorCall, QVariantMap const& extraFields);

    // The outcome of an append: true when the record reached the file, else the
    // step that failed and the system's reason.
    struct AppendResult
    {
        enum Failure { None, Open, Write, Flush };
        Failure failure = None;
        QString reason;

        explicit operator bool() const { return failure == None; }
    };

    // Appends record, " <eor>" and a line feed to the file, starting a missing or
    // empty file with the header line, and forces the data to storage. Succeeds
    // only when everything reached the file; on failure the file is cut back to
    // its former length, so no partial record is left behind.
    AppendResult addQSOToFile(QByteArray const& record);

    QString const& path() const { return m_path; }

    // The value of the first field named fieldName (case ignored) in one record's
    // text; empty when it is absent or malformed.
    QString extractField(QString const& record, QString const& fieldName) const;

private:
    QMultiHash<QString, QSO> m_records; // by callsign exactly as given
    QString m_path;
};
