/*
 * Implements BWFFile over a QFile, with a private impl holding the state that every method shares.
 * On open, read_header walks the RIFF chunks: it loads fmt fields, the bext body and LIST/INFO
 * entries into memory and records where the data body starts and how long it claims to be. A
 * writable open writes a fresh 44-byte header when none is found, then cuts the file just after
 * the samples. Seeks and maps add dataOffset, so reads and writes land in the data body, and reads
 * stop at dataLength(). On close, update_header patches the data size, appends the bext and LIST
 * chunks after the samples and rewrites the RIFF size, so metadata edits reach disk only then.
 */
#include "modem/BWFFile.h"

#include "base/DriftingDateTime.h"

#include <QFile>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

// Offsets and widths of the bext body's fixed part (version 2 fields).
constexpr int descriptionAt = 0, descriptionWidth = 256;
constexpr int originatorAt = 256, originatorWidth = 32;
constexpr int originatorReferenceAt = 288, originatorReferenceWidth = 32;
constexpr int dateAt = 320, dateWidth = 10;
constexpr int timeAt = 330, timeWidth = 8;
constexpr int timeReferenceLowAt = 338, timeReferenceHighAt = 342;
constexpr int versionAt = 346;
constexpr int umidAt = 348;
constexpr int loudnessValueAt = 412, loudnessRangeAt = 414, maxTruePeakAt = 416,
              maxMomentaryAt = 418, maxShortTermAt = 420;
// A bext body at least this long is kept by read_header; any bytes past it are the coding history.
constexpr int bextFixedSize = 602;
// The time pattern uses hyphens, so formatting and parsing must both use these patterns.
constexpr char datePattern[] = "yyyy-MM-dd";
constexpr char timePattern[] = "hh-mm-ss";

// Bytes before the data body in a header made by write_header: RIFF header 8, WAVE 4, fmt header 8
// plus body 16, data header 8. reset moves samples down when dataOffset is larger.
constexpr qint64 createdHeaderSize = 44;
// Bytes copied per step when reset moves samples toward the start.
constexpr qint64 moveBlock = 32768;

// Compares four bytes only; the fifth array slot is the literal's terminator.
bool idIs(const char* id, const char (&name)[5])
{
    return std::memcmp(id, name, 4) == 0;
}

} // namespace

// Holds the QFile, the in-memory metadata and the position and length of the samples for all
// BWFFile methods.
class BWFFile::impl
{
public:
    // name may be empty; setFileName can supply it before open.
    impl(BWFFile* self, const QAudioFormat& format, const QString& name = {},
         const InfoDictionary& info = {})
        : self(self), format(format), file(name), info(info)
    {
    }

    bool read_header();
    bool write_header();
    bool update_header();
    qint64 dataLength() const;
    // Copies only the QFile's text; error() still reports the QFile's own code.
    void takeFileError() { self->setErrorString(file.errorString()); }
    // Records a code of BWFFile's own, which error() reports ahead of the QFile's.
    void setOwnError(QFileDevice::FileError code, const QString& text)
    {
        error = code;
        self->setErrorString(text);
    }
    // The file's error text when it reports one, else this object's own.
    void reportError(QFileDevice::FileError code, const char* text)
    {
        if (file.error() != QFileDevice::NoError)
            takeFileError();
        else
            setOwnError(code, QIODevice::tr(text));
    }
    // The callback opens the QFile, which lets the name, FILE* and descriptor overloads share one
    // path. Every failure closes the device.
    bool openWith(OpenMode mode, const std::function<bool(OpenMode)>& openFile);
    bool openFinish(OpenMode mode);

    // Chunk fields in the byte order of the file being read.
    template <class T> T fromFile(const char* bytes) const
    {
        // bigEndian is set by read_header from the RIFF or RIFX id and stays false until then.
        return bigEndian ? qFromBigEndian<T>(bytes) : qFromLittleEndian<T>(bytes);
    }
    bool readChunkHeader(char* id, quint32& size);
    bool readFmt(const QByteArray& body);
    bool writeAll(const QByteArray& bytes) { return file.write(bytes) == bytes.size(); }
    bool writeChunkHeader(const char* id, quint32 size);
    bool padToEven();

