/*
 * Builds a palette's colour list from a ".pal" file or from a given list, expands it into the
 * plotter's 256-entry table, and lets the designer dialog replace it. The file constructor reads
 * one line at a time with readLine and checks each in turn for the line limit, a three-field
 * triplet and channel ranges, stopping at the first problem with a std::runtime_error.
 * interpolate() pads a list shorter than two colours and blends neighbouring colours linearly.
 * design() runs PaletteDesigner through DialogPresenter and keeps the colours only when the dialog
 * is accepted.
 */
#include "waterfall/Palette.h"

#include "waterfall/PaletteDesigner.h"

#include "widgets/DialogPresenter.h"

#include <QFile>

#include <stdexcept>

namespace WF {
namespace {

[[noreturn]] void fail(QString const& message)
{
    // The message is in the local 8-bit encoding; importPalette decodes it back with
    // fromLocal8Bit.
    throw std::runtime_error{message.toLocal8Bit().toStdString()};
}

// One line without its terminator; false at the end of the file. A line longer
// than the format allows is returned cut, flagged as too long.
bool readLine(QFile& file, QByteArray& line, bool& tooLong)
{
    if (file.atEnd())
        return false;
    // Reads up to maxLineLength + 3 bytes, which leaves room for the terminator. A line cut short
    // ends without a newline while more of the file remains; a last line with no terminator ends
    // at the end of the file and is not flagged.
    line = file.readLine(Palette::maxLineLength + 3);
    tooLong = !line.endsWith('\n') && !file.atEnd();
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return true;
}

} // namespace

Palette::Palette(QString const& path)
{
    QFile file{path};
    if (!file.open(QIODevice::ReadOnly))
        fail(tr("Error opening waterfall palette file \"%1\": %2.").arg(path, file.errorString()));

    QByteArray raw;
    bool tooLong = false;
    for (int number = 1; readLine(file, raw, tooLong); ++number) {
        // Checked before parsing, so the 257th line fails without being read further.
        if (number > maxColours)
            fail(tr("Error reading waterfall palette file \"%1:%2\" too many colors.")
                     .arg(path)
                     .arg(number));
        auto const fields = QString::fromUtf8(raw).split(';');
        // A cut line fails here as an invalid triplet rather than being parsed in part.
        if (tooLong || fields.size() != 3)
            fail(tr("Error reading waterfall palette file \"%1:%2\" invalid triplet.")
                     .arg(path)
                     .arg(number));
        int channels[3];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            // Surrounding white space is dropped; any other text makes toInt fail in base 10.
            channels[i] = fields[i].trimmed().toInt(&ok, 10);
            if (!ok || channels[i] < 0 || channels[i] > 255)
                fail(tr("Error reading waterfall palette file \"%1:%2\" invalid color.")
                         .arg(path)
                         .arg(number));
        }
        m_colours.append(QColor{channels[0], channels[1], channels[2]});
    }
}

Palette::Palette(Colours const& colours) : m_colours{colours} {}

Palette::Colours Palette::interpolate() const
{
    Colours colours = m_colours;
    // An empty list becomes black, white. A single colour c gets black put before it, giving
    // black, c, and no white is added.
    if (colours.size() < 2) {
        colours.prepend(QColor{Qt::black});
        if (colours.size() == 1)
            colours.append(QColor{Qt::white});
    }
    if (colours.size() > maxColours)
        fail(tr("Too many colours in palette."));

    auto const n = colours.size();
    // Table entries per gap between colours: 256 for two colours, 128 for three.
    double const step = static_cast<double>(tableSize) / static_cast<double>(n - 1);
    Colours table;
    table.reserve(tableSize);
    for (int i = 0; i < tableSize; ++i) {
        auto const k = static_cast<qsizetype>(i / step);
        // These guards keep lower and upper inside the list. With three colours, entry 200 has k =
        // 1, f = 72, and blends 72 / 128 of the way from colour 1 to colour 2.
        auto const lower = k >= n - 1 ? k - 1 : k;
        auto const upper = lower + 1 >= n ? lower : lower + 1;
        double const f = i - static_cast<double>(lower) * step;
        auto const channel = [&](float a, float b) {
            return static_cast<float>(a + static_cast<double>(b - a) * f / step);
        };
        QColor const& a = colours[lower];
        QColor const& b = colours[upper];
        table.append(QColor::fromRgbF(channel(a.redF(), b.redF()), channel(a.greenF(), b.greenF()),
                                      channel(a.blueF(), b.blueF()), 1.f));
    }
    return table;
}

bool Palette::design()
{
    PaletteDesigner designer{m_colours};
    if (DialogPresenter::current().run(designer) != QDialog::Accepted)
        return false;
    m_colours = designer.colours();
    return true;
}

} // namespace WF
