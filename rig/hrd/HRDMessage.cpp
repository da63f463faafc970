#include "rig/hrd/HRDMessage.h"

#include <QtEndian>

namespace HRDMessage {

namespace {

constexpr quint32 magic_1 = 0x1234ABCD;
constexpr quint32 magic_2 = 0xABCD1234;
constexpr qsizetype magic_offset = 4;
constexpr qsizetype header_size = 16;

void append_word(QByteArray& message, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    message.append(bytes, sizeof bytes);
}

Reply invalid()
{
    return {Reply::Status::invalid, {}};
}

Reply incomplete()
{
    return {Reply::Status::incomplete, {}};
}

} // namespace

QByteArray frame(QString const& text)
{
    auto const size = static_cast<quint32>(header_size + 2 * text.size() + 2);
    QByteArray message;
    message.reserve(size);
    append_word(message, size);
    append_word(message, magic_1);
    append_word(message, magic_2);
    append_word(message, 0);
    for (auto const unit : text) {
        char bytes[2];
        qToLittleEndian(unit.unicode(), bytes);
        message.append(bytes, sizeof bytes);
    }
    message.append(2, '\0');
    return message;
}

Reply read_reply(QByteArray const& bytes)
{
    // The magic words are checked as far as they have arrived, so that bytes
    // that cannot be a reply are refused without waiting for more.
    QByteArray magic;
    append_word(magic, magic_1);
    append_word(magic, magic_2);
    auto const magic_arrived = qBound(qsizetype{0}, bytes.size() - magic_offset, magic.size());
    if (bytes.mid(magic_offset, magic_arrived) != magic.left(magic_arrived))
        return invalid();
    if (bytes.size() < 4)
        return incomplete();

    auto const size = qFromLittleEndian<quint32>(bytes.constData());
    if (size < header_size || size > max_size)
        return invalid();
    if (bytes.size() < qsizetype(size))
        return incomplete();

    QString text;
    for (qsizetype at = header_size; at + 1 < qsizetype(size); at += 2) {
        auto const unit = qFromLittleEndian<quint16>(bytes.constData() + at);
        if (!unit)
            break;
        text.append(QChar{unit});
    }
    return {Reply::Status::complete, text};
}

} // namespace HRDMessage
