#pragma once

#include "settings/FrequencyList.h"

class QIODevice;
class QWidget;

// The working-frequency file (".qrg"): a Qt data stream of the magic 0xADBCCBDB,
// a version (103 is written) and a list of working frequencies: 32-bit count,
// then per row the frequency in Hz (64-bit), the mode and the region as their
// key names (32-bit length counting a closing zero byte, the characters, the zero
// byte) and, from version 103 on, the description (Qt string). Version 102 rows
// have no description; versions 0 to 101 read as 103.
namespace FrequencyFile {

constexpr quint32 magic = 0xADBCCBDB;
constexpr qint32 version = 103;

void write(QIODevice& file, FrequencyList_v3::FrequencyItems const& items);

struct ReadResult
{
    enum Error { None, WrongMagic, TooNew, Corrupt };
    Error error{None};
    FrequencyList_v3::FrequencyItems items; // empty unless error is None
};

// Reads the whole device; the rows are read one by one, so a damaged count asks
// for no more memory than the bytes that are there.
ReadResult read(QIODevice& file);

} // namespace FrequencyFile

// Reads a working-frequency file; every failure is reported in a warning box
// parented to `parent` and gives an empty list.
FrequencyList_v3::FrequencyItems read_frequencies_file(QString const& path, QWidget* parent);
