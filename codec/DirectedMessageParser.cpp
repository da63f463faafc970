/*
 * Parses one line in stages driven by parseTokensForLine. First it upper-cases the line while
 * keeping a map back to the original positions, then takes an optional sender prefix. parseAddress
 * then tries a relay path, a single callsign, an "@" group or a path opening with ">", and
 * findCommandAt looks for one command after that. Finally every token and hop is mapped back to
 * line positions. The commands come from one table: sortedCommands orders it longest first for
 * matching, while commandToolTip looks rows up by their text. The regular expressions and the
 * sorted list are function-local statics built on first use.
 */
#include "DirectedMessageParser.h"

#include "codec/Varicode.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

using Span = DirectedMessageParser::Span;
using Token = DirectedMessageParser::Token;

const QRegularExpression& callsignWordRe()
{
    // The pattern is unanchored, so isCallsignWord also checks that the match starts at 0 and
    // covers the whole word.
    static const QRegularExpression re(QStringLiteral("[@]?[A-Z0-9/]+"));
    return re;
}

const QRegularExpression& relayPathRe()
{
    // Anchored at the start, and needs at least one "> hop" after the first word, so a lone
    // callsign never matches. Spaces around ">" are allowed, as in "K1ABC > W2XYZ".
    static const QRegularExpression re(
        QStringLiteral(R"(^([@]?[A-Z0-9/]+)(\s*>\s*[@]?[A-Z0-9/]+)+)"));
    return re;
}

const QRegularExpression& partialRelayPathRe()
{
    // The same tail without a first word. It matches text such as "> W2XYZ>W3DEF", whose first hop
    // is the selected station.
    static const QRegularExpression re(QStringLiteral(R"(^(\s*>\s*[@]?[A-Z0-9/]+)+)"));
    return re;
}

const QRegularExpression& hopCallsignRe()
{
    // The whole word in hop form: an optional prefix of up to four characters plus "/", then a
    // base whose digit comes second or third and is followed by up to three letters, then an
    // optional "/" suffix. "K1ABC" passes.
    static const QRegularExpression re(QStringLiteral(
        R"(^\b(?<prefix>[A-Z0-9]{1,4}\/)?(?<base>([0-9A-Z])?([0-9A-Z])([0-9])([A-Z])?([A-Z])?([A-Z])?)(?<suffix>\/[A-Z0-9]{1,4})?\b$)"));
    return re;
}

const QRegularExpression& messageIdRe()
{
    // Digits only; parseMessageIdArgument checks the int range separately.
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return re;
}

const QRegularExpression& gridLocatorRe()
{
    // Four, six, eight or ten characters in alternating letter and digit pairs, such as "FN42" or
    // "FN42AB".
    static const QRegularExpression re(
        QStringLiteral("^[A-R]{2}[0-9]{2}(?:[A-X]{2}(?:[0-9]{2}(?:[A-X]{2}(?:[0-9]{2})?)?)?)?$"));
    return re;
}

bool isCallsignWord(const QString& word)
{
    const QRegularExpressionMatch match = callsignWordRe().match(word);
    return match.hasMatch() && match.capturedStart() == 0 && match.capturedLength() == word.size();
}

bool isHopCallsign(const QString& hop)
{
    return !hop.startsWith(u'@') && hopCallsignRe().match(hop).hasMatch();
}

int firstNonSpace(const QString& text, int from)
{
    // Only the space character counts as blank. A negative from starts at 0, and -1 means only
    // spaces remain.
    for (int i = std::max(from, 0); i < text.size(); ++i) {
        if (text.at(i) != u' ')
            return i;
    }
    return -1;
}

int nextSpaceOrEnd(const QString& text, int from)
{
    const int space = text.indexOf(u' ', from);
    // Returns text.size() when no space follows, so the word runs to the end.
    return space < 0 ? int(text.size()) : space;
}

QString hopText(const QString& path, const Span& hop)
{
    return path.mid(hop.start, hop.length);
}

QStringList hopTexts(const QString& path, const QList<Span>& hops)
{
    QStringList texts;
    for (const Span& hop : hops)
        texts << hopText(path, hop);
    return texts;
}