    QByteArray& bextFixedPart();
    QByteArray bextText(int at, int width) const;
    void setBextText(int at, int width, const QByteArray& text);
    template <class T> T bextNumber(int at) const
    {
        // Reading never creates a bext body; an absent chunk reads as zero.
        return bext.isEmpty() ? T{} : qFromLittleEndian<T>(bext.constData() + at);
    }
    template <class T> void setBextNumber(int at, T value)
    {
        // Writing creates the fixed part on first use.
        qToLittleEndian<T>(value, bextFixedPart().data() + at);
    }

    BWFFile* self;
    QAudioFormat format;
    QFile file;
    // Either empty, meaning no bext chunk, or at least bextFixedSize bytes. read_header drops
    // shorter bodies, and bextFixedPart creates a full-size one.
    QByteArray bext;
    InfoDictionary info;
    // -1 until a header is read or written; close updates the header only when it is non-negative.
    qint64 dataOffset = -1;
    // The data chunk's declared size, or -1 when the length follows the end of the file (a fresh
    // header, or after writes past the declared end).
    qint64 dataSize = -1;
    // On-disk layout from fmt, set only when reading. A 24-bit file keeps 24 here even though
    // format says Int32.
    quint16 bitsPerSample = 0;
    quint16 blockAlign = 0;
    bool bigEndian = false;
    QFileDevice::FileError error = QFileDevice::NoError;
};

bool BWFFile::impl::readChunkHeader(char* id, quint32& size)
{
    char header[8];
    if (file.read(header, 8) != 8)
        return false;
    std::memcpy(id, header, 4);
    // Size field in the file's byte order, so a RIFX header decodes big-endian.
    size = fromFile<quint32>(header + 4);
    return true;
}

// Uses only the first 16 bytes of fmt; the byte-rate field at offset 8 is not checked.
bool BWFFile::impl::readFmt(const QByteArray& body)
{
    const char* p = body.constData();
    const auto tag = fromFile<quint16>(p);
    const auto channels = fromFile<quint16>(p + 2);
    const auto rate = fromFile<quint32>(p + 4);
    const auto align = fromFile<quint16>(p + 12);
    const auto bits = fromFile<quint16>(p + 14);
    // Tag 3 selects float samples, as write_header writes it; tag 2 and anything above 3 are
    // refused.
    if (tag == 2 || tag > 3)
        return false;

    QAudioFormat::SampleFormat sampleFormat;
    int width;
    switch (bits) {
    case 8:
        sampleFormat = QAudioFormat::UInt8;
        width = 1;
        break;
    case 16:
        sampleFormat = QAudioFormat::Int16;
        width = 2;
        break;
    // 24-bit samples occupy 3 bytes on disk but are described as Int32.
    case 24:
        sampleFormat = QAudioFormat::Int32;
        width = 3;
        break;
    case 32:
        sampleFormat = tag == 3 ? QAudioFormat::Float : QAudioFormat::Int32;
        width = 4;
        break;
    default:
        return false;
    }
    if (tag == 3 && bits != 32)
        return false;
    // The frame size must match. For example, stereo 16-bit needs align 4, and a file declaring 6
    // is refused.
    if (align != channels * width)
        return false;

    bitsPerSample = bits;
    blockAlign = align;
    format.setChannelCount(channels);
    // Clamped because QAudioFormat keeps the rate as an int.
    format.setSampleRate(int(std::min<quint32>(rate, INT_MAX)));
    format.setSampleFormat(sampleFormat);
    // fmt gives only a channel count, not speaker positions.
    format.setChannelConfig(QAudioFormat::ChannelConfigUnknown);
    return true;
}

