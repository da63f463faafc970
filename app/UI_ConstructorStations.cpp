// The selected station and the activity tables' clicks and context menus: what
// the operator picks, what a click or a double click shows, the directed query
// menu, and the station actions behind the menus' fixed entries.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "engine/MacroButtons.h"
#include "ui_UI_Constructor.h"
#include "views/ContextMenus.h"
#include "views/ControlMenus.h"
#include "views/MessagePanel.h"
#include "views/MessageReplyDialog.h"
#include "views/StationActions.h"
#include "views/StationSelection.h"
#include "views/TableSelection.h"
#include "waterfall/WideGraph.h"
#include "widgets/DialogPresenter.h"
#include "widgets/PillRenderer.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>

// This builds the context menus for the received text, compose box and both tables, with hooks
// that call back into this window. It then ties the fixed menu entries to slots, adds the header
// menus of both tables and gives the heartbeat and CQ buttons their menus.
void UI_Constructor::connectStationMenus()
{
    auto* const band = ui->tableWidgetRXAll;
    auto* const calls = ui->tableWidgetCalls;
    auto* const compose = ui->extFreeTextMsgEdit;
    auto* const received = ui->textEditRX;
    ContextMenus::Hooks hooks;
    hooks.query.selectedCallsign = [this] { return callsignSelected(); };
    // A callsign missing from the call activity yields nullopt, so a menu can tell an unheard
    // station from one with an SNR.
    hooks.query.snrOf = [this](QString const& callsign) -> std::optional<int> {
        auto const heard = m_callActivity.calls.constFind(callsign);
        if (heard == m_callActivity.calls.cend())
            return std::nullopt;
        return MacroButtons::reportableSnr(*heard);
    };
    hooks.query.replyText = [this] {
        // The configured reply message has its macros replaced with the window's current macro
        // values.
        return ComposeMacros::replaceMacros(m_config.reply_message(), buildMacroValues(), true);
    };
    hooks.query.compose = [this](QString const& text, bool selectPlaceholder) {
        addMessageText(text, true, selectPlaceholder);
    };
    // Send keys the transmitter through toggleTx(true); compose only adds text to the edit box.
    hooks.query.send = [this] { toggleTx(true); };
    hooks.jumpTo = [this](int offset) { changeFreq(offset); };
    hooks.filterEnabled = [this] { return m_wideGraph->filterEnabled(); };
    hooks.centerFilter = [this](int offset) { m_wideGraph->setFilterCenter(offset); };
    hooks.setSubmode = [this](int submode) { setSubmode(submode); };
    // Both table selections are cleared, and the message panel is pointed at % only when it has
    // been created.
    hooks.deselect = [this] {
        clearCallsignSelected();
        if (m_messagePanel)
            m_messagePanel->setCall("%");
    };
    hooks.redraw = [this] { displayActivity(); };
    m_contextMenus = std::make_unique<ContextMenus>(
        m_context,
        ContextMenus::Parts{m_engine.receivedActivity, m_callActivity, m_engine.inboxStorage,
                            m_engine.frameQueue, m_composeMenus},
        ContextMenus::Widgets{received, band, calls, compose}, std::move(hooks), this);

    using Entry = ContextMenus::Entry;
    // Each entry that takes no arguments maps straight to a slot by member-function pointer.
    // Entries that need an argument or two steps get the lambdas below.
    for (auto const& [entry, slot] :
         std::initializer_list<std::pair<Entry, void (UI_Constructor::*)()>>{
             {Entry::ClearReceivedText, &UI_Constructor::clearRXActivity},
             {Entry::ClearAllLists, &UI_Constructor::confirmClearAllActivity},
             {Entry::ClearBandActivity, &UI_Constructor::clearBandActivity},
             {Entry::RemoveBandActivity, &UI_Constructor::removeSelectedBandActivity},
             {Entry::Log, &UI_Constructor::on_logQSOButton_clicked},
             {Entry::ClearCallActivity, &UI_Constructor::clearCallActivity},
             {Entry::AddStation, &UI_Constructor::addStationOrGroup},
             {Entry::RemoveStation, &UI_Constructor::removeSelectedStation},
             {Entry::BlockStation, &UI_Constructor::blockSelectedStation},
             {Entry::ShowInbox, &UI_Constructor::showMessageInboxForSelected},
             {Entry::StoreMessage, &UI_Constructor::storeMessageForSelected},
             {Entry::RestoreCompose, &UI_Constructor::restoreMessage},
         })
        connect(m_contextMenus->entry(entry), &QAction::triggered, this, slot);
    connect(m_contextMenus->entry(Entry::SaveReceivedText), &QAction::triggered, this, [this] {
        // The saved file is given today's UTC date from the drifting clock.
        m_rxTextPane->saveAs(this, DriftingDateTimeSingleton::currentDateTimeUtc().date());
    });
    // Clearing the compose box also drops the last transmitted message from the frame queue.
    connect(m_contextMenus->entry(Entry::ClearCompose), &QAction::triggered, this, [this] {
        resetMessage();
        m_engine.frameQueue.clearLastTxMessage();
    });

    // customContextMenuRequested is only emitted under Qt::CustomContextMenu, so this must precede
    // the connections below.
    for (auto* const widget : std::initializer_list<QWidget*>{received, compose, band, calls})
        widget->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* const menus = m_contextMenus.get();
    connect(received, &QWidget::customContextMenuRequested, menus,
            &ContextMenus::showReceivedTextMenu);
    connect(compose, &QWidget::customContextMenuRequested, menus, &ContextMenus::showComposeMenu);
    connect(band, &QWidget::customContextMenuRequested, menus, &ContextMenus::showBandActivityMenu);
    connect(calls, &QWidget::customContextMenuRequested, menus,
            &ContextMenus::showCallActivityMenu);

    // Header sections neither highlight nor react to clicks; a right-click on a header opens the
    // sort and column menu instead.
    for (auto* const table : {band, calls}) {
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setSectionsClickable(false);
        table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    connect(band->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](QPoint const& position) {
                // Each header menu is parented to its table and deletes itself when closed, so
                // repeated right-clicks do not pile up menus.
                auto* const menu = new QMenu{ui->tableWidgetRXAll};
                menu->setAttribute(Qt::WA_DeleteOnClose);
                m_tableOptions.buildBandActivitySortByMenu(menu->addMenu(tr("Sort By...")));
                // The band and call tables keep separate column choices under the keys "band" and
                // "call".
                m_tableOptions.buildShowColumnsMenu(menu->addMenu(tr("Show Columns...")), "band");
                menu->popup(ui->tableWidgetRXAll->horizontalHeader()->mapToGlobal(position));
            });
    connect(calls->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](QPoint const& position) {
                auto* const menu = new QMenu{ui->tableWidgetCalls};
                menu->setAttribute(Qt::WA_DeleteOnClose);
                m_tableOptions.buildCallActivitySortByMenu(menu->addMenu(tr("Sort By...")));
                m_tableOptions.buildShowColumnsMenu(menu->addMenu(tr("Show Columns...")), "call");
                menu->popup(ui->tableWidgetCalls->horizontalHeader()->mapToGlobal(position));
            });
    // Each beacon pairs its button with a reference to its interval and the action that sends it.
    m_controlMenus = std::make_unique<ControlMenus>(
        m_context, *this,
        ControlMenus::Beacon{ui->hbMacroButton, m_engine.beacons.hbInterval(),
                             [this] { sendHB(); }},
        ControlMenus::Beacon{ui->cqMacroButton, m_engine.beacons.cqInterval(),
                             [this] { sendCQ(false); }},
        this);
    // Each pair holds a button and the ControlMenus member that fills its menu; the lambda calls
    // that member through the pointer on the live ControlMenus.
    for (auto [button, build] : {std::pair{ui->hbMacroButton, &ControlMenus::buildHeartbeatMenu},
                                 std::pair{ui->cqMacroButton, &ControlMenus::buildCQMenu}}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button, build](QPoint const& position) {
                    auto* const menu = new QMenu{button};
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    (m_controlMenus.get()->*build)(menu);
                    menu->popup(button->mapToGlobal(position));
                });
    }
}

