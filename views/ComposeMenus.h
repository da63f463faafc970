#pragma once

#include "engine/CallDetail.h"
#include "engine/ComposeMacros.h"

#include <QMap>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>

class Configuration;
class QAction;
class QMenu;
class QPushButton;
class QTextEdit;

// The compose area's menus, which the context menus of the compose box, the
// received text and the activity tables reuse: spelling suggestions for the
// word at a point, the saved messages, one relay entry per recent station, and
// cut, copy and paste. Their entries only put text into the compose box, and a
// saved message, as the compose area's macro buttons' texts, is sent at once
// when the settings say so; sending follows the ordinary path. GUI thread.
class ComposeMenus : public QObject
{
    Q_OBJECT

public:
    // What the menus ask of the window when they are built and when an entry
    // is chosen.
    struct Hooks
    {
        // The macro values of this moment.
        std::function<ComposeMacros::Values()> macroValues;
        // Puts text into the compose box at the cursor.
        std::function<void(QString const& text)> insert;
        // Sends the compose box's text.
        std::function<void()> send;
        // Puts "<callsign>>" in front of the compose text.
        std::function<void(QString const& text)> prependText;
        // The compose box's text.
        std::function<QString()> composeText;
        // Opens the settings at the saved messages.
        std::function<void()> editSavedMessages;
        // Writes the window's settings after a message was saved.
        std::function<void()> writeSettings;
    };

    ComposeMenus(Configuration& configuration, QMap<QString, CallDetail> const& calls, Hooks hooks,
                 QObject* parent = nullptr);

    // Puts text into the compose box, and sends it at once when the settings
    // send directed texts at once.
    void insertAndSend(QString const& text) const;

    // Marks the misspelt words of `edit` for the suggestions, while the
    // settings check spelling.
    void checkSpelling(QTextEdit* edit) const;
    // The spelling suggestions for the word under `point` of `edit`, when the
    // spell check marked it; then a separator. Nothing otherwise.
    void buildSuggestionsMenu(QMenu* menu, QTextEdit* edit, QPoint point) const;
    // The saved messages with their macros shown replaced; then editing them
    // and saving the compose text as one more.
    void buildSavedMessagesMenu(QMenu* menu) const;
    // One relay entry per station heard within the callsign aging.
    void buildRelayMenu(QMenu* menu) const;
    // Puts "<callsign>>" in front of the compose text; the caller owns it.
    QAction* buildRelayAction(QString const& callsign) const;
    // Cut, copy and paste for `edit`, enabled as it stands and kept so.
    static void buildEditMenu(QMenu* menu, QTextEdit* edit);
    // Fills the button's own menu anew and shows it under the button.
    static void popupButtonMenu(QPushButton* button, std::function<void(QMenu*)> const& fill);

private:
    Configuration& configuration_;
    QMap<QString, CallDetail> const& calls_;
    Hooks hooks_;
};
