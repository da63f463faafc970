// Typed lines through the directed-message parser and the transmit text's
// highlighter, which maps the parser's positions back onto the text.
//
// Input: the selected callsign, ended by a line feed, then the transmit text.

#include "codec/DirectedMessageHighlighter.h"
#include "codec/DirectedMessageParser.h"
#include "fuzz/FuzzEnvironment.h"

#include <QByteArray>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const input(reinterpret_cast<char const*>(data), qsizetype(size));
    qsizetype const newline = input.indexOf('\n');
    if (newline < 0)
        return 0;
    QString const selected = QString::fromUtf8(input.left(newline));
    QString const text = QString::fromUtf8(input.mid(newline + 1));

    for (QString const& line : text.split(u'\n'))
        DirectedMessageParser::parseTokensForLine(line, selected);

    QTextDocument document;
    DirectedMessageHighlighter highlighter{&document};
    highlighter.setSelectedCallsign(selected.toUpper());
    document.setPlainText(text);
    return 0;
}
