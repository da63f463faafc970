/*
 * Builds and pops up the right-click menus of the band-activity table, the call-activity table,
 * the received text and the compose box. Fixed entries are created once in the constructor, each
 * owned by its widget, and added to every new menu after their enabled state or text is set for
 * the current selection. Per-menu entries, such as jumps, speeds, drift and directed queries, are
 * made anew and die with the menu, which deletes itself on close. The selected callsign comes from
 * hooks_.query; ComposeMenus supplies the saved-message, relay, suggestion and edit entries.
 */
#include "views/ContextMenus.h"

#include "base/DriftingDateTime.h"
#include "codec/Varicode.h"
#include "engine/ApplicationContext.h"
#include "engine/CommandProcessor.h"
#include "engine/InboxStorage.h"
#include "engine/ReceivedActivity.h"
#include "engine/StationState.h"
#include "engine/TxFrameQueue.h"
#include "modem/VeloxSubmode.h"
#include "views/CallActivity.h"
#include "views/ComposeMenus.h"
#include "views/StationActions.h"
#include "views/TableSelection.h"

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QTextEdit>

#include <utility>

ContextMenus::ContextMenus(ApplicationContext const& context, Parts parts, Widgets widgets,
                           Hooks hooks, QObject* parent)
    : QObject{parent}, context_{context}, parts_{parts}, widgets_{widgets}, hooks_{std::move(hooks)}
{
    // Stores each action at its enum index in entries_, with `owner` as parent so it is deleted
    // with that widget.
    auto const add = [this](Entry which, QString const& text, QObject* owner) {
        entries_[std::size_t(which)] = new QAction{text, owner};
    };
    add(Entry::ClearReceivedText, tr("Clear"), widgets.receivedText);
    add(Entry::SaveReceivedText, tr("Save As..."), widgets.receivedText);
    // Shared by every menu here.
    add(Entry::ClearAllLists, tr("Clear All Lists"), this);
    add(Entry::ClearBandActivity, tr("Clear"), widgets.band);
    add(Entry::RemoveBandActivity, tr("Remove Activity"), widgets.band);
    add(Entry::Log, tr("Log..."), widgets.calls);
    add(Entry::ClearCallActivity, tr("Clear Entire List"), widgets.calls);
    add(Entry::AddStation, tr("Add New Station or Group..."), widgets.calls);
    add(Entry::RemoveStation, tr("Remove Station"), widgets.calls);
    add(Entry::BlockStation, tr("Block This Station"), widgets.calls);
    add(Entry::ShowInbox, tr("Show Message Inbox..."), widgets.calls);
    add(Entry::StoreMessage, tr("Store Message..."), widgets.calls);
    add(Entry::ClearCompose, tr("Clear"), widgets.compose);
    add(Entry::RestoreCompose, tr("Restore Previous Message"), widgets.compose);
}

void ContextMenus::buildQueryMenu(QMenu* menu, QString const& call) const
{
    // Whether the selection includes "@ALLCALL" is passed on, so the query menu can depend on it.
    DirectedQueryMenu::build(menu, CommandProcessor::isAllCallIncluded(call),
                             context_.configuration(), hooks_.query);
}

// A submode number read from a settings file or the inbox may name no
// submode: such a station offers no speed entry.
void ContextMenus::addJumpEntries(QMenu* menu, int offset, std::optional<int> submode,
                                  std::optional<float> tdrift) const
{
    menu->addAction(tr("Jump to %1Hz").arg(offset), this,
                    [this, offset] { hooks_.jumpTo(offset); });
    // The filter entry appears only while the filter is enabled.
    if (hooks_.filterEnabled())
        menu->addAction(tr("Center filter at %1Hz").arg(offset), this,
                        [this, offset] { hooks_.centerFilter(offset); });
    // The speed entry appears only for a valid submode that differs from the station's current
    // one.
    if (submode && Varicode::isSubmode(*submode) && *submode != context_.station().submode())
        menu->addAction(StationActions::speedEntryText(VELOX::Submode::name(*submode)), this,
                        [this, mode = *submode] { hooks_.setSubmode(mode); });
    // The drift entry sets the shared drift singleton directly rather than through a hook.
    if (tdrift) {
        auto const drift = StationActions::driftCorrectionMs(*tdrift);
        menu->addAction(tr("Jump to %1 ms time drift").arg(drift), this,
                        [drift] { DriftingDateTimeSingleton::getSingleton()->setDrift(drift); });
    }
    menu->addSeparator();
}

