#pragma once

// Finds the directed-message parts of one line of transmit text: an optional
// sender prefix ("CALL: "), an address (a callsign, a relay path of callsigns
// joined by ">", a relay path that starts at the selected station, or an "@"
// group) and one command with its argument. It only reads the line; the
// transmit-text highlighter paints what it finds.
//
// Matching is done on the upper-cased line, but every position handed out
// refers to the line as passed in, even where upper-casing changes the length
// ("ß" becomes "SS").
//
// Everything is static and safe to call from any thread: the sorted command
// list and the patterns are built once, on first use, and only read after.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

class DirectedMessageParser
{
public:
    enum TokenKind : int { Sender = 0, Recipient = 1, Relay = 2, Command = 3, Group = 4 };

    // A stretch of the line in UTF-16 code units.
    struct Span
    {
        int start = 0;
        int length = 0;
    };

    struct Token
    {
        int start = 0;
        int length = 0;
        TokenKind kind = Recipient;
        QString toolTip;
        QList<Span> hops;          // Relay: the accepted hops in path order
        int finalHopIndex = -1;    // Relay: index in hops of the final recipient
        bool partialRelay = false; // Relay: the path began with ">"
    };

    using ArgumentChecker = std::optional<QString> (*)(QStringView word);

    struct CommandInfo
    {
        const char* command;     // Latin-1, no leading space
        const char* description; // UTF-8, may hold "%1" for the argument
        bool takesArgument;
        bool standalone;                 // may open a line that carries no address
        ArgumentChecker parseArgument;   // null when the argument is not checked
        const char* missingArgumentText; // UTF-8, fills "%1" when no argument was accepted
    };

    struct CommandMatch
    {
        const CommandInfo* info = nullptr; // null for the lone "?"
        QString command;
        bool hasArgument = false;
        QString argument;
        int start = 0;
        int length = 0;
        bool found = false;
    };

    struct RelayHops
    {
        QList<Span> hops;
        int validCount = 0;
        int end = 0; // just after the last accepted hop
    };

    // At most one Sender, then at most one address (Recipient, Relay or Group),
    // then at most one Command token, in that order. selectedCallsign is the
    // station selected in the activity views, empty when none: it completes a
    // path that begins with ">" and lets a lone command count as directed to it.
    static QList<Token> parseTokensForLine(const QString& line, const QString& selectedCallsign);

    static QString relayToolTip(const QStringList& hops);

    // The command table in declaration order, and the order in which commands
    // are tried: longer commands first, so that "QUERY MSGS?" wins over "QUERY".
    static std::span<const CommandInfo> commandTable();
    static const QList<const CommandInfo*>& sortedCommands();

    // The steps of parseTokensForLine. Positions are those of the upper-cased text.
    static CommandMatch findCommandAt(const QString& text, int index, bool standaloneOnly);
    static QString commandToolTip(const CommandMatch& match, const QString& selectedCallsign,
                                  bool directedToSelected);
    static RelayHops parseRelayHops(const QString& path, bool partial,
                                    const QString& selectedCallsign);
    static QString joinHopList(const QStringList& items);

    static std::optional<QString> parseCallsignArgument(QStringView word);
    static std::optional<QString> parseQueryCallArgument(QStringView word);
    static std::optional<QString> parseMessageIdArgument(QStringView word);
    static std::optional<QString> parseGridArgument(QStringView word);
};
