/*
 * Writes and reads the header that each message starts with: the magic value, the schema, the
 * message type and the sender's id as UTF-8. The schema chooses the QDataStream version for
 * everything after it, so the writer and the reader must agree on it. Builder and Reader are
 * streams over a device or a byte buffer, and each handles the header in its constructor. A wrong
 * magic value or an unknown schema throws.
 */
#include "network/NetworkMessage.h"

#include <QByteArray>
#include <QDebug>
#include <QIODevice>

#include <stdexcept>

namespace NetworkMessage {

// Schemas 0 and 1 share one version. Any other schema throws, so building and reading both fail on
// it.
int stream_version(quint32 schema)
{
    switch (schema) {
    case 0:
    case 1:
        return QDataStream::Qt_5_0; // 13
    case 2:
        return QDataStream::Qt_5_2; // 15
    case 3:
        return QDataStream::Qt_5_4; // 16
    default:
        throw std::runtime_error("Unrecognized message schema");
    }
}

Builder::Builder(QIODevice* device, Type type, QString const& id, unsigned schema)
    : QDataStream(device)
{
    common_initialization(type, id, schema);
}

Builder::Builder(QByteArray* buffer, Type type, QString const& id, unsigned schema)
    : QDataStream(buffer, QIODevice::WriteOnly)
{
    common_initialization(type, id, schema);
}

void Builder::common_initialization(Type type, QString const& id, unsigned schema)
{
    // The version is set before anything is written, so the magic value is written with it too.
    setVersion(stream_version(schema));
    *this << magic << quint32(schema) << quint32(type) << id.toUtf8();
}

struct Reader::Header
{
    quint32 schema = 0;
    Type type = Unrecognized;
    QByteArray id;
};

Reader::Reader(QIODevice* device) : QDataStream(device), header_(std::make_unique<Header>())
{
    read_header();
}

Reader::Reader(QByteArray const& datagram)
    : QDataStream(datagram), header_(std::make_unique<Header>())
{
    read_header();
}

Reader::~Reader() = default;

void Reader::read_header()
{
    quint32 m = 0;
    *this >> m;
    // Throws before anything more is read, so a stray datagram never gets a schema.
    if (m != magic)
        throw std::runtime_error("Invalid message format");
    *this >> header_->schema;
    setVersion(stream_version(header_->schema));
    quint32 type = Unrecognized;
    *this >> type >> header_->id;
    // Types beyond Reserved16 are logged and kept as Unrecognized rather than rejected.
    if (type > Reserved16) {
        qDebug() << "Unrecognized message type:" << type << "from id:" << header_->id;
        type = Unrecognized;
    }
    header_->type = static_cast<Type>(type);
}

unsigned Reader::schema() const
{
    return header_->schema;
}

Type Reader::type() const
{
    return header_->type;
}

QString Reader::id() const
{
    return QString::fromUtf8(header_->id);
}

} // namespace NetworkMessage
