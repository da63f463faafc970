#include "engine/Message.h"

#include "base/DriftingDateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <atomic>
#include <string>
#include <utility>

namespace {

QString const id_key = QStringLiteral("_ID");

// 2017-07-06T00:00:00Z in milliseconds since the Unix epoch.
constexpr qint64 id_epoch_ms = 1499299200000;

class MessageErrorCategory : public std::error_category
{
public:
    char const* name() const noexcept override { return "message"; }
    std::string message(int code) const override
    {
        switch (code) {
        case MessageError::JsonParsingError:
            return "json parsing error";
        case MessageError::JsonNotAnObject:
            return "json not an object";
        default:
            return "message error";
        }
    }
};

MessageErrorCategory const message_error_category;

// The drift-corrected time since the id epoch, but always above every id stamped
// before: requests that arrive in the same millisecond must not share an id, or
// the reply to one of them would be routed to the other and one reply lost.
qint64 nextStampedId()
{
    static std::atomic<qint64> last_stamped{0};
    qint64 const now = driftedCurrentMSecsSinceEpoch() - id_epoch_ms;
    qint64 previous = last_stamped.load();
    qint64 next;
    do {
        next = std::max(now, previous + 1);
    } while (!last_stamped.compare_exchange_weak(previous, next));
    return next;
}

qint64 idOf(Message::Params const& params)
{
    return params.value(id_key).toLongLong();
}

// Qt's document parser takes only an object or an array as the whole text and
// calls a lone number, string, boolean or null an illegal value; inside an
// array the same text is one well-formed element.
bool isLoneJsonValue(QByteArray const& json)
{
    QJsonParseError error;
    QJsonDocument const wrapped = QJsonDocument::fromJson('[' + json + ']', &error);
    return error.error == QJsonParseError::NoError && wrapped.array().size() == 1;
}

} // namespace

std::error_category const& MessageError::category()
{
    return message_error_category;
}

class Message::Data : public QSharedData
{
public:
    QString type;
    QString value;
    // The value as given when it was no JSON string (a boolean, a number, an
    // array or an object); null otherwise.
    QVariant givenValue;
    Params params;

    qint64 stampId()
    {
        qint64 const id = nextStampedId();
        params.insert(id_key, QString::number(id));
        return id;
    }
    qint64 ensureId()
    {
        qint64 const id = idOf(params);
        return id != 0 ? id : stampId();
    }
};

Message::Message() : d(new Data) {}

Message::Message(QString const& type, QString const& value) : d(new Data)
{
    d->type = type;
    d->value = value;
    d->stampId();
}

Message::Message(QString const& type, QString const& value, Params const& params) : d(new Data)
{
    d->type = type;
    d->value = value;
    d->params = params;
    d->ensureId();
}

Message::Message(Message const&) = default;
Message::Message(Message&&) noexcept = default;
Message& Message::operator=(Message const&) = default;
Message& Message::operator=(Message&&) noexcept = default;
Message::~Message() = default;

QString Message::type() const
{
    return d->type;
}

QString Message::value() const
{
    return d->value;
}

QVariant Message::valueAsGiven() const
{
    return d->givenValue.isNull() ? QVariant{d->value} : d->givenValue;
}

Message::Params Message::params() const
{
    return d->params;
}

qint64 Message::id() const
{
    return idOf(d->params);
}

void Message::setType(QString const& type)
{
    d->type = type;
}

void Message::setValue(QString const& value)
{
    d->value = value;
    d->givenValue.clear();
}

qint64 Message::ensureId()
{
    qint64 const id = idOf(std::as_const(d)->params);
    return id != 0 ? id : d->stampId();
}

Message Message::fromJson(QByteArray const& json)
{
    QJsonParseError error;
    QJsonDocument const document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError && isLoneJsonValue(json))
        throw std::system_error(MessageError::JsonNotAnObject, MessageError::category());
    if (error.error != QJsonParseError::NoError)
        throw std::system_error(MessageError::JsonParsingError, MessageError::category(),
                                error.errorString().toStdString());
    return fromJson(document);
}

Message Message::fromJson(QJsonDocument const& document)
{
    if (!document.isObject())
        throw std::system_error(MessageError::JsonNotAnObject, MessageError::category());
    return fromJson(document.object());
}

Message Message::fromJson(QJsonObject const& object)
{
    Message message;
    if (auto const type = object.value("type"); type.isString())
        message.d->type = type.toString();
    if (auto const value = object.value("value"); value.isString())
        message.d->value = value.toString();
    else if (value.isBool() || value.isDouble() || value.isArray() || value.isObject())
        message.d->givenValue = value.toVariant();
    if (auto const params = object.value("params"); params.isObject())
        message.d->params = params.toObject().toVariantMap();
    return message;
}

QJsonObject Message::toJsonObject() const
{
    return {
        {"type", d->type}, {"value", d->value}, {"params", QJsonObject::fromVariantMap(d->params)}};
}

QJsonDocument Message::toJsonDocument() const
{
    return QJsonDocument(toJsonObject());
}

QByteArray Message::toJson() const
{
    return toJsonDocument().toJson(QJsonDocument::Compact);
}

QVariantMap Message::toVariantMap() const
{
    return {{"type", d->type}, {"value", d->value}, {"params", d->params}};
}