// The upper-cased line, and where each of its code units came from in the line.
// Upper-casing can lengthen a character ("ß" becomes "SS", "ŉ" becomes "ʼN"), so
// positions found in the upper-cased text are moved back before they are handed
// out. It never shortens one, so an unchanged length means positions agree.
class UpperCasedLine
{
public:
    explicit UpperCasedLine(const QString& line) : m_text(line.toUpper())
    {
        // When the length is the same, no character grew. m_sourceStart then stays empty and
        // toLine passes positions through.
        if (m_text.size() == line.size())
            return;
        m_text.clear();
        // Otherwise the line is upper-cased character by character, with a surrogate pair treated
        // as one character. For each code unit produced it records the start and end of the source
        // character, so "ß" yields two entries that both point at the same source range.
        for (int i = 0; i < line.size();) {
            const bool pair = line.at(i).isHighSurrogate() && i + 1 < line.size() &&
                              line.at(i + 1).isLowSurrogate();
            const int width = pair ? 2 : 1;
            const QString upper = line.mid(i, width).toUpper();
            m_text += upper;
            for (int k = 0; k < upper.size(); ++k) {
                m_sourceStart.append(i);
                m_sourceEnd.append(i + width);
            }
            i += width;
        }
    }

    const QString& text() const { return m_text; }

    // A stretch of the upper-cased text as the stretch of the line that produced
    // it, widened to whole characters of the line.
    Span toLine(int start, int length) const
    {
        if (m_sourceStart.isEmpty() || length <= 0)
            return {start, length};
        // Example: the line "ß K1ABC" upper-cases to "SS K1ABC". The stretch (3, 5) holding
        // "K1ABC" maps to from 2 and end 7, giving (2, 5). start + length must stay within the
        // upper-cased text.
        const int from = m_sourceStart.at(start);
        return {from, m_sourceEnd.at(start + length - 1) - from};
    }

private:
    QString m_text;
    QList<int> m_sourceStart; // empty when the positions of both texts agree
    QList<int> m_sourceEnd;
};

Token relayToken(const QString& path, const DirectedMessageParser::RelayHops& relay, bool partial)
{
    Token token;
    token.start = 0;
    // The token starts at position 0 of path and ends after the last accepted hop. A partial
    // path's leading ">" is therefore inside the pill, while rejected trailing hops are not.
    token.length = relay.end;
    token.kind = DirectedMessageParser::Relay;
    token.toolTip = DirectedMessageParser::relayToolTip(hopTexts(path, relay.hops));
    token.hops = relay.hops;
    // The last accepted hop is the final recipient that the highlighter makes bold.
    token.finalHopIndex = int(relay.hops.size()) - 1;
    token.partialRelay = partial;
    return token;
}

Token addressToken(DirectedMessageParser::TokenKind kind, int start, const QString& text)
{
    Token token;
    token.start = start;
    token.length = int(text.size());
    token.kind = kind;
    token.toolTip = (kind == DirectedMessageParser::Group ? QStringLiteral("Group call to %1")
                                                          : QStringLiteral("Directed to %1"))
                        .arg(text);
    return token;
}

Token commandToken(const DirectedMessageParser::CommandMatch& match, const QString& toolTip)
{
    Token token;
    token.start = match.start;
    token.length = match.length;
    token.kind = DirectedMessageParser::Command;
    token.toolTip = toolTip;
    return token;
}