void ContextMenus::addSelectionEntries(QMenu* menu, QString const& selected, bool station) const
{
    // Relay is enabled only for a real station, Directed and Deselect for any non-empty selection.
    // The relay action is parented to the menu, so it is deleted with it.
    parts_.compose.buildSavedMessagesMenu(menu->addMenu(tr("Saved Messages...")));
    auto* const directed = menu->addMenu(tr("Directed to %1...").arg(selected));
    directed->setEnabled(!selected.isEmpty());
    buildQueryMenu(directed, selected);
    auto* const relay = parts_.compose.buildRelayAction(selected);
    relay->setParent(menu);
    relay->setText(tr("Relay via %1...").arg(selected));
    relay->setEnabled(station);
    menu->addAction(relay);
    auto* const deselect =
        menu->addAction(tr("Deselect %1").arg(selected), this, [this] { hooks_.deselect(); });
    deselect->setEnabled(!selected.isEmpty());
}

void ContextMenus::showBandActivityMenu(QPoint position)
{
    auto* const table = widgets_.band;
    // A click on a row clears the other table's selection first, so the callsign read next comes
    // from this table.
    if (table->itemAt(position))
        widgets_.calls->selectionModel()->clearSelection();
    auto const selected = hooks_.query.selectedCallsign();
    auto const allCall = CommandProcessor::isAllCallIncluded(selected);

    auto* const menu = new QMenu{table};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto hasOffset = false;
    // A row key of -1 marks a row without an offset. The jump entries take the submode and drift
    // of the offset's last frame; with no frames they are left out, and StationActions::jumpOffset
    // can drop the jump entries altogether.
    if (auto const data = selectedRowKey(*table); data && data->toInt() != -1) {
        hasOffset = true;
        auto const offset = data->toInt();
        auto const frames = parts_.activity.bandActivity.value(offset);
        std::optional<int> submode;
        std::optional<float> tdrift;
        if (!frames.isEmpty()) {
            submode = frames.last().submode;
            tdrift = frames.last().tdrift;
        }
        if (auto const jump = StationActions::jumpOffset(offset))
            addJumpEntries(menu, *jump, submode, tdrift);
    }
    // Logging needs a selection that does not include "@ALLCALL".
    entry(Entry::Log)->setEnabled(!selected.isEmpty() && !allCall);
    menu->addAction(entry(Entry::Log));
    menu->addSeparator();
    addSelectionEntries(menu, selected, !selected.isEmpty());
    menu->addSeparator();
    entry(Entry::RemoveBandActivity)->setEnabled(hasOffset);
    menu->addAction(entry(Entry::RemoveBandActivity));
    menu->addSeparator();
    menu->addAction(entry(Entry::ClearBandActivity));
    menu->addAction(entry(Entry::ClearAllLists));
    menu->popup(table->mapToGlobal(position));
    // popup() does not block, so the redraw runs while the menu is open and shows the cleared
    // selection.
    hooks_.redraw();
}

