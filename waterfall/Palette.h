#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QList>
#include <QString>

namespace WF {

// How the waterfall colours signal strength: a list of colours, the weakest
// signal's first, read from a ".pal" file and expanded into the plotter's
// table of 256 colours.
//
// A ".pal" file is UTF-8 text with one colour per line, "red;green;blue", each
// a decimal integer 0 to 255 with optional white space around it; lines end in
// LF or CR LF, the last one's terminator may be missing, and a file holds at
// most 256 lines, so every palette the designer can make reads back. Blank
// lines and comments are errors. An empty file is a palette of no colours.
//
// The reader is bounded by the format: it reads at most 257 lines of at most
// maxLineLength bytes each before it has either a palette or an error.
class Palette
{
    Q_DECLARE_TR_FUNCTIONS(WF::Palette)

public:
    using Colours = QList<QColor>;

    static constexpr int maxColours = 256;
    static constexpr int tableSize = 256;
    static constexpr qint64 maxLineLength = 1024;

    // Reads a ".pal" file (a file system path or one under ":/Palettes").
    // Throws std::runtime_error, with the message in the local 8-bit encoding,
    // when the file cannot be opened or is malformed.
    explicit Palette(QString const& path);
    explicit Palette(Colours const& colours = {});

    Colours const& colours() const { return m_colours; }

    // The plotter's colour table: exactly 256 opaque colours from the first
    // colour towards the last (which is only approached: step 256 / (n - 1)).
    // An empty palette becomes black to white, a one-colour palette black to
    // that colour. Throws std::runtime_error beyond 256 colours.
    Colours interpolate() const;

    // Runs the palette designer on a copy of the colours; true, with the
    // edited colours taken over, when the operator pressed OK.
    bool design();

private:
    Colours m_colours;
};

} // namespace WF