// Finds the address at the start of rest; returns the position where it ends,
// or -1 when rest opens with no address.
int parseAddress(const QString& rest, const QString& selected, QList<Token>& tokens)
{
    // A relay path needs two accepted hops. With exactly one, only the first hop becomes a plain
    // Recipient. With none, the forms below are tried.
    if (const QRegularExpressionMatch path = relayPathRe().match(rest); path.hasMatch()) {
        const QString text = path.captured(0);
        const auto relay = DirectedMessageParser::parseRelayHops(text, false, QString());
        if (relay.validCount >= 2) {
            tokens << relayToken(text, relay, false);
            return relay.end;
        }
        if (relay.validCount == 1) {
            const Span hop = relay.hops.first();
            tokens << addressToken(DirectedMessageParser::Recipient, hop.start, hopText(text, hop));
            return hop.start + hop.length;
        }
    }

    // The first word runs up to the first space. A callsign word becomes a Recipient, and an "@"
    // word becomes a Group only if Varicode::isCompoundCallsign accepts it.
    const QString first = rest.left(nextSpaceOrEnd(rest, 0));
    if (!first.isEmpty()) {
        if (!first.startsWith(u'@')) {
            if (isCallsignWord(first) && Varicode::isValidCallsign(first, nullptr)) {
                tokens << addressToken(DirectedMessageParser::Recipient, 0, first);
                return int(first.size());
            }
        } else if (Varicode::isCompoundCallsign(first)) {
            tokens << addressToken(DirectedMessageParser::Group, 0, first);
            return int(first.size());
        }
    }

    // Applies only when rest opens with ">" directly, with no leading space. parseRelayHops then
    // checks the selected station as the path's start.
    if (rest.startsWith(u'>')) {
        if (const QRegularExpressionMatch path = partialRelayPathRe().match(rest);
            path.hasMatch()) {
            const QString text = path.captured(0);
            const auto relay = DirectedMessageParser::parseRelayHops(text, true, selected);
            if (relay.validCount >= 1) {
                tokens << relayToken(text, relay, true);
                return relay.end;
            }
        }
    }
    // -1 tells parseTokensForLine that no address opened the text.
    return -1;
}

// clang-format off
constexpr DirectedMessageParser::CommandInfo kCommands[] = {
    {"AGN?", "Request: Please repeat", false, false, nullptr, ""},
    {"QSL?", "Query: Did you receive?", false, false, nullptr, ""},
    {"HW CPY?", "Query: How do you copy me?", false, false, nullptr, ""},
    {"SNR?", "Query: Request signal report", false, false, nullptr, ""},
    {"INFO?", "Query: Request station information", false, false, nullptr, ""},
    {"GRID?", "Query: Request grid locator", false, false, nullptr, ""},
    {"STATUS?", "Query: Request station status", false, false, nullptr, ""},
    {"QUERY MSGS?", "Query: Do you have stored messages for me?", false, false, nullptr, ""},
    {"HEARING?", "Query: What stations do you hear?", false, false, nullptr, ""},
    {"MSG TO:", "Store message for later retrieval by %1", true, false,
     &DirectedMessageParser::parseCallsignArgument, "[target callsign is missing]"},
    {"HEARTBEAT SNR", "Heartbeat signal report", false, false, nullptr, ""},
    {"QUERY MSGS", "Query: Do you have stored messages for me?", false, false, nullptr, ""},
    {"QUERY CALL", "Query: Can you reach %1?", true, false,
     &DirectedMessageParser::parseQueryCallArgument, "[target callsign is missing]"},
    {"QUERY MSG", "Query: Deliver stored message %1", true, false,
     &DirectedMessageParser::parseMessageIdArgument, "[message id is missing]"},
    {"QUERY", "Generic query", false, false, nullptr, ""},
    {"DIT DIT", "Two dits - casual sign-off", false, false, nullptr, ""},
    {"STATUS", "Station status message", false, false, nullptr, ""},
    {"HEARING", "Stations heard list", false, false, nullptr, ""},
    {"CMD", "Generic command", false, false, nullptr, ""},
    {"MSG", "Send a complete message", false, false, nullptr, ""},
    {"NACK", "Negative acknowledge", false, false, nullptr, ""},
    {"ACK", "Acknowledge receipt", false, false, nullptr, ""},
    {"SNR", "Signal report value", false, false, nullptr, ""},
    {"QSL", "Confirm: I received your message", false, false, nullptr, ""},
    {"INFO", "Station information", false, false, nullptr, ""},
    {"GRID", "My grid locator is %1", true, false,
     &DirectedMessageParser::parseGridArgument, "[grid locator is missing]"},
    {"73", "Best regards - end of contact", false, false, nullptr, ""},
    {"YES", "Affirmative", false, false, nullptr, ""},
    {"NO", "Negative", false, false, nullptr, ""},
    {"RR", "Roger received", false, false, nullptr, ""},
    {"SK", "End of contact - signing off", false, false, nullptr, ""},
    {"FB", "Fine business - excellent", false, false, nullptr, ""},
    {"CQ CQ CQ", "Calling all stations. Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"CQ CONTEST", "Calling all stations (contest). Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"CQ FIELD", "Calling all stations (field day). Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"CQ DX", "Calling all stations (DX). Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"CQ QRP", "Calling all stations (low power). Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"CQ FD", "Calling all stations (field day). Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"CQ CQ", "Calling all stations. Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"CQ", "Calling all stations. Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"HB", "Heartbeat - automatic presence beacon. Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
    {"HEARTBEAT", "Heartbeat - automatic presence beacon. Your location is %1.", true, true,
     &DirectedMessageParser::parseGridArgument, "not specified"},
};
// clang-format on

} // namespace

