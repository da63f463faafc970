#pragma once

#include <QString>

#include <functional>
#include <optional>

class Configuration;
class QMenu;

// The directed query menu: every directed message commonly sent to one other
// station (questions, relay and store requests, inbox queries, courtesy
// phrases), 27 entries in four groups. Choosing one writes the message,
// addressed to the station selected at that moment, into the compose box; most
// questions and phrases are sent at once when the settings ask for directed
// messages to be sent as soon as they are chosen.
class DirectedQueryMenu
{
public:
    // What the menu asks of the window when it is built and when an entry is
    // chosen.
    struct Hooks
    {
        // The selected callsign, or empty.
        std::function<QString()> selectedCallsign;
        // The signal report of a heard station; none when it was not heard.
        std::function<std::optional<int>(QString const& callsign)> snrOf;
        // The reply template with its macros replaced.
        std::function<QString()> replyText;
        // Replaces the compose box's text, selecting the first bracketed
        // placeholder when asked.
        std::function<void(QString const& text, bool selectPlaceholder)> compose;
        // Starts sending the compose box.
        std::function<void()> send;
    };

    // One entry: its label (with the callsign left out), whether it needs a
    // station that is not a group of everyone, the text it writes ("%1" the
    // callsign), and what it does after writing.
    struct Entry
    {
        QString label;
        QString text;
        bool needsStation;
        bool selectsPlaceholder;
        bool sends;
    };

    // Appends the entries to `menu`, enabled as things stand now; `allCall`
    // says whether the selected callsign is "@ALLCALL" or "@HB".
    static void build(QMenu* menu, bool allCall, Configuration const& configuration,
                      Hooks const& hooks);
};
