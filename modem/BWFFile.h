/*
 * Declares BWFFile, whose QIODevice position and size count only sample bytes, together with
 * accessors for the metadata its impl holds in memory. Each bext getter returns an empty, zero or
 * invalid value when the file has no bext chunk, and the first bext setter creates one. Open must
 * come before reading or writing, and close writes the metadata back.
 */
#pragma once

#include <QAudioFormat>
#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QIODevice>
#include <QMap>
#include <QString>

#include <array>
#include <cstdio>
#include <memory>

// A RIFF WAVE file seen as its sample data only: position 0 is the first byte
// of the data chunk's body. The format, Broadcast Wave "bext" and LIST/INFO
// chunks are kept in memory and written back when a writable file is closed.
// Reads little-endian (RIFF) and big-endian (RIFX) files, writes little-endian.
class BWFFile : public QIODevice
{
    Q_OBJECT

public:
    using FourCC = std::array<char, 4>;
    using InfoDictionary = QMap<FourCC, QByteArray>;
    using UMID = std::array<quint8, 64>;

    // Stored as 16 bits in the bext version field; a file read from disk may hold a number that is
    // none of these.
    enum class BextVersion : quint16 { v0 = 0, v1 = 1, v2 = 2 };

    // format is what a new file's header is written from. Opening an existing file replaces its
    // channel count, rate and sample format with the fmt chunk's values.
    explicit BWFFile(const QAudioFormat&, QObject* parent = nullptr);
    BWFFile(const QAudioFormat&, const QString& name, QObject* parent = nullptr);
    // The dictionary is written as a LIST/INFO chunk when a writable file is closed.
    BWFFile(const QAudioFormat&, const QString& name, const InfoDictionary&,
            QObject* parent = nullptr);
    ~BWFFile() override;

    bool isSequential() const override;
    // Opening for writing keeps existing samples but drops the chunks after them until close.
    // Append starts at the end of the data, and a RIFX file cannot be opened for writing.
    bool open(OpenMode) override;
    // Both handle overloads refuse a mode without ReadOnly.
    bool open(FILE*, OpenMode, QFileDevice::FileHandleFlags = QFileDevice::DontCloseHandle);
    bool open(int fd, OpenMode, QFileDevice::FileHandleFlags = QFileDevice::DontCloseHandle);
    void close() override;
    // Bytes of sample data, never reaching past the end of the file.
    qint64 size() const override;
    bool seek(qint64) override;
    // Drops bext and INFO metadata, shrinks a larger header to the minimal one and rewinds to
    // position 0.
    bool reset() override;
    // Sets the sample length to n bytes; chunks that followed the data and fall inside the new
    // length become zeros.
    bool resize(qint64);

    QAudioFormat format() const;
    quint16 bitsPerSample() const;
    quint16 blockAlign() const;
    // True for a RIFX file, whose samples are stored (and read) big-endian.
    bool isBigEndian() const;
    // A live reference; edits reach disk when a writable file is closed.
    InfoDictionary& list_info();

    QByteArray bext_description() const;
    void bext_description(const QByteArray&);
    QByteArray bext_originator() const;
    void bext_originator(const QByteArray&);
    QByteArray bext_originator_reference() const;
    void bext_originator_reference(const QByteArray&);
    QDateTime bext_origination_date_time() const;
    void bext_origination_date_time(const QDateTime&);
    quint64 bext_time_reference() const;
    void bext_time_reference(quint64);
    BextVersion bext_version() const;
    void bext_version(BextVersion);
    UMID bext_umid() const;
    void bext_umid(const UMID&);
    quint16 bext_loudness_value() const;
    void bext_loudness_value(quint16);
    quint16 bext_loudness_range() const;
    void bext_loudness_range(quint16);
    quint16 bext_max_true_peak_level() const;
    void bext_max_true_peak_level(quint16);
    quint16 bext_max_momentary_loudness() const;
    void bext_max_momentary_loudness(quint16);
    quint16 bext_max_short_term_loudness() const;
    void bext_max_short_term_loudness(quint16);
    QByteArray bext_coding_history() const;
    void bext_coding_history(const QByteArray&);

    // copy, remove and rename close the file first.
    bool copy(const QString& newName);
    bool exists() const;
    bool link(const QString& newName);
    bool remove();
    bool rename(const QString& newName);
    void setFileName(const QString& name);
    QString fileName() const;
    QString symLinkTarget() const;
    QFileDevice::Permissions permissions() const;
    bool setPermissions(QFileDevice::Permissions);
    bool flush();
    int handle() const;
    // offset counts from the first sample byte.
    uchar* map(qint64 offset, qint64 size,
               QFileDevice::MemoryMapFlags flags = QFileDevice::NoOptions);
    bool unmap(uchar* address);
    // A code set by BWFFile itself comes before the QFile's; unsetError clears both.
    QFileDevice::FileError error() const;
    void unsetError();

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    class impl;
    std::unique_ptr<impl> m_;
};