// Sizes in the file are untrusted: positions are 64-bit so that no size can wrap
// them back, and a body is only read when the file really holds it.
bool BWFFile::impl::read_header()
{
    // Cleared first, so a failed read leaves no stale data location.
    dataOffset = -1;
    dataSize = -1;
    if (!file.isReadable() || !file.seek(0))
        return false;

    char header[8];
    if (file.read(header, 8) != 8)
        return false;
    if (idIs(header, "RIFF"))
        bigEndian = false;
    else if (idIs(header, "RIFX"))
        bigEndian = true;
    else
        return false;
    // Declared RIFF body size, used only to bound the chunk walk.
    const auto riffSize = fromFile<quint32>(header + 4);
    char id[4];
    char form[4];
    if (file.read(form, 4) != 4 || !idIs(form, "WAVE"))
        return false;

    const qint64 fileSize = file.size();
    // Refuses a size beyond the bytes left in the file before reading anything. For example, 2000
    // claimed with 900 left fails without a 2000-byte read.
    const auto readBody = [&](quint32 size, QByteArray& body) {
        if (qint64{size} > fileSize - file.pos())
            return false;
        body = file.read(size);
        return body.size() == qint64{size};
    };

    // Chunks are read while position is below riffEnd. A RIFF size of 36 therefore lets chunks
    // start at 12 and 36 and stops at 44.
    const qint64 riffEnd = qint64{riffSize} + 7;
    qint64 position = 12;
    while (position < riffEnd) {
        quint32 size;
        if (!readChunkHeader(id, size))
            return false;
        if (idIs(id, "bext")) {
            // The accessors read and write at the fixed part's offsets, so a chunk
            // too short to hold it is treated as absent.
            QByteArray body;
            if (!readBody(size, body))
                return false;
            if (body.size() >= bextFixedSize)
                bext = body;
        } else if (idIs(id, "data")) {
            // The data body is not read here; its declared size may exceed the file, which
            // dataLength clips.
            dataSize = size;
            dataOffset = position + 8;
        } else if (idIs(id, "LIST")) {
            // LIST chunks of any other type are skipped whole by the position step.
            char type[4];
            if (file.read(type, 4) != 4)
                return false;
            if (idIs(type, "INFO")) {
                // Sub-chunks are walked the same way as top-level chunks, starting after the LIST
                // header and its INFO tag.
                const qint64 listEnd = position + qint64{size} + 7;
                qint64 subPosition = position + 12;
                while (subPosition < listEnd) {
                    FourCC key;
                    quint32 valueSize;
                    if (!readChunkHeader(key.data(), valueSize))
                        return false;
                    QByteArray value;
                    if (!readBody(valueSize, value))
                        return false;
                    // Entries are merged into any dictionary given to the constructor, and a
                    // repeated key keeps the last value.
                    info[key] = value;
                    subPosition += 8 + qint64{valueSize} + (valueSize & 1);
                    if (!file.seek(subPosition))
                        return false;
                }
            }
        } else if (idIs(id, "fmt ")) {
            // Any fmt bytes past the first 16 are skipped by the position step below.
            if (size < 16)
                return false;
            QByteArray body = file.read(16);
            if (body.size() < 16 || !readFmt(body))
                return false;
        }
        // Odd-sized bodies are followed by a pad byte. For example, size 5 advances position by 8
        // + 5 + 1 = 14.
        position += 8 + qint64{size} + (size & 1);
        if (!file.seek(position))
            return false;
    }
    // A file without a data chunk is refused; success leaves the QFile at the first sample.
    return dataOffset >= 0 && file.seek(dataOffset);
}

// Always little-endian, since only RIFF headers are written.
bool BWFFile::impl::writeChunkHeader(const char* id, quint32 size)
{
    char header[8];
    std::memcpy(header, id, 4);
    qToLittleEndian<quint32>(size, header + 4);
    return file.write(header, 8) == 8;
}

// Writes a minimal RIFF/WAVE header from format, with no bext or LIST chunks.
bool BWFFile::impl::write_header()
{
    dataSize = -1;
    if (!file.isWritable() || !file.seek(0))
        return false;
    dataOffset = 0;

    const int bytesPerSample = format.bytesPerSample();
    char fmt[16];
    qToLittleEndian<quint16>(format.sampleFormat() == QAudioFormat::Float ? 3 : 1, fmt);
    qToLittleEndian<quint16>(quint16(format.channelCount()), fmt + 2);
    qToLittleEndian<quint32>(quint32(format.sampleRate()), fmt + 4);
    // Byte rate is one second of frames. For example, 48000 Hz stereo Int16 gives 192000, with
    // align 4 and 16 bits.
    qToLittleEndian<quint32>(quint32(format.bytesForFrames(format.sampleRate())), fmt + 8);
    qToLittleEndian<quint16>(quint16(format.channelCount() * bytesPerSample), fmt + 12);
    qToLittleEndian<quint16>(quint16(8 * bytesPerSample), fmt + 14);

    // Both size fields are written as 0 placeholders; update_header fills them in.
    if (!writeChunkHeader("RIFF", 0) || !writeAll("WAVE") || !writeChunkHeader("fmt ", 16) ||
        file.write(fmt, 16) != 16 || !writeChunkHeader("data", 0))
        return false;
    // 44 on success, matching createdHeaderSize.
    dataOffset = file.pos();
    return true;
}

