#pragma once

#include <QDataStream>
#include <QString>

#include <memory>

class QByteArray;
class QIODevice;

// The NORVIK datagram format: one message per UDP datagram, big-endian, every field
// written with QDataStream's own operators at the version that the schema selects.
//
//   offset 0   quint32  magic 0xADBCCBDA
//          4   quint32  schema 0..3 (0 and 1: stream version 13, 2: 15, 3: 16)
//          8   quint32  type (NetworkMessage::Type)
//         12   bytes    sender id: quint32 length (0xFFFFFFFF when null), UTF-8 bytes
//         ..   payload, with no length, padding or checksum
//
// Payload field types: quint32/qint32 4 bytes; quint64 8; bool and quint8 1; float
// as an 8-byte double; texts as UTF-8 byte arrays like the id; QTime as quint32
// milliseconds since midnight (0xFFFFFFFF when null); QDateTime as qint64 Julian
// day, QTime, qint8 time spec (and qint32 offset for spec 2).
namespace NetworkMessage {

inline constexpr quint32 magic = 0xadbccbda;
// The highest schema this program reads and writes.
inline constexpr quint32 maximum_schema = 3;

enum Type : quint32 {
    Heartbeat, // maximum schema (quint32), version, revision
    Status,    // see NorvikMessageClient::status_update
    Decode,    // see NorvikMessageClient::decode
    Clear,     // window (quint8), optional
    Reply, // time, snr, delta_time, delta_frequency, mode, message_text, low_confidence, modifiers
    QSOLogged,  // see NorvikMessageClient::qso_logged
    Close,      // no payload
    Replay,     // no payload
    HaltTx,     // auto_only (bool)
    FreeText,   // text, send (bool)
    Reserved10, // valid, neither sent nor acted on
    Location,   // location (text)
    LoggedADIF, // one ADIF document (byte array)
    Reserved13,
    Reserved14,
    Reserved15,
    Reserved16,
    Unrecognized // every number above 16 on reading
};

// The stream version of a schema; throws std::runtime_error "Unrecognized message
// schema" above maximum_schema.
int stream_version(quint32 schema);

// Writes a complete header at once; the caller streams the payload after it.
// Throws std::runtime_error "Unrecognized message schema" above maximum_schema,
// before anything is written.
class Builder : public QDataStream
{
public:
    Builder(QIODevice* device, Type type, QString const& id, unsigned schema);
    Builder(QByteArray* buffer, Type type, QString const& id, unsigned schema);

private:
    void common_initialization(Type type, QString const& id, unsigned schema);
};

// Reads and checks the header at once and leaves the stream at the payload, at the
// schema's version. Throws std::runtime_error "Invalid message format" for a wrong
// or missing magic and "Unrecognized message schema" above maximum_schema. A header
// cut short inside the type or id shows in the stream's status (ReadPastEnd).
class Reader : public QDataStream
{
public:
    explicit Reader(QIODevice* device);
    explicit Reader(QByteArray const& datagram);
    ~Reader();

    unsigned schema() const;
    Type type() const;
    QString id() const;

private:
    struct Header;
    void read_header();

    std::unique_ptr<Header> header_;
};

} // namespace NetworkMessage
