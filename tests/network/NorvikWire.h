/*
 * Reads and writes NORVIK datagrams field by field, each integer big-endian. Reader keeps a cursor
 * over its bytes, and each getter consumes its field. It throws std::out_of_range when a field
 * would run past the end, and std::domain_error for a wrong magic or a bool other than 0 or 1.
 * Writer appends fields through chainable calls, and snrQueryReply builds one complete Reply
 * datagram with it.
 */
#pragma once

// The NORVIK datagram format read and written byte by byte, big-endian, straight
// from the format's tables and without QDataStream: the independent oracle of the
// NORVIK tests.

#include <QByteArray>
#include <QString>

#include <cstring>
#include <optional>
#include <stdexcept>

namespace wire {

// header() requires it as the first four bytes; Writer::header writes it there.
inline constexpr quint32 magic = 0xadbccbda;

// The message types, by number.
enum Type : quint32 {
    Heartbeat,
    Status,
    Decode,
    Clear,
    Reply,
    QSOLogged,
    Close,
    Replay,
    HaltTx,
    FreeText,
    Location = 11,
    LoggedADIF
};

class Reader
{
public:
    explicit Reader(QByteArray bytes) : bytes_(std::move(bytes)) {}

    // Reads `size` bytes most significant first: 01 02 gives 0x0102, which is 258. The bounds
    // check comes before any byte is taken, so a failed read leaves the cursor where it was.
    quint64 unsignedOf(int size)
    {
        if (pos_ + size > bytes_.size())
            throw std::out_of_range("datagram ends inside a field");
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = (value << 8) | quint8(bytes_[pos_++]);
        return value;
    }
    quint8 u8() { return quint8(unsignedOf(1)); }
    quint32 u32() { return quint32(unsignedOf(4)); }
    // Signed values are the unsigned bits reinterpreted, so FF FF FF F7 reads as -9.
    qint32 i32() { return qint32(u32()); }
    quint64 u64() { return unsignedOf(8); }
    qint64 i64() { return qint64(u64()); }
    qint8 i8() { return qint8(u8()); }
    bool boolean()
    {
        quint8 const b = u8();
        if (b > 1)
            throw std::domain_error("a bool is 0 or 1");
        return b == 1;
    }
    // The eight bytes are the double's bit pattern, copied with memcpy rather than converted as a
    // number.
    double f64()
    {
        quint64 const bits = u64();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // A byte array or text: quint32 count, 0xFFFFFFFF for null, then the bytes.
    std::optional<QByteArray> bytes()
    {
        quint32 const count = u32();
        if (count == 0xffffffff)
            return std::nullopt;
        if (pos_ + count > bytes_.size())
            throw std::out_of_range("datagram ends inside a byte array");
        QByteArray const value = bytes_.mid(pos_, count);
        pos_ += count;
        return value;
    }
    // Text as UTF-8; "<null>" for the null form.
    QString text()
    {
        auto const value = bytes();
        return value ? QString::fromUtf8(*value) : QString("<null>");
    }

    struct Header
    {
        quint32 schema;
        quint32 type;
        QString id;
    };
    Header header()
    {
        if (u32() != magic)
            throw std::domain_error("no NORVIK magic");
        Header h;
        h.schema = u32();
        h.type = u32();
        h.id = text();
        return h;
    }

    struct DateTime
    {
        qint64 julian_day;
        quint32 ms;
        qint8 time_spec;
    };
    // Field order: 8-byte signed day number, 4-byte millisecond count, 1-byte signed time spec.
    DateTime dateTime()
    {
        DateTime value;
        value.julian_day = i64();
        value.ms = u32();
        value.time_spec = i8();
        return value;
    }

    // Lets a test check that a message left no trailing bytes.
    bool atEnd() const { return pos_ == bytes_.size(); }
    qsizetype position() const { return pos_; }

private:
    QByteArray bytes_;
    qsizetype pos_ = 0;
};

class Writer
{
public:
    Writer& u8(quint8 v) { return put(v, 1); }
    Writer& u32(quint32 v) { return put(v, 4); }
    Writer& i32(qint32 v) { return put(quint32(v), 4); }
    Writer& boolean(bool v) { return put(v ? 1 : 0, 1); }
    Writer& f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return put(bits, 8);
    }
    // Always the non-null form: the length, then the bytes.
    Writer& text(QByteArray const& utf8)
    {
        u32(quint32(utf8.size()));
        bytes_ += utf8;
        return *this;
    }
    // Appends without a length prefix, for hand-built or broken fields.
    Writer& raw(QByteArray const& b)
    {
        bytes_ += b;
        return *this;
    }
    Writer& header(quint32 schema, quint32 type, QByteArray const& id = "server")
    {
        return u32(magic).u32(schema).u32(type).text(id);
    }

    QByteArray bytes() const { return bytes_; }

private:
    // Emits the low `size` bytes of v, most significant first: put(0x1234, 4) gives 00 00 12 34,
    // and i32(-9) gives FF FF FF F7.
    Writer& put(quint64 v, int size)
    {
        for (int i = size - 1; i >= 0; --i)
            bytes_ += char((v >> (8 * i)) & 0xff);
        return *this;
    }

    QByteArray bytes_;
};

// A logger's reply to the decode "N0CALL: SNR?" heard at 1750 Hz, 0.25 s into
// the period, with the modifiers 2.
inline QByteArray snrQueryReply()
{
    return Writer()
        .header(2, Reply)
        .u32(45'000)
        .i32(-9)
        .f64(0.25)
        .u32(1750)
        .text("VELOX")
        .text("N0CALL: SNR?")
        .boolean(true)
        .u8(2)
        .bytes();
}

} // namespace wire