// Writes one zero byte at the current position. Callers seek to the end first, so this evens the
// file's length.
bool BWFFile::impl::padToEven()
{
    return file.size() % 2 == 0 || file.write("", 1) == 1;
}

bool BWFFile::impl::update_header()
{
    const qint64 position = file.pos();
    // Uses the declared size while it still holds; otherwise it takes everything after dataOffset,
    // which is the end of the file because open cut any trailing chunks.
    const qint64 length = dataSize >= 0 ? dataSize : file.size() - dataOffset;
    // The data chunk header sits in the 8 bytes just before the body.
    if (!file.seek(dataOffset - 8) || !writeChunkHeader("data", quint32(length)))
        return false;

    if (!bext.isEmpty()) {
        if (!file.seek(file.size()) || !padToEven() ||
            !writeChunkHeader("bext", quint32(bext.size())) || !writeAll(bext))
            return false;
    }
    if (!info.isEmpty()) {
        // LIST size is written as 0 first and patched once the entries are written.
        if (!file.seek(file.size()) || !padToEven() || !writeChunkHeader("LIST", 0))
            return false;
        // Just past the LIST header, where the size count begins.
        const qint64 listStart = file.pos();
        if (!writeAll("INFO"))
            return false;
        for (auto entry = info.cbegin(); entry != info.cend(); ++entry) {
            char id[4] = {' ', ' ', ' ', ' '};
            // Keys shorter than four characters are space-filled. For example, a key whose third
            // byte is NUL becomes its first two characters plus two spaces.
            for (int i = 0; i < 4 && entry.key()[std::size_t(i)] != '\0'; ++i)
                id[i] = entry.key()[std::size_t(i)];
            // Each INFO value is stored with a trailing NUL.
            const QByteArray value = entry.value() + '\0';
            // Each sub-chunk starts on an even offset.
            if (!padToEven() || !writeChunkHeader(id, quint32(value.size())) || !writeAll(value))
                return false;
        }
        const qint64 end = file.pos();
        char size[4];
        // The size counts from the INFO tag to the last entry, excluding the 8-byte LIST header.
        qToLittleEndian<quint32>(quint32(end - listStart), size);
        if (!file.seek(listStart - 4) || file.write(size, 4) != 4 || !file.seek(end))
            return false;
    }

    const qint64 fileLength = file.size();
    if (fileLength % 2 != 0 && (!file.seek(fileLength) || file.write("", 1) != 1))
        return false;
    // The RIFF size excludes its own 8-byte header, and the caller's write position is restored
    // afterwards.
    return file.seek(0) && writeChunkHeader("RIFF", quint32(fileLength - 8)) && file.seek(position);
}

qint64 BWFFile::impl::dataLength() const
{
    // The data never reach beyond the end of the file, whatever the header says.
    const qint64 available = std::max<qint64>(0, file.size() - dataOffset);
    // For example, dataOffset 44, file size 1044 and dataSize 2000 give 1000.
    return dataSize >= 0 ? std::min(dataSize, available) : available;
}