// The call table's selected key and the band table's selected offset go to StationSelection
// together. With neither table selected, the callsign is empty and the offset absent.
QString UI_Constructor::callsignSelected() const
{
    auto const call = selectedRowKey(*ui->tableWidgetCalls);
    auto const callsign = call ? call->toString() : QString{};
    std::optional<int> offset;
    if (auto const band = selectedRowKey(*ui->tableWidgetRXAll))
        offset = band->toInt();
    return StationSelection::callsignSelected(
        callsign, offset, m_engine.receivedActivity.bandActivity, m_callActivity.calls);
}

// Any selection change refreshes the current text and then tells the model which callsign is now
// selected.
void UI_Constructor::tableSelectionChanged(QItemSelection const&, QItemSelection const&)
{
    currentTextChanged();
    m_station.selectCallsign(callsignSelected());
}

// The compose hint, the pill highlight, the buttons and the text display all follow the new
// selection, and the network then publishes status.
void UI_Constructor::showSelectedCallsign(QString const& selected)
{
    ui->extFreeTextMsgEdit->setPlaceholderText(StationSelection::composeHint(selected));
    if (auto* const renderer = ui->extFreeTextMsgEdit->pillRenderer())
        renderer->setSelectedCallsign(selected);
    updateButtonDisplay();
    updateTextDisplay();
    m_network.publishStatus();
}

