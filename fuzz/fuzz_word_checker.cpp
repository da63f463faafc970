// Typed text through the dictionary word checker: the marking of a transmit
// text's words and the suggestions for each word.
//
// Input: a byte for the suggestion limit, then the text.

#include "codec/TesselChecker.h"
#include "fuzz/FuzzEnvironment.h"

#include <QTextEdit>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    int const limit = data[0];
    QString const text =
        QString::fromUtf8(reinterpret_cast<char const*>(data + 1), qsizetype(size - 1));

    QTextEdit editor;
    editor.setPlainText(text);
    TesselChecker::checkRange(editor.document(), 0, -1);

    for (QString const& word : text.split(u' ', Qt::SkipEmptyParts)) {
        bool found = false;
        TesselChecker::suggestions(word.toUpper(), limit, &found);
    }
    return 0;
}