bool BWFFile::impl::openWith(OpenMode mode, const std::function<bool(OpenMode)>& openFile)
{
    // Write modes read any existing header so that its samples can be kept.
    if (mode & WriteOnly) {
        // Appending is done by positioning: a file opened for appending could not
        // have its header rewritten in place.
        if (!openFile(mode & ~(Text | Append))) {
            takeFileError();
            self->close();
            return false;
        }
        // Only little-endian headers are written, so a RIFX file is not rewritten.
        const bool found = read_header();
        // A RIFX header cannot be rewritten in little-endian form, so it is refused.
        if ((found && bigEndian) || (!found && !write_header())) {
            reportError(QFileDevice::WriteError, "Unable to update file header");
            self->close();
            return false;
        }
        // Keep the samples; the chunks after them are appended again on close.
        if (!file.resize(dataOffset + dataLength())) {
            takeFileError();
            self->close();
            return false;
        }
    } else {
        // Read modes drop WriteOnly, so the QFile is opened for reading only.
        if (!openFile(mode & ~(Text | WriteOnly))) {
            takeFileError();
            self->close();
            return false;
        }
        if (!read_header()) {
            reportError(QFileDevice::ReadError, "Unable to read file header");
            self->close();
            return false;
        }
    }
    return openFinish(mode);
}

bool BWFFile::impl::openFinish(OpenMode mode)
{
    // Unbuffered, so every read and write goes straight to readData and writeData, and thus to the
    // QFile at the offset seek set.
    if (!self->QIODevice::open(mode | Unbuffered)) {
        self->close();
        return false;
    }
    // Append starts after the last sample; otherwise position 0 is the first sample byte.
    const bool positioned = (mode & Append) ? self->seek(dataLength()) : self->seek(0);
    if (!positioned) {
        reportError(QFileDevice::WriteError, "Unable to initialize file header");
        self->close();
        return false;
    }
    return true;
}

// Creates the 602-byte fixed part on first use by any setter, stamped with the current UTC date
// and time and a random UUID.
QByteArray& BWFFile::impl::bextFixedPart()
{
    if (bext.isEmpty()) {
        bext = QByteArray(bextFixedSize, '\0');
        const QDateTime now = DriftingDateTimeSingleton::currentDateTimeUtc();
        std::memcpy(bext.data() + dateAt, now.date().toString(datePattern).toLatin1().constData(),
                    dateWidth);
        std::memcpy(bext.data() + timeAt, now.time().toString(timePattern).toLatin1().constData(),
                    timeWidth);
        const QByteArray uuid = QUuid::createUuid().toRfc4122();
        // The UUID fills UMID bytes 16 to 31; the other UMID bytes stay zero.
        std::memcpy(bext.data() + umidAt + 16, uuid.constData(), 16);
    }
    return bext;
}

QByteArray BWFFile::impl::bextText(int at, int width) const
{
    if (bext.isEmpty())
        return {};
    const char* field = bext.constData() + at;
    // Text ends at the first NUL or at the field width, whichever comes first, because a
    // full-width field has no terminator.
    return QByteArray(field, qsizetype(std::find(field, field + width, '\0') - field));
}

void BWFFile::impl::setBextText(int at, int width, const QByteArray& text)
{
    char* field = bextFixedPart().data() + at;
    // Longer text is cut and shorter text is zero-filled. For example, a 40-byte originator keeps
    // its first 32 bytes.
    const int n = std::min<int>(width, int(text.size()));
    std::memcpy(field, text.constData(), std::size_t(n));
    std::fill(field + n, field + width, '\0');
}

BWFFile::BWFFile(const QAudioFormat& format, QObject* parent)
    : QIODevice(parent), m_(std::make_unique<impl>(this, format))
{
}

BWFFile::BWFFile(const QAudioFormat& format, const QString& name, QObject* parent)
    : QIODevice(parent), m_(std::make_unique<impl>(this, format, name))
{
}

BWFFile::BWFFile(const QAudioFormat& format, const QString& name, const InfoDictionary& info,
                 QObject* parent)
    : QIODevice(parent), m_(std::make_unique<impl>(this, format, name, info))
{
}

BWFFile::~BWFFile()
{
    // close writes back a writable file's header before the QFile is released.
    if (isOpen())
        close();
    if (m_->file.isOpen())
        m_->file.close();
}

bool BWFFile::isSequential() const
{
    return m_->file.isSequential();
}

bool BWFFile::open(OpenMode mode)
{
    return m_->openWith(mode, [this](OpenMode fileMode) { return m_->file.open(fileMode); });
}

