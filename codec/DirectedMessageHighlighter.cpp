/*
 * Turns the tokens that DirectedMessageParser finds in each block into character formats. Each
 * token gets one format: its colours come from the scheme by token kind, its tooltip may be
 * rewritten against the selected callsign, and its TokenNumberProperty is the token's index in the
 * block. Relay tokens get a second, bold format laid over their final hop. The setters only store
 * state that the next highlightBlock pass reads, and a disabled highlighter sets no formats.
 */
#include "DirectedMessageHighlighter.h"

#include "codec/DirectedMessageParser.h"

#include <QBrush>
#include <QFont>
#include <QStringList>

namespace {

using Token = DirectedMessageParser::Token;

// A recipient or group other than the selected station replaces it as the
// addressee: the tooltip says so.
QString overrideToolTip(const QString& toolTip, const QString& selected, const QString& address)
{
    // The tooltip stays as it is when no station is selected or the address is the selected one.
    // For example, with selected "K1ABC" and address "W2XYZ", "Directed to W2XYZ" becomes
    // "Directed to W2XYZ. Overrides selected K1ABC."
    if (selected.isEmpty() || selected == address)
        return toolTip;
    return QStringLiteral("%1. Overrides selected %2.").arg(toolTip, selected);
}

// Upper-cased so that it compares with m_selectedCallsign, which is stored upper-case.
QString upperText(const QString& text, int start, int length)
{
    return text.mid(start, length).toUpper();
}

} // namespace

// The default scheme in PillColorScheme member order: recipient, command, group and sender
// backgrounds, each with white text.
DirectedMessageHighlighter::DirectedMessageHighlighter(QTextDocument* document)
    : QSyntaxHighlighter(document), m_colors{QColor(0x29, 0x80, 0xb9), Qt::white,
                                             QColor(0xe6, 0x7e, 0x22), Qt::white,
                                             QColor(0x16, 0xa0, 0x85), Qt::white,
                                             QColor(0x7f, 0x8c, 0x8d), Qt::white}
{
}

void DirectedMessageHighlighter::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

void DirectedMessageHighlighter::setPillColors(const PillColorScheme& colors)
{
    m_colors = colors;
}

void DirectedMessageHighlighter::setSelectedCallsign(const QString& callsign)
{
    m_selectedCallsign = callsign.toUpper();
}

// highlightBlock passes the same colour as pillColor and backgroundColor. pillColor goes into
// PillColorProperty for the renderer, and the other is the plain background brush.
QTextCharFormat DirectedMessageHighlighter::makePillFormat(const QColor& pillColor,
                                                           const QColor& textColor,
                                                           const QColor& backgroundColor,
                                                           int tokenNumber, const QString& toolTip,
                                                           bool bold) const
{
    QTextCharFormat format;
    format.setForeground(QBrush(textColor));
    format.setBackground(QBrush(backgroundColor));
    format.setProperty(PillColorProperty, pillColor);
    format.setProperty(TokenNumberProperty, tokenNumber);
    format.setToolTip(toolTip);
    if (bold)
        format.setFontWeight(QFont::Bold);
    return format;
}

void DirectedMessageHighlighter::highlightBlock(const QString& text)
{
    if (!m_enabled)
        return;

    // Token positions refer to text itself, so every token's text is cut from it
    // and upper-cased on its own.
    const QList<Token> tokens = DirectedMessageParser::parseTokensForLine(text, m_selectedCallsign);
    for (int number = 0; number < tokens.size(); ++number) {
        const Token& token = tokens.at(number);
        QColor background;
        QColor foreground;
        QString toolTip = token.toolTip;
        switch (token.kind) {
        case DirectedMessageParser::Sender:
            background = m_colors.senderBg;
            foreground = m_colors.senderFg;
            break;
        case DirectedMessageParser::Recipient:
            background = m_colors.recipientBg;
            foreground = m_colors.recipientFg;
            toolTip = overrideToolTip(token.toolTip, m_selectedCallsign,
                                      upperText(text, token.start, token.length));
            break;
        case DirectedMessageParser::Relay:
            background = m_colors.recipientBg;
            foreground = m_colors.recipientFg;
            // A partial path begins at the selected station, so the tooltip is rebuilt with that
            // station as the first hop. With selected "K1ABC" and path ">W2XYZ>W3DEF", it reads
            // "Routing through K1ABC and W2XYZ to W3DEF".
            if (token.partialRelay && !m_selectedCallsign.isEmpty()) {
                QStringList hops{m_selectedCallsign};
                for (const DirectedMessageParser::Span& hop : token.hops)
                    hops << upperText(text, hop.start, hop.length);
                toolTip = DirectedMessageParser::relayToolTip(hops);
            }
            break;
        case DirectedMessageParser::Command:
            background = m_colors.commandBg;
            foreground = m_colors.commandFg;
            break;
        case DirectedMessageParser::Group:
            background = m_colors.groupBg;
            foreground = m_colors.groupFg;
            toolTip = overrideToolTip(token.toolTip, m_selectedCallsign,
                                      upperText(text, token.start, token.length));
            break;
        }

        // This format covers the whole token, which for a relay includes the ">" separators and
        // the spaces between hops.
        setFormat(token.start, token.length,
                  makePillFormat(background, foreground, background, number, toolTip, false));
        // finalHopIndex is -1 when there is no final hop. The second format overrides the first
        // only on the final hop's stretch. It keeps the same token number, so the renderer still
        // sees one pill and only the weight differs.
        if (token.kind == DirectedMessageParser::Relay && token.finalHopIndex >= 0 &&
            token.finalHopIndex < token.hops.size()) {
            const DirectedMessageParser::Span& last = token.hops.at(token.finalHopIndex);
            setFormat(last.start, last.length,
                      makePillFormat(background, foreground, background, number, toolTip, true));
        }
    }
}