void UI_Constructor::clearCallsignSelected()
{
    // The model forgets when the selection was made before both tables lose their selection.
    m_station.forgetSelectionTime();
    ui->tableWidgetCalls->clearSelection();
    ui->tableWidgetRXAll->clearSelection();
}

// A click in one table clears the other's selection and redraws that other table, so after a click
// at most the clicked table holds a selection.
void UI_Constructor::on_tableWidgetRXAll_cellClicked(int, int)
{
    ui->tableWidgetCalls->selectionModel()->clearSelection();
    m_callTable->display();
}

void UI_Constructor::on_tableWidgetCalls_cellClicked(int, int)
{
    ui->tableWidgetRXAll->selectionModel()->clearSelection();
    m_bandTable->display();
}

void UI_Constructor::on_tableWidgetRXAll_cellDoubleClicked(int row, int column)
{
    on_tableWidgetRXAll_cellClicked(row, column);
    auto const* const cell = ui->tableWidgetRXAll->item(row, 0);
    // The offset is read from column 0 of the clicked row, whichever column was double-clicked.
    auto const offset = StationSelection::offsetOfCellText(cell ? cell->text() : QString{});
    // A cell that names no real offset leaves the offset where it is: at 0 Hz
    // nothing could be sent.
    if (auto const target = StationActions::jumpOffset(offset))
        changeFreq(*target);
    // recentText takes the band activity at that offset, the drifted clock, the activity aging and
    // the configured eot. When it returns nothing, the pane is left as it was.
    auto const recent = StationSelection::recentText(
        m_engine.receivedActivity.bandActivity.value(offset), driftedCurrentDateTimeUtc(),
        m_config.stored().activity_aging(), m_config.stored().eot());
    if (recent)
        m_rxTextPane->displayTextForFreq(recent->text, offset, recent->time, false, true,
                                         recent->endsMessage);
}

void UI_Constructor::on_tableWidgetCalls_cellDoubleClicked(int row, int column)
{
    on_tableWidgetCalls_cellClicked(row, column);
    // The selected callsign is added to the compose box. Unlike the menu's compose hook, it passes
    // false for both flags.
    addMessageText(callsignSelected(), false, false);
}

