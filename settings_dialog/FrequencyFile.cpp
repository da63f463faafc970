/*
 * Writes and reads the working-frequency file and reports read failures to the user. read checks
 * the magic, then the version, before any rows, chooses the row layout by version, and keeps the
 * rows only when the stream is healthy and fully used up. read_frequencies_file adds opening the
 * file and a warning box for each kind of failure.
 */
#include "settings_dialog/FrequencyFile.h"

#include "base/ListStreamReader.h"
#include "widgets/VELOXMessageBox.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>

namespace FrequencyFile {

namespace {
// No field of the file is encoded differently by any Qt 6 stream version.
constexpr auto stream_version = QDataStream::Qt_6_0;
} // namespace

void write(QIODevice& file, FrequencyList_v3::FrequencyItems const& items)
{
    QDataStream out{&file};
    out.setVersion(stream_version);
    // The magic is written as a qint32, and read undoes that cast when it compares.
    out << qint32(magic) << version << items;
}

ReadResult read(QIODevice& file)
{
    QDataStream in{&file};
    in.setVersion(stream_version);
    ReadResult result;
    qint32 file_magic = 0;
    in >> file_magic;
    // Read as signed, compared as unsigned, since the magic is above the qint32 maximum; the
    // status check catches a file shorter than four bytes.
    if (quint32(file_magic) != magic || in.status() != QDataStream::Ok) {
        result.error = ReadResult::WrongMagic;
        return result;
    }
    qint32 file_version = 0;
    in >> file_version;
    // An unsigned compare makes a negative version too new: -1 becomes 0xFFFFFFFF, above 103. A
    // failed read is Corrupt, not TooNew.
    if (quint32(file_version) > quint32(version) || in.status() != QDataStream::Ok) {
        result.error = in.status() == QDataStream::Ok ? ReadResult::TooNew : ReadResult::Corrupt;
        return result;
    }
    // Version 102 rows have no description; each one is moved into the current row type with an
    // empty description.
    if (file_version == 102) {
        FrequencyList_v2::FrequencyItems old_items;
        read_list(in, old_items);
        for (auto const& item : old_items)
            result.items.append({item.frequency, item.mode, item.region, QString{}});
    } else {
        read_list(in, result.items);
    }
    // Any stream error or leftover bytes discard every row read, so a partly read list is never
    // returned.
    if (in.status() != QDataStream::Ok || !in.atEnd()) {
        result.items.clear();
        result.error = ReadResult::Corrupt;
    }
    return result;
}

} // namespace FrequencyFile

namespace {

// A local tr in the "Configuration::impl" translation context.
QString tr(char const* text)
{
    return QCoreApplication::translate("Configuration::impl", text);
}

} // namespace

FrequencyList_v3::FrequencyItems read_frequencies_file(QString const& path, QWidget* parent)
{
    QFile file{path};
    if (!file.open(QIODevice::ReadOnly)) {
        VELOXMessageBox::warning_message(parent, tr("Unable to open frequencies file"));
        return {};
    }
    auto result = FrequencyFile::read(file);
    QString reason;
    switch (result.error) {
    case FrequencyFile::ReadResult::None:
        // The only path that returns rows; every other case falls through to the warning.
        return std::move(result.items);
    case FrequencyFile::ReadResult::WrongMagic:
        reason = tr("Incorrect file magic");
        break;
    case FrequencyFile::ReadResult::TooNew:
        reason = tr("Version is too new");
        break;
    case FrequencyFile::ReadResult::Corrupt:
        reason = tr("Contents corrupt");
        break;
    }
    VELOXMessageBox::warning_message(parent, tr("Not a valid frequencies file"), reason);
    return {};
}
