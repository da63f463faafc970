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
    // A reply is refused when neither magic word matches: a server that sets
    // only one of them is still understood. Each word is compared as far as it
    // has arrived, so that bytes that cannot be a reply are refused without
    // waiting for more.
    auto could_match = [&bytes](qsizetype offset, quint32 expected) {
        QByteArray word;
        append_word(word, expected);
        auto const arrived = qBound(qsizetype{0}, bytes.size() - offset, word.size());
        return bytes.mid(offset, arrived) == word.left(arrived);
    };
    if (!could_match(magic_offset, magic_1) && !could_match(magic_offset + 4, magic_2))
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