bool BWFFile::open(FILE* handle, OpenMode mode, QFileDevice::FileHandleFlags flags)
{
    // The handle overloads refuse a mode without ReadOnly before touching the file.
    if (!(mode & ReadOnly)) {
        m_->setOwnError(QFileDevice::OpenError, tr("Read or read/write access must be specified"));
        return false;
    }
    return m_->openWith(mode, [this, handle, flags](OpenMode fileMode) {
        return m_->file.open(handle, fileMode, flags);
    });
}

bool BWFFile::open(int fd, OpenMode mode, QFileDevice::FileHandleFlags flags)
{
    if (!(mode & ReadOnly)) {
        m_->setOwnError(QFileDevice::OpenError, tr("Read or read/write access must be specified"));
        return false;
    }
    return m_->openWith(
        mode, [this, fd, flags](OpenMode fileMode) { return m_->file.open(fd, fileMode, flags); });
}

void BWFFile::close()
{
    // QIODevice is closed first; update_header works on the QFile directly.
    if (isOpen())
        QIODevice::close();
    // Only a writable file with a known data offset gets its sizes and metadata written.
    if (m_->file.isOpen() && m_->file.isWritable() && m_->dataOffset >= 0)
        m_->update_header();
    if (m_->file.isOpen())
        m_->file.close();
}

qint64 BWFFile::size() const
{
    return m_->dataLength();
}

bool BWFFile::seek(qint64 pos)
{
    if (pos < 0) {
        m_->setOwnError(QFileDevice::PositionError, tr("Attempt to seek before beginning of data"));
        return false;
    }
    // Keeps pos() in data coordinates. The QFile then moves to the matching byte: pos 10 with
    // dataOffset 44 goes to file offset 54.
    QIODevice::seek(pos);
    if (!m_->file.seek(m_->dataOffset + pos)) {
        m_->takeFileError();
        return false;
    }
    return true;
}

qint64 BWFFile::readData(char* data, qint64 maxSize)
{
    // Clamped so that reads stop at the end of the data. For example, size 1000, pos 990 and
    // maxSize 64 read 10 bytes, and a pos past the end reads 0.
    const qint64 n = std::min(maxSize, std::max<qint64>(0, size() - pos()));
    return m_->file.read(data, n);
}

qint64 BWFFile::writeData(const char* data, qint64 maxSize)
{
    const qint64 written = m_->file.write(data, maxSize);
    // Once a write reaches the declared size, that size is dropped so dataLength and the closing
    // header follow the file's end. For example, dataSize 100, pos 90 and 20 written gives -1.
    if (written > 0 && m_->dataSize >= 0 && pos() + written >= m_->dataSize)
        m_->dataSize = -1;
    return written;
}

bool BWFFile::resize(qint64 n)
{
    QFile& file = m_->file;
    const qint64 oldLength = file.size();
    // Pulls the position back inside the new length before cutting.
    if (n < pos())
        seek(n);
    const bool resized = file.resize(m_->dataOffset + n);
    if (m_->dataSize >= 0) {
        // Whatever chunks followed the data become silent samples.
        const qint64 from = m_->dataOffset + m_->dataSize;
        const qint64 to = std::min(oldLength, file.size());
        if (to > from) {
            const qint64 position = file.pos();
            file.seek(from);
            file.write(QByteArray(to - from, '\0'));
            file.seek(position);
        }
        // From here on the data run to the file's end.
        m_->dataSize = -1;
    }
    return resized;
}

bool BWFFile::reset()
{
    QFile& file = m_->file;
    if (!file.isOpen()) {
        m_->setOwnError(QFileDevice::WriteError, tr("File not open"));
        return false;
    }
    // Metadata is discarded, so close writes back only fmt and data.
    m_->info.clear();
    m_->bext.clear();
    const qint64 length = m_->dataLength();
    // The current length is pinned, so the steps below keep exactly these samples.
    m_->dataSize = length;

    // Only a header larger than write_header's is rebuilt. For example, offset 1000 with 70000
    // samples bytes moves blocks of 32768, 32768 and 4464 bytes down to offset 44.
    if (m_->dataOffset > createdHeaderSize) {
        const qint64 oldOffset = m_->dataOffset;
        if (!m_->write_header()) {
            m_->reportError(QFileDevice::WriteError, "Unable to update file header");
            return false;
        }
        // write_header cleared dataSize, so it is set again.
        m_->dataSize = length;
        // Copying front to back works because the new offset is below the old one, so no block is
        // overwritten before it is read.
        for (qint64 moved = 0; moved < length;) {
            if (!file.seek(oldOffset + moved)) {
                m_->takeFileError();
                return false;
            }
            const QByteArray block = file.read(std::min(moveBlock, length - moved));
            if (block.isEmpty())
                break; // fewer samples than the header said
            if (!file.seek(m_->dataOffset + moved) || file.write(block) != block.size()) {
                m_->takeFileError();
                return false;
            }
            moved += block.size();
        }
    }
    // Cuts everything after the samples.
    if (!file.resize(m_->dataOffset + m_->dataSize)) {
        m_->takeFileError();
        return false;
    }
    // Returns to data position 0.
    return QIODevice::reset();
}