void ContextMenus::showCallActivityMenu(QPoint position)
{
    auto* const table = widgets_.calls;
    if (table->itemAt(position))
        widgets_.band->selectionModel()->clearSelection();
    auto const selected = hooks_.query.selectedCallsign();
    // An empty selection or one including "@ALLCALL" disables the station-only entries below.
    auto const noStation = selected.isEmpty() || CommandProcessor::isAllCallIncluded(selected);

    auto* const menu = new QMenu{table};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!noStation) {
        auto const& calls = parts_.callActivity.calls;
        auto const heard = calls.constFind(selected);
        // Only a selection found in the heard stations gives jump entries; groups have no record
        // there.
        if (heard != calls.cend())
            if (auto const offset = StationActions::jumpOffset(heard->freq))
                addJumpEntries(menu, *offset, heard->submode, heard->tdrift);
    }
    entry(Entry::Log)->setEnabled(!noStation);
    menu->addAction(entry(Entry::Log));
    entry(Entry::ShowInbox)->setEnabled(!noStation && parts_.inbox.hasMessageHistory(selected));
    menu->addAction(entry(Entry::ShowInbox));
    entry(Entry::StoreMessage)->setEnabled(!noStation);
    menu->addAction(entry(Entry::StoreMessage));
    menu->addSeparator();
    addSelectionEntries(menu, selected, !noStation);
    menu->addSeparator();
    menu->addAction(entry(Entry::AddStation));
    auto* const remove = entry(Entry::RemoveStation);
    // A selection starting with '@' counts as a group, so the text changes, and blocking is
    // disabled for it; removal needs only a non-empty selection.
    remove->setText(selected.startsWith('@') ? tr("Remove This Group") : tr("Remove This Station"));
    remove->setEnabled(!selected.isEmpty());
    menu->addAction(remove);
    entry(Entry::BlockStation)->setEnabled(!noStation && !selected.startsWith('@'));
    menu->addAction(entry(Entry::BlockStation));
    menu->addSeparator();
    menu->addAction(entry(Entry::ClearCallActivity));
    menu->addAction(entry(Entry::ClearAllLists));
    menu->popup(table->mapToGlobal(position));
}

void ContextMenus::showReceivedTextMenu(QPoint position)
{
    auto* const pane = widgets_.receivedText;
    auto* const menu = new QMenu{pane};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ComposeMenus::buildEditMenu(menu, pane);
    menu->addSeparator();
    menu->addAction(entry(Entry::ClearReceivedText));
    menu->addAction(entry(Entry::ClearAllLists));
    menu->addSeparator();
    menu->addAction(entry(Entry::SaveReceivedText));
    menu->popup(pane->mapToGlobal(position));
}

void ContextMenus::showComposeMenu(QPoint position)
{
    auto* const compose = widgets_.compose;
    auto const selected = hooks_.query.selectedCallsign();
    auto* const menu = new QMenu{compose};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Spelling suggestions come first, and add nothing unless the word at the point is marked.
    parts_.compose.buildSuggestionsMenu(menu, compose, position);
    entry(Entry::RestoreCompose)->setEnabled(!parts_.frames.lastTxMessage().isEmpty());
    menu->addAction(entry(Entry::RestoreCompose));
    parts_.compose.buildSavedMessagesMenu(menu->addMenu(tr("Saved Messages...")));
    auto* const directed = menu->addMenu(tr("Directed to %1...").arg(selected));
    directed->setEnabled(!selected.isEmpty());
    buildQueryMenu(directed, selected);
    auto* const relay = menu->addMenu(tr("Relay via..."));
    // Relay needs compose text and at least one heard station; the submenu can still end up empty
    // when every station has aged out.
    relay->setEnabled(!compose->toPlainText().isEmpty() && !parts_.callActivity.calls.isEmpty());
    parts_.compose.buildRelayMenu(relay);
    menu->addSeparator();
    ComposeMenus::buildEditMenu(menu, compose);
    menu->addSeparator();
    menu->addAction(entry(Entry::ClearCompose));
    menu->addAction(entry(Entry::ClearAllLists));
    menu->popup(compose->mapToGlobal(position));
    hooks_.redraw();
}
