/*
 * Builds Commander's length-framed commands and reads its replies: framing, tagged values,
 * frequencies in kHz text and mode names. Outgoing text is framed by field and command. Incoming
 * bytes are checked with reply_complete until a whole reply is held, then read with tagged_value
 * or value, and with read_frequency or mode_from_name. Both frequency conversions add 0.0001 kHz
 * so that a binary fraction just below a whole Hz does not round or truncate down.
 */
#include "rig/dxlab/CommanderProtocol.h"

#include <cmath>
#include <limits>

namespace CommanderProtocol {

QByteArray field(QByteArray const& name, QByteArray const& value)
{
    // The length counts bytes, so field("a", "") gives "<a:0>".
    return '<' + name + ':' + QByteArray::number(value.size()) + '>' + value;
}

QByteArray command(QByteArray const& name, QByteArray const& parameters)
{
    return field("command", name) + field("parameters", parameters);
}

bool reply_complete(QByteArray const& bytes)
{
    // A buffer at the size cap, or one not beginning with '<', is whole as soon as it holds
    // anything; an empty buffer is never whole.
    if (bytes.size() >= max_reply_size || !bytes.startsWith('<'))
        return !bytes.isEmpty();
    auto const close = bytes.indexOf('>');
    if (close < 0)
        return false;
    auto const colon = bytes.indexOf(':');
    // A tag with no colon before its '>' states no length, so the reply is taken as it is. The
    // same holds for a length that is not a number or is negative.
    if (colon < 0 || colon > close)
        return true;
    bool ok;
    auto const length = bytes.mid(colon + 1, close - colon - 1).toLongLong(&ok);
    if (!ok || length < 0)
        return true;
    // The stated length is capped at max_reply_size. For example, "<CmdFreq:10>14,074" holds 6 of
    // 10 bytes and is not whole yet.
    return bytes.size() - (close + 1) >= qMin(length, max_reply_size);
}

std::optional<QString> tagged_value(QString const& reply, QString const& tag)
{
    if (!reply.startsWith(tag))
        return std::nullopt;
    return value(reply);
}

QString value(QString const& reply)
{
    // indexOf gives -1 without a '>', so mid(0) returns the whole reply.
    return reply.mid(reply.indexOf('>') + 1);
}

QString frequency_text(Radio::Frequency f, QLocale const& locale)
{
    // For example, 14074000 Hz becomes 14074.0001 kHz and is shown as "14,074.000" in an English
    // locale.
    return QString{"%1"}.arg(locale.toString(f / 1e3 + 0.0001, 'f', 3), 10);
}

std::optional<Radio::Frequency> read_frequency(QString text, QLocale const& locale)
{
    text.replace(QChar::ReplacementCharacter, locale.groupSeparator());
    bool ok;
    auto kHz = locale.toDouble(text, &ok);
    if (!ok)
        kHz = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(kHz) || kHz < 0)
        return std::nullopt;
    // The added 0.0001 kHz is 0.1 Hz, so "14074.000" that converts to just under 14074000 Hz still
    // truncates to 14074000.
    auto const hz = (kHz + 0.0001) * 1e3;
    // 2^64 is exactly representable; every double below it converts.
    if (hz >= std::ldexp(1.0, std::numeric_limits<Radio::Frequency>::digits))
        return std::nullopt;
    return static_cast<Radio::Frequency>(hz);
}

QByteArray mode_name(Transceiver::MODE mode)
{
    switch (mode) {
    case Transceiver::CW:
        return "CW";
    case Transceiver::CW_R:
        return "CW-R";
    case Transceiver::LSB:
        return "LSB";
    case Transceiver::FSK:
        return "RTTY";
    case Transceiver::FSK_R:
        return "RTTY-R";
    case Transceiver::DIG_U:
        return "DATA-U";
    case Transceiver::DIG_L:
        return "DATA-L";
    case Transceiver::AM:
        return "AM";
    case Transceiver::FM:
    case Transceiver::DIG_FM:
        return "FM";
    default:
        // Also covers USB itself, UNK and values without a name.
        return "USB";
    }
}

std::optional<Transceiver::MODE> mode_from_name(QString const& name)
{
    // A mode may have several spellings; the match is exact and case-sensitive.
    static QList<QPair<QStringList, Transceiver::MODE>> const names{
        {{"AM"}, Transceiver::AM},
        {{"CW"}, Transceiver::CW},
        {{"CW-R"}, Transceiver::CW_R},
        {{"FM", "WBFM"}, Transceiver::FM},
        {{"LSB"}, Transceiver::LSB},
        {{"USB"}, Transceiver::USB},
        {{"RTTY"}, Transceiver::FSK},
        {{"RTTY-R"}, Transceiver::FSK_R},
        {{"PKT", "DATA-L", "Data-L", "DIGL"}, Transceiver::DIG_L},
        {{"PKT-R", "DATA-U", "Data-U", "DIGU"}, Transceiver::DIG_U},
    };
    for (auto const& [spellings, mode] : names)
        if (spellings.contains(name))
            return mode;
    return std::nullopt;
}

} // namespace CommanderProtocol
