/*
 * Assembles WAVE file images for tests. chunk(), rawChunk() and fmt() append to one buffer of
 * chunks, and bytes() wraps that buffer in the outer RIFF or RIFX header. Every number is written
 * in the byte order chosen at construction.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

// Builds WAVE files chunk by chunk, in either byte order.
class WaveBuilder
{
public:
    explicit WaveBuilder(bool bigEndian = false) : big(bigEndian) {}

    WaveBuilder& chunk(const char* id, const QByteArray& body)
    {
        // An odd body gets a zero pad byte that the size does not count, so a 7-byte body is
        // stored as 8 bytes with size 7.
        return rawChunk(id, quint32(body.size()),
                        body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray()));
    }
    WaveBuilder& rawChunk(const char* id, quint32 size, const QByteArray& body)
    {
        chunks += QByteArray(id, 4) + u32(size) + body;
        return *this;
    }
    WaveBuilder& fmt(quint16 tag, quint16 channels, quint32 rate, quint16 align, quint16 bits)
    {
        return chunk("fmt ", u16(tag) + u16(channels) + u32(rate) + u32(rate * align) + u16(align) +
                                 u16(bits));
    }
    // riff and riffSize override the outer id and size, so tests can build files whose header
    // disagrees with their contents.
    QByteArray bytes(const char* riff = nullptr, qint64 riffSize = -1) const
    {
        const QByteArray body = "WAVE" + chunks;
        return QByteArray(riff ? riff : (big ? "RIFX" : "RIFF"), 4) +
               u32(quint32(riffSize >= 0 ? riffSize : body.size())) + body;
    }
    QByteArray u16(quint16 v) const
    {
        char b[2];
        big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        return QByteArray(b, 2);
    }
    QByteArray u32(quint32 v) const
    {
        char b[4];
        big ? qToBigEndian(v, b) : qToLittleEndian(v, b);
        return QByteArray(b, 4);
    }

private:
    bool big;
    QByteArray chunks;
};