std::span<const DirectedMessageParser::CommandInfo> DirectedMessageParser::commandTable()
{
    // Declaration order, the same order that commandToolTip walks.
    return kCommands;
}

const QList<const DirectedMessageParser::CommandInfo*>& DirectedMessageParser::sortedCommands()
{
    // Longest first, so a command is never shadowed by a shorter one it starts with: "QUERY MSGS?"
    // (11) comes before "QUERY MSGS" (10), "QUERY MSG" (9) and "QUERY" (5). Commands of equal
    // length are ordered by strcmp, so the result does not depend on the sort's stability.
    static const QList<const CommandInfo*> sorted = [] {
        QList<const CommandInfo*> rows;
        for (const CommandInfo& info : kCommands)
            rows << &info;
        std::sort(rows.begin(), rows.end(), [](const CommandInfo* a, const CommandInfo* b) {
            const std::size_t la = std::strlen(a->command);
            const std::size_t lb = std::strlen(b->command);
            if (la != lb)
                return la > lb;
            return std::strcmp(a->command, b->command) < 0;
        });
        return rows;
    }();
    return sorted;
}

QList<DirectedMessageParser::Token>
DirectedMessageParser::parseTokensForLine(const QString& line, const QString& selectedCallsign)
{
    QList<Token> tokens;
    const UpperCasedLine upper(line);
    const QString& u = upper.text();
    const QString selected = selectedCallsign.toUpper();
    // Empty lines and lines opening with a backtick yield no tokens.
    if (u.isEmpty() || u.startsWith(u'`'))
        return tokens;

    int offset = 0;
    const int colon = int(u.indexOf(u':'));
    // The sender prefix needs a colon at position 1 or later, followed directly by a space. For
    // "K1ABC: W2XYZ SNR?" the colon is at 5, so the Sender token covers "K1ABC:" (0, 6) and rest
    // starts at offset 7.
    if (colon >= 1 && colon + 1 < u.size() && u.at(colon + 1) == u' ') {
        const QString sender = u.left(colon);
        if (isCallsignWord(sender) && !sender.startsWith(u'@') &&
            Varicode::isValidCallsign(sender, nullptr)) {
            Token token;
            token.start = 0;
            token.length = colon + 1;
            token.kind = Sender;
            token.toolTip = QStringLiteral("Sent from %1").arg(sender);
            tokens << token;
            offset = colon + 2;
        }
    }
    const QString rest = u.mid(offset);

    // After an address, a command may only follow it after spaces. In the example, "W2XYZ SNR?"
    // gives an address end of 5 and p of 6, and "SNR?" wins over "SNR" as the longer entry.
    const int addressEnd = parseAddress(rest, selected, tokens);
    if (addressEnd >= 0) {
        const int p = firstNonSpace(rest, addressEnd);
        if (p >= 0) {
            const CommandMatch match = findCommandAt(rest, p, false);
            if (match.found)
                tokens << commandToken(match, commandToolTip(match, selected, false));
        }
    } else if (const CommandMatch match = findCommandAt(rest, 0, true); match.found) {
        tokens << commandToken(match, commandToolTip(match, QString(), false));
    } else if (!selected.isEmpty()) {
        const CommandMatch directed = findCommandAt(rest, firstNonSpace(rest, 0), false);
        if (directed.found)
            tokens << commandToken(directed, commandToolTip(directed, selected, true));
    }

    // Maps tokens back to line positions. Sender tokens are already relative to u; the others add
    // offset. Hops are relative to a path that starts at rest's position 0, so they get the same
    // shift. In the example the command moves from 6 to 13.
    for (Token& token : tokens) {
        const int shift = token.kind == Sender ? 0 : offset;
        const Span span = upper.toLine(token.start + shift, token.length);
        token.start = span.start;
        token.length = span.length;
        for (Span& hop : token.hops)
            hop = upper.toLine(hop.start + shift, hop.length);
    }
    return tokens;
}