void UI_Constructor::removeSelectedBandActivity()
{
    // The band table's row key is the offset, so the entry is removed by that integer.
    auto const data = selectedRowKey(*ui->tableWidgetRXAll);
    if (!data)
        return;
    m_engine.receivedActivity.bandActivity.remove(data->toInt());
    displayActivity();
}

void UI_Constructor::addStationOrGroup()
{
    QInputDialog dialog{this};
    dialog.setWindowTitle(tr("Add New Station or Group"));
    dialog.setLabelText(tr("Station or Group Callsign:"));
    auto const accepted = m_context.dialogs().run(dialog) == QDialog::Accepted;
    // A cancelled dialog is passed on as nullopt, so classifyAddition decides both the cancelled
    // and the accepted case.
    auto const addition = StationActions::classifyAddition(
        accepted ? std::optional<QString>{dialog.textValue()} : std::nullopt);
    using Kind = StationActions::Addition::Kind;
    switch (addition.kind) {
    case Kind::Nothing:
        return;
    case Kind::ShowAllCall:
        m_config.set_avoid_allcall(false);
        break;
    case Kind::JoinGroup:
        m_config.addGroup(addition.callsign);
        break;
    case Kind::AddStation: {
        // Heard nowhere yet: no offset to jump to.
        CallDetail record;
        record.call = addition.callsign;
        record.freq = -1;
        m_callActivity.calls.insert(addition.callsign, record);
        break;
    }
    case Kind::Invalid:
        // An Invalid kind shows the classifier's own error text.
        VELOXMessageBox::critical_message(this, addition.error);
        break;
    }
    // Every kind but Nothing reaches this redraw.
    displayActivity();
}

void UI_Constructor::removeSelectedStation()
{
    auto const selected = callsignSelected();
    if (selected.isEmpty())
        return;
    // @ALLCALL is not deleted but hidden through avoid_allcall. Other names starting with @ leave
    // the groups, and anything else leaves the call activity.
    if (selected == QStringLiteral("@ALLCALL"))
        m_config.set_avoid_allcall(true);
    else if (selected.startsWith('@'))
        m_config.removeGroup(selected);
    else
        m_callActivity.calls.remove(selected);
    displayActivity();
}

void UI_Constructor::blockSelectedStation()
{
    auto const selected = callsignSelected();
    // Groups, and the empty selection, cannot be blocked.
    if (selected.isEmpty() || selected.startsWith('@'))
        return;
    m_config.add_to_rx_callsign_blocklist(selected);
    // Blocked offsets held by the received-text pane are cleared once the callsign joins the
    // blocklist.
    m_rxTextPane->clearBlockedOffsets();
    displayActivity();
}

void UI_Constructor::showMessageInboxForSelected()
{
    // The dock is made if needed before it is shown and the panel is pointed at the selected
    // callsign.
    ensureMessageDock();
    m_messageDock->show();
    m_messageDock->raise();
    m_messagePanel->setCall(callsignSelected());
}

void UI_Constructor::storeMessageForSelected()
{
    auto const selected = callsignSelected();
    if (selected.isEmpty())
        return;
    MessageReplyDialog dialog{this};
    dialog.setWindowTitle(tr("Message"));
    dialog.setLabel(tr("Store this message locally for %1:").arg(selected));
    if (m_context.dialogs().run(dialog) != QDialog::Accepted)
        return;
    // The command is a MSG from the operator's own callsign to the selected station. Its relay
    // path is the operator's callsign, and it carries the current submode and drifted time. It is
    // stored locally under STORE.
    CommandDetail command;
    command.from = m_config.stored().my_callsign();
    command.to = selected;
    command.cmd = QStringLiteral(" MSG ");
    command.text = dialog.textValue();
    command.utc = driftedCurrentDateTimeUtc();
    command.submode = m_station.submode();
    command.relayPath = m_config.stored().my_callsign();
    m_engine.inboxStorage.addCommandToStorage(QStringLiteral("STORE"), command);
}
