#pragma once

#include "views/DirectedQueryMenu.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

class ApplicationContext;
class ComposeMenus;
class InboxStorage;
class QAction;
class QMenu;
class QTableWidget;
class QTextEdit;
class TxFrameQueue;
struct CallActivity;
struct ReceivedActivity;

// The context menus of the band and call activity tables, the received text
// and the compose box, and the query menu of the selected station. They are
// built anew from the station as it stands each time one opens; their fixed
// entries are actions of their own (entry()), which the window connects to
// what they do. GUI thread.
class ContextMenus : public QObject
{
    Q_OBJECT

public:
    // The fixed entries.
    enum class Entry {
        ClearReceivedText,
        SaveReceivedText,
        ClearAllLists,
        ClearBandActivity,
        RemoveBandActivity,
        Log,
        ClearCallActivity,
        AddStation,
        RemoveStation,
        BlockStation,
        ShowInbox,
        StoreMessage,
        ClearCompose,
        RestoreCompose,
    };

    // What the menus ask of the window when they are built and when an entry
    // is chosen.
    struct Hooks
    {
        // The directed query menu's.
        DirectedQueryMenu::Hooks query;
        // Moves the offset to a station's.
        std::function<void(int offset)> jumpTo;
        // The waterfall's receive filter: whether it is on, and centring it.
        std::function<bool()> filterEnabled;
        std::function<void(int offset)> centerFilter;
        std::function<void(int submode)> setSubmode;
        // Clears the selected station (and the inbox's choice).
        std::function<void()> deselect;
        // Redraws the activity tables now.
        std::function<void()> redraw;
    };

    // The parts read stay the window's and outlive the menus.
    struct Parts
    {
        ReceivedActivity const& activity;
        CallActivity const& callActivity;
        InboxStorage& inbox;
        TxFrameQueue const& frames;
        ComposeMenus const& compose;
    };

    // The widgets whose menus these are; the fixed entries are their children.
    struct Widgets
    {
        QTextEdit* receivedText;
        QTableWidget* band;
        QTableWidget* calls;
        QTextEdit* compose;
    };

    ContextMenus(ApplicationContext const& context, Parts parts, Widgets widgets, Hooks hooks,
                 QObject* parent = nullptr);

    QAction* entry(Entry which) const { return entries_[std::size_t(which)]; }

    // The directed query menu for `call`.
    void buildQueryMenu(QMenu* menu, QString const& call) const;
    // Each shows its menu at `position` of its widget and deletes it when it
    // closes. A click on a row of one table clears the other's selection.
    void showBandActivityMenu(QPoint position);
    void showCallActivityMenu(QPoint position);
    void showReceivedTextMenu(QPoint position);
    void showComposeMenu(QPoint position);

private:
    // The jump entries for a station or offset: its offset, the filter there,
    // its speed and its time drift.
    void addJumpEntries(QMenu* menu, int offset, std::optional<int> submode,
                        std::optional<float> tdrift) const;
    // The saved messages, the queries, relaying via and deselecting the
    // selected station.
    void addSelectionEntries(QMenu* menu, QString const& selected, bool station) const;

    ApplicationContext const& context_;
    Parts parts_;
    Widgets widgets_;
    Hooks hooks_;
    std::array<QAction*, std::size_t(Entry::RestoreCompose) + 1> entries_{};
};