DirectedMessageParser::CommandMatch
DirectedMessageParser::findCommandAt(const QString& text, int index, bool standaloneOnly)
{
    CommandMatch match;
    // An out-of-range index, including -1 from firstNonSpace, finds nothing.
    if (index < 0 || index >= text.size())
        return match;

    const QStringView from = QStringView(text).mid(index);
    for (const CommandInfo* info : sortedCommands()) {
        const QLatin1String command(info->command);
        if (!from.startsWith(command))
            continue;
        const int after = index + int(command.size());
        const QChar last = command.back();
        // Commands ending in ":" or "?" may run straight into the next text; the others must end
        // at a space or at the end of the text. So "ACK" does not match "ACKED".
        if (last != u':' && last != u'?' && after < text.size() && text.at(after) != u' ')
            continue; // only the start of a longer word

        // The longest matching command decides. If it is not standalone, the search ends without a
        // match instead of trying shorter commands. So "HEARTBEAT SNR -5" at the start of an
        // unaddressed line finds nothing, although "HEARTBEAT" is standalone.
        if (standaloneOnly && !info->standalone)
            return match;
        match.found = true;
        match.info = info;
        match.command = command;
        match.start = index;
        match.length = int(command.size());
        if (info->takesArgument) {
            // The argument is the next word after any spaces. For "GRID FN42" the match grows to
            // length 9. A word the checker rejects leaves the match covering only the command,
            // with hasArgument false.
            const int wordStart = firstNonSpace(text, after);
            if (wordStart >= 0) {
                const int wordEnd = nextSpaceOrEnd(text, wordStart);
                const QStringView word = QStringView(text).mid(wordStart, wordEnd - wordStart);
                const std::optional<QString> argument =
                    info->parseArgument ? info->parseArgument(word) : word.toString();
                if (argument) {
                    match.hasArgument = true;
                    match.argument = *argument;
                    match.length = wordEnd - index;
                }
            }
        }
        return match;
    }

    // Reached only when no table command matched at index.
    if (!standaloneOnly && text.at(index) == u'?') {
        match.found = true;
        match.command = QStringLiteral("?");
        match.start = index;
        match.length = 1;
    }
    return match;
}

QString DirectedMessageParser::commandToolTip(const CommandMatch& match,
                                              const QString& selectedCallsign,
                                              bool directedToSelected)
{
    // The row is found by command text in declaration order, not through match.info. So the lone
    // "?", which has no row, gets "Command: ?".
    const auto row =
        std::find_if(std::begin(kCommands), std::end(kCommands), [&](const CommandInfo& info) {
            return match.command == QLatin1String(info.command);
        });
    QString text = row == std::end(kCommands) ? QStringLiteral("Command: %1").arg(match.command)
                                              : QString::fromUtf8(row->description);

    // "%1" is filled with the accepted argument, or else the row's missing-argument text, or else
    // "[...]". A bare "CQ" gives "Calling all stations. Your location is not specified."
    if (text.contains(QLatin1String("%1"))) {
        if (match.hasArgument)
            text = text.arg(match.argument);
        else if (match.info)
            text = text.arg(QString::fromUtf8(match.info->missingArgumentText));
        else
            text = text.arg(QStringLiteral("[...]"));
    }

    // Example: "SNR?" with selected "K1ABC" gives "Query: Request signal report. Directed to
    // selected K1ABC."
    if (directedToSelected && !selectedCallsign.isEmpty())
        return QStringLiteral("%1. Directed to selected %2.").arg(text, selectedCallsign);
    return text;
}

