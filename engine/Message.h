#pragma once

#include <QMap>
#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QVariant>

#include <system_error>

class QByteArray;
class QJsonDocument;
class QJsonObject;

// The error category of reading a Message from JSON, named "message".
namespace MessageError {

enum Code {
    JsonParsingError = -1001, // what(): the parser's description, ": json parsing error"
    JsonNotAnObject = -1002,  // what(): "json not an object"
};

std::error_category const& category();

} // namespace MessageError

// A structured message exchanged with other programs and kept in the inbox: a type
// (such as "PING" or "RX.ACTIVITY"), a free-text value and named parameters.
//
// The parameter "_ID" identifies a message: a positive id names a request or the
// reply to it, 0 or below marks a broadcast (events for every peer carry -1). A
// stamped id is the drift-corrected time in milliseconds since 2017-07-06T00:00Z,
// stored as decimal text; stamps are unique within the process and never go
// backwards, so two messages stamped in the same millisecond still differ.
//
// Implicitly shared: copies share one block, mutators make it private first. A
// moved-from message may only be assigned to or destroyed. Copies may be used on
// different threads.
class Message
{
public:
    using Params = QMap<QString, QVariant>;

    Message();
    // Always stamps a fresh "_ID".
    Message(QString const& type, QString const& value);
    // Keeps a non-zero "_ID" of params (positive or negative), otherwise stamps one.
    Message(QString const& type, QString const& value, Params const& params);

    Message(Message const&);
    Message(Message&&) noexcept;
    Message& operator=(Message const&);
    Message& operator=(Message&&) noexcept;
    ~Message();

    QString type() const;
    QString value() const;
    // The "value" member as fromJson found it when it was a JSON boolean,
    // number, array or object (a bool, a double, a QVariantList or a
    // QVariantMap; value() is then empty), otherwise value(). Only a request
    // that checks the kind of its value reads it.
    QVariant valueAsGiven() const;
    Params params() const;
    // "_ID" as a 64-bit integer; 0 when absent or not numeric.
    qint64 id() const;

    void setType(QString const&);
    // Also what valueAsGiven() reads from then on.
    void setValue(QString const&);
    // Returns the non-zero "_ID" unchanged, or stamps a fresh one and returns it.
    qint64 ensureId();

    // None of the readers stamps an id. Malformed JSON throws std::system_error
    // JsonParsingError; well-formed JSON that is no object (an array, a number, a
    // string) JsonNotAnObject. Members that are missing or of another JSON kind
    // leave their field empty: a value given as a number, a boolean, an array
    // or an object is no text, so value() is empty (see valueAsGiven()).
    static Message fromJson(QByteArray const& json);
    static Message fromJson(QJsonDocument const& document);
    static Message fromJson(QJsonObject const& object);

    // {"params":{...},"type":"...","value":"..."}: members in ascending key order.
    QJsonObject toJsonObject() const;
    QJsonDocument toJsonDocument() const;
    // Compact UTF-8 JSON, no white space, no trailing newline.
    QByteArray toJson() const;
    QVariantMap toVariantMap() const;

private:
    class Data;
    QSharedDataPointer<Data> d;
};

Q_DECLARE_METATYPE(Message)