QAudioFormat BWFFile::format() const
{
    return m_->format;
}
quint16 BWFFile::bitsPerSample() const
{
    return m_->bitsPerSample;
}
quint16 BWFFile::blockAlign() const
{
    return m_->blockAlign;
}
bool BWFFile::isBigEndian() const
{
    return m_->bigEndian;
}
BWFFile::InfoDictionary& BWFFile::list_info()
{
    return m_->info;
}

QByteArray BWFFile::bext_description() const
{
    return m_->bextText(descriptionAt, descriptionWidth);
}
void BWFFile::bext_description(const QByteArray& text)
{
    m_->setBextText(descriptionAt, descriptionWidth, text);
}
QByteArray BWFFile::bext_originator() const
{
    return m_->bextText(originatorAt, originatorWidth);
}
void BWFFile::bext_originator(const QByteArray& text)
{
    m_->setBextText(originatorAt, originatorWidth, text);
}
QByteArray BWFFile::bext_originator_reference() const
{
    return m_->bextText(originatorReferenceAt, originatorReferenceWidth);
}
void BWFFile::bext_originator_reference(const QByteArray& text)
{
    m_->setBextText(originatorReferenceAt, originatorReferenceWidth, text);
}

QDateTime BWFFile::bext_origination_date_time() const
{
    if (m_->bext.isEmpty())
        return {};
    // A field that fails to parse yields an invalid date or time.
    const QDate date =
        QDate::fromString(QString::fromLatin1(m_->bextText(dateAt, dateWidth)), datePattern);
    const QTime time =
        QTime::fromString(QString::fromLatin1(m_->bextText(timeAt, timeWidth)), timePattern);
    return QDateTime(date, time, Qt::UTC);
}

// Stores the date and time parts as given, without converting them to UTC.
void BWFFile::bext_origination_date_time(const QDateTime& dateTime)
{
    m_->setBextText(dateAt, dateWidth, dateTime.date().toString(datePattern).toLatin1());
    m_->setBextText(timeAt, timeWidth, dateTime.time().toString(timePattern).toLatin1());
}

quint64 BWFFile::bext_time_reference() const
{
    // Combined from two little-endian 32-bit halves. For example, high 1 and low 2 give
    // 4294967298.
    return quint64{m_->bextNumber<quint32>(timeReferenceHighAt)} << 32 |
           m_->bextNumber<quint32>(timeReferenceLowAt);
}

void BWFFile::bext_time_reference(quint64 reference)
{
    m_->setBextNumber<quint32>(timeReferenceLowAt, quint32(reference));
    m_->setBextNumber<quint32>(timeReferenceHighAt, quint32(reference >> 32));
}

BWFFile::BextVersion BWFFile::bext_version() const
{
    return BextVersion(m_->bextNumber<quint16>(versionAt));
}
void BWFFile::bext_version(BextVersion version)
{
    m_->setBextNumber<quint16>(versionAt, quint16(version));
}

BWFFile::UMID BWFFile::bext_umid() const
{
    UMID umid{};
    if (!m_->bext.isEmpty())
        std::memcpy(umid.data(), m_->bext.constData() + umidAt, umid.size());
    return umid;
}
void BWFFile::bext_umid(const UMID& umid)
{
    std::memcpy(m_->bextFixedPart().data() + umidAt, umid.data(), umid.size());
}