DirectedMessageParser::RelayHops
DirectedMessageParser::parseRelayHops(const QString& path, bool partial,
                                      const QString& selectedCallsign)
{
    RelayHops result;
    const auto isSeparator = [](QChar c) { return c == u' ' || c == u'>'; };
    QList<Span> hops;
    // Splits on spaces and ">" alike, so runs of separators produce no empty hops. Hop positions
    // are within path.
    for (int i = 0; i < path.size();) {
        if (isSeparator(path.at(i))) {
            ++i;
            continue;
        }
        int end = i;
        while (end < path.size() && !isSeparator(path.at(end)))
            ++end;
        hops.append({i, end - i});
        i = end;
    }
    // When nothing is accepted, validCount and end both stay 0.
    if (hops.isEmpty())
        return result;

    const QString first = hopText(path, hops.first());
    bool firstAccepted = false;
    // For a partial path, the selected station must be a valid non-group callsign and the first
    // written hop must have the hop form. Otherwise the first written hop must not be a group and
    // must pass Varicode's check.
    if (partial) {
        firstAccepted = !selectedCallsign.startsWith(u'@') &&
                        Varicode::isValidCallsign(selectedCallsign, nullptr) &&
                        isHopCallsign(first);
    } else {
        firstAccepted = !first.startsWith(u'@') && Varicode::isValidCallsign(first, nullptr);
    }
    if (!firstAccepted)
        return result;

    result.hops.append(hops.first());
    // Later hops are accepted while they have the hop form, and the scan stops at the first that
    // does not. With K1ABC accepted, "K1ABC>W2XYZ>@GRP>W3DEF" keeps two hops and an end of 11,
    // even though W3DEF would pass.
    for (qsizetype k = 1; k < hops.size() && isHopCallsign(hopText(path, hops.at(k))); ++k)
        result.hops.append(hops.at(k));
    result.validCount = int(result.hops.size());
    result.end = result.hops.last().start + result.hops.last().length;
    return result;
}

QString DirectedMessageParser::relayToolTip(const QStringList& hops)
{
    if (hops.isEmpty())
        return QString();
    if (hops.size() == 1)
        return QStringLiteral("Relay to %1").arg(hops.first());
    // All hops but the last form the route: [A, B, C, D] gives "Routing through A, B and C to D".
    return QStringLiteral("Routing through %1 to %2")
        .arg(joinHopList(hops.mid(0, hops.size() - 1)), hops.last());
}

QString DirectedMessageParser::joinHopList(const QStringList& items)
{
    // No items give an empty string, and one item is returned unchanged.
    if (items.size() <= 1)
        return items.value(0);
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.last();
}

std::optional<QString> DirectedMessageParser::parseCallsignArgument(QStringView word)
{
    const QString text = word.toString();
    // An empty word is rejected before Varicode sees it.
    if (text.isEmpty() || !Varicode::isValidCallsign(text, nullptr))
        return std::nullopt;
    return text;
}

std::optional<QString> DirectedMessageParser::parseQueryCallArgument(QStringView word)
{
    // One trailing "?" is dropped, so in "QUERY CALL K1ABC?" the word is checked as "K1ABC".
    if (word.endsWith(u'?'))
        word.chop(1);
    return parseCallsignArgument(word);
}

std::optional<QString> DirectedMessageParser::parseMessageIdArgument(QStringView word)
{
    const QString text = word.toString();
    if (!messageIdRe().match(text).hasMatch())
        return std::nullopt;
    bool fits = false;
    // Digits alone are not enough: a value beyond the int range, such as "99999999999", fails
    // toInt and is rejected.
    text.toInt(&fits);
    if (!fits)
        return std::nullopt;
    return text;
}

std::optional<QString> DirectedMessageParser::parseGridArgument(QStringView word)
{
    const QString text = word.toString();
    if (!gridLocatorRe().match(text).hasMatch())
        return std::nullopt;
    return text;
}