quint16 BWFFile::bext_loudness_value() const
{
    return m_->bextNumber<quint16>(loudnessValueAt);
}
void BWFFile::bext_loudness_value(quint16 v)
{
    m_->setBextNumber<quint16>(loudnessValueAt, v);
}
quint16 BWFFile::bext_loudness_range() const
{
    return m_->bextNumber<quint16>(loudnessRangeAt);
}
void BWFFile::bext_loudness_range(quint16 v)
{
    m_->setBextNumber<quint16>(loudnessRangeAt, v);
}
quint16 BWFFile::bext_max_true_peak_level() const
{
    return m_->bextNumber<quint16>(maxTruePeakAt);
}
void BWFFile::bext_max_true_peak_level(quint16 v)
{
    m_->setBextNumber<quint16>(maxTruePeakAt, v);
}
quint16 BWFFile::bext_max_momentary_loudness() const
{
    return m_->bextNumber<quint16>(maxMomentaryAt);
}
void BWFFile::bext_max_momentary_loudness(quint16 v)
{
    m_->setBextNumber<quint16>(maxMomentaryAt, v);
}
quint16 BWFFile::bext_max_short_term_loudness() const
{
    return m_->bextNumber<quint16>(maxShortTermAt);
}
void BWFFile::bext_max_short_term_loudness(quint16 v)
{
    m_->setBextNumber<quint16>(maxShortTermAt, v);
}

QByteArray BWFFile::bext_coding_history() const
{
    // Bytes after the fixed part; empty when there are none.
    return m_->bext.size() > bextFixedSize ? m_->bext.mid(bextFixedSize) : QByteArray();
}

void BWFFile::bext_coding_history(const QByteArray& history)
{
    QByteArray& bext = m_->bextFixedPart();
    bext.truncate(bextFixedSize);
    // History stops at its first NUL, so "abc\0def" stores "abc", and it replaces any earlier
    // history.
    bext.append(history.left(history.indexOf('\0') < 0 ? history.size() : history.indexOf('\0')));
}

bool BWFFile::copy(const QString& newName)
{
    // Closing first finishes a writable file's header, so the copy gets the complete file.
    close();
    return m_->file.copy(newName);
}

bool BWFFile::remove()
{
    close();
    return m_->file.remove();
}

bool BWFFile::rename(const QString& newName)
{
    close();
    return m_->file.rename(newName);
}

bool BWFFile::exists() const
{
    return m_->file.exists();
}
bool BWFFile::link(const QString& newName)
{
    // Unlike copy, rename and remove, this does not close the file.
    return m_->file.link(newName);
}
void BWFFile::setFileName(const QString& name)
{
    m_->file.setFileName(name);
}
QString BWFFile::fileName() const
{
    return m_->file.fileName();
}
QString BWFFile::symLinkTarget() const
{
    return m_->file.symLinkTarget();
}
QFileDevice::Permissions BWFFile::permissions() const
{
    return m_->file.permissions();
}

bool BWFFile::setPermissions(QFileDevice::Permissions permissions)
{
    const bool done = m_->file.setPermissions(permissions);
    if (!done)
        m_->takeFileError();
    return done;
}

bool BWFFile::flush()
{
    const bool done = m_->file.flush();
    if (!done)
        m_->takeFileError();
    return done;
}

int BWFFile::handle() const
{
    const int fd = m_->file.handle();
    if (fd < 0)
        m_->takeFileError();
    return fd;
}

uchar* BWFFile::map(qint64 offset, qint64 size, QFileDevice::MemoryMapFlags flags)
{
    // offset counts from the first sample byte, so 0 maps the start of the data body.
    uchar* address = m_->file.map(m_->dataOffset + offset, size, flags);
    if (!address)
        m_->takeFileError();
    return address;
}

bool BWFFile::unmap(uchar* address)
{
    const bool done = m_->file.unmap(address);
    if (!done)
        m_->takeFileError();
    return done;
}

QFileDevice::FileError BWFFile::error() const
{
    // An error set by BWFFile itself takes precedence over the QFile's.
    return m_->error != QFileDevice::NoError ? m_->error : m_->file.error();
}

void BWFFile::unsetError()
{
    m_->error = QFileDevice::NoError;
    m_->file.unsetError();
}
