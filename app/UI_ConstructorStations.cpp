// The selected station and the activity tables' clicks and context menus: what
// the operator picks, what a click or a double click shows, the directed query
// menu, and the station actions behind the menus' fixed entries.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "codec/Varicode.h"
#include "engine/CommandProcessor.h"
#include "engine/MacroButtons.h"
#include "modem/VeloxSubmode.h"
#include "ui_UI_Constructor.h"
#include "views/DirectedQueryMenu.h"
#include "views/MessagePanel.h"
#include "views/MessageReplyDialog.h"
#include "views/StationActions.h"
#include "views/StationSelection.h"
#include "waterfall/WideGraph.h"
#include "widgets/DialogPresenter.h"
#include "widgets/PillRenderer.h"

#include <QAction>
#include <QDockWidget>
#include <QHeaderView>
#include <QInputDialog>
#include <QMenu>

namespace {

// The first selected item's user data, or nothing when the table has no selection.
std::optional<QVariant> firstSelectedData(QTableWidget* table)
{
    auto const items = table->selectedItems();
    if (items.isEmpty())
        return std::nullopt;
    return items.first()->data(Qt::UserRole);
}

} // namespace

void UI_Constructor::connectStationMenus()
{
    auto* const band = ui->tableWidgetRXAll;
    auto* const calls = ui->tableWidgetCalls;
    m_bandClearAction = new QAction{tr("Clear"), band};
    m_removeBandActivityAction = new QAction{tr("Remove Activity"), band};
    m_logAction = new QAction{tr("Log..."), calls};
    m_callClearAction = new QAction{tr("Clear Entire List"), calls};
    m_addStationAction = new QAction{tr("Add New Station or Group..."), calls};
    m_removeStationAction = new QAction{tr("Remove Station"), calls};
    m_blockStationAction = new QAction{tr("Block This Station"), calls};
    m_showInboxAction = new QAction{tr("Show Message Inbox..."), calls};
    m_storeMessageAction = new QAction{tr("Store Message..."), calls};
    auto* const compose = ui->extFreeTextMsgEdit;
    m_composeClearAction = new QAction{tr("Clear"), compose};
    m_composeRestoreAction = new QAction{tr("Restore Previous Message"), compose};
    connect(m_composeClearAction, &QAction::triggered, this, [this] {
        resetMessage();
        m_frameQueue.clearLastTxMessage();
    });
    connect(m_composeRestoreAction, &QAction::triggered, this, &UI_Constructor::restoreMessage);
    compose->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(compose, &QWidget::customContextMenuRequested, this,
            &UI_Constructor::showComposeContextMenu);
    connect(m_bandClearAction, &QAction::triggered, this, &UI_Constructor::clearBandActivity);
    connect(m_removeBandActivityAction, &QAction::triggered, this,
            &UI_Constructor::removeSelectedBandActivity);
    connect(m_logAction, &QAction::triggered, this, &UI_Constructor::on_logQSOButton_clicked);
    connect(m_callClearAction, &QAction::triggered, this, &UI_Constructor::clearCallActivity);
    connect(m_addStationAction, &QAction::triggered, this, &UI_Constructor::addStationOrGroup);
    connect(m_removeStationAction, &QAction::triggered, this,
            &UI_Constructor::removeSelectedStation);
    connect(m_blockStationAction, &QAction::triggered, this, &UI_Constructor::blockSelectedStation);
    connect(m_showInboxAction, &QAction::triggered, this,
            &UI_Constructor::showMessageInboxForSelected);
    connect(m_storeMessageAction, &QAction::triggered, this,
            &UI_Constructor::storeMessageForSelected);

    for (auto* const table : {band, calls}) {
        table->setContextMenuPolicy(Qt::CustomContextMenu);
        table->horizontalHeader()->setHighlightSections(false);
        table->horizontalHeader()->setSectionsClickable(false);
        table->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    connect(band, &QWidget::customContextMenuRequested, this,
            &UI_Constructor::showBandActivityContextMenu);
    connect(calls, &QWidget::customContextMenuRequested, this,
            &UI_Constructor::showCallActivityContextMenu);
    connect(band->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](QPoint const& position) {
                auto* const menu = new QMenu{ui->tableWidgetRXAll};
                menu->setAttribute(Qt::WA_DeleteOnClose);
                m_tableOptions.buildBandActivitySortByMenu(menu->addMenu(tr("Sort By...")));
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
    for (auto [button, build] : {std::pair{ui->hbMacroButton, &UI_Constructor::buildHeartbeatMenu},
                                 std::pair{ui->cqMacroButton, &UI_Constructor::buildCQMenu}}) {
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(button, &QWidget::customContextMenuRequested, this,
                [this, button, build](QPoint const& position) {
                    auto* const menu = new QMenu{button};
                    menu->setAttribute(Qt::WA_DeleteOnClose);
                    (this->*build)(menu);
                    menu->popup(button->mapToGlobal(position));
                });
    }
}

QString UI_Constructor::callsignSelected() const
{
    auto const call = firstSelectedData(ui->tableWidgetCalls);
    auto const callsign = call ? call->toString() : QString{};
    std::optional<int> offset;
    if (auto const band = firstSelectedData(ui->tableWidgetRXAll))
        offset = band->toInt();
    return StationSelection::callsignSelected(callsign, offset, m_receivedActivity.bandActivity,
                                              m_callActivity.calls);
}

void UI_Constructor::tableSelectionChanged(QItemSelection const&, QItemSelection const&)
{
    currentTextChanged();
    m_station.selectCallsign(callsignSelected());
}

void UI_Constructor::showSelectedCallsign(QString const& selected)
{
    ui->extFreeTextMsgEdit->setPlaceholderText(StationSelection::composeHint(selected));
    if (auto* const renderer = ui->extFreeTextMsgEdit->pillRenderer())
        renderer->setSelectedCallsign(selected);
    updateButtonDisplay();
    updateTextDisplay();
    m_apiRequests.publishStatus();
}

void UI_Constructor::clearCallsignSelected()
{
    m_station.forgetSelectionTime();
    ui->tableWidgetCalls->clearSelection();
    ui->tableWidgetRXAll->clearSelection();
}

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
    auto const offset = StationSelection::offsetOfCellText(cell ? cell->text() : QString{});
    // A cell that names no real offset leaves the offset where it is: at 0 Hz
    // nothing could be sent.
    if (auto const target = StationActions::jumpOffset(offset))
        changeFreq(*target);
    auto const recent = StationSelection::recentText(m_receivedActivity.bandActivity.value(offset),
                                                     driftedCurrentDateTimeUtc(),
                                                     m_config.activity_aging(), m_config.eot());
    if (recent)
        m_rxTextPane->displayTextForFreq(recent->text, offset, recent->time, false, true,
                                         recent->endsMessage);
}

void UI_Constructor::on_tableWidgetCalls_cellDoubleClicked(int row, int column)
{
    on_tableWidgetCalls_cellClicked(row, column);
    addMessageText(callsignSelected(), false, false);
}

void UI_Constructor::buildQueryMenu(QMenu* menu, QString const& call)
{
    DirectedQueryMenu::Hooks hooks;
    hooks.selectedCallsign = [this] { return callsignSelected(); };
    hooks.snrOf = [this](QString const& callsign) -> std::optional<int> {
        auto const heard = m_callActivity.calls.constFind(callsign);
        if (heard == m_callActivity.calls.cend())
            return std::nullopt;
        return MacroButtons::reportableSnr(*heard);
    };
    hooks.replyText = [this] {
        return ComposeMacros::replaceMacros(m_config.reply_message(), buildMacroValues(), true);
    };
    hooks.compose = [this](QString const& text, bool selectPlaceholder) {
        addMessageText(text, true, selectPlaceholder);
    };
    hooks.send = [this] { toggleTx(true); };
    DirectedQueryMenu::build(menu, CommandProcessor::isAllCallIncluded(call), m_config, hooks);
}

// The jump entries for a station or offset: its offset, the filter there, its
// speed and its time drift. A submode number read from a settings file or the
// inbox may name no submode: such a station offers no speed entry.
void UI_Constructor::addJumpEntries(QMenu* menu, int offset, std::optional<int> submode,
                                    std::optional<float> tdrift)
{
    menu->addAction(tr("Jump to %1Hz").arg(offset), this, [this, offset] { changeFreq(offset); });
    if (m_wideGraph->filterEnabled())
        menu->addAction(tr("Center filter at %1Hz").arg(offset), this,
                        [this, offset] { m_wideGraph->setFilterCenter(offset); });
    if (submode && Varicode::isSubmode(*submode) && *submode != m_station.submode())
        menu->addAction(StationActions::speedEntryText(VELOX::Submode::name(*submode)), this,
                        [this, mode = *submode] { setSubmode(mode); });
    if (tdrift) {
        auto const drift = StationActions::driftCorrectionMs(*tdrift);
        menu->addAction(tr("Jump to %1 ms time drift").arg(drift), this,
                        [drift] { DriftingDateTimeSingleton::getSingleton()->setDrift(drift); });
    }
    menu->addSeparator();
}

void UI_Constructor::addSelectionEntries(QMenu* menu, QString const& selected, bool station)
{
    buildSavedMessagesMenu(menu->addMenu(tr("Saved Messages...")));
    auto* const directed = menu->addMenu(tr("Directed to %1...").arg(selected));
    directed->setEnabled(!selected.isEmpty());
    buildQueryMenu(directed, selected);
    auto* const relay = buildRelayAction(selected);
    relay->setParent(menu);
    relay->setText(tr("Relay via %1...").arg(selected));
    relay->setEnabled(station);
    menu->addAction(relay);
    auto* const deselect = menu->addAction(tr("Deselect %1").arg(selected), this, [this] {
        clearCallsignSelected();
        if (m_messagePanel)
            m_messagePanel->setCall("%");
    });
    deselect->setEnabled(!selected.isEmpty());
}

void UI_Constructor::showBandActivityContextMenu(QPoint const& position)
{
    auto* const table = ui->tableWidgetRXAll;
    if (table->itemAt(position))
        ui->tableWidgetCalls->selectionModel()->clearSelection();
    auto const selected = callsignSelected();
    auto const allCall = CommandProcessor::isAllCallIncluded(selected);

    auto* const menu = new QMenu{table};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto hasOffset = false;
    if (auto const data = firstSelectedData(table); data && data->toInt() != -1) {
        hasOffset = true;
        auto const offset = data->toInt();
        auto const frames = m_receivedActivity.bandActivity.value(offset);
        std::optional<int> submode;
        std::optional<float> tdrift;
        if (!frames.isEmpty()) {
            submode = frames.last().submode;
            tdrift = frames.last().tdrift;
        }
        if (auto const jump = StationActions::jumpOffset(offset))
            addJumpEntries(menu, *jump, submode, tdrift);
    }
    m_logAction->setEnabled(!selected.isEmpty() && !allCall);
    menu->addAction(m_logAction);
    menu->addSeparator();
    addSelectionEntries(menu, selected, !selected.isEmpty());
    menu->addSeparator();
    m_removeBandActivityAction->setEnabled(hasOffset);
    menu->addAction(m_removeBandActivityAction);
    menu->addSeparator();
    menu->addAction(m_bandClearAction);
    menu->addAction(m_clearAllListsAction);
    menu->popup(table->mapToGlobal(position));
    displayActivity(true);
}

void UI_Constructor::showCallActivityContextMenu(QPoint const& position)
{
    auto* const table = ui->tableWidgetCalls;
    if (table->itemAt(position))
        ui->tableWidgetRXAll->selectionModel()->clearSelection();
    auto const selected = callsignSelected();
    auto const noStation = selected.isEmpty() || CommandProcessor::isAllCallIncluded(selected);

    auto* const menu = new QMenu{table};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!noStation) {
        auto const heard = m_callActivity.calls.constFind(selected);
        if (heard != m_callActivity.calls.cend())
            if (auto const offset = StationActions::jumpOffset(heard->freq))
                addJumpEntries(menu, *offset, heard->submode, heard->tdrift);
    }
    m_logAction->setEnabled(!noStation);
    menu->addAction(m_logAction);
    m_showInboxAction->setEnabled(!noStation && m_inboxStorage.hasMessageHistory(selected));
    menu->addAction(m_showInboxAction);
    m_storeMessageAction->setEnabled(!noStation);
    menu->addAction(m_storeMessageAction);
    menu->addSeparator();
    addSelectionEntries(menu, selected, !noStation);
    menu->addSeparator();
    menu->addAction(m_addStationAction);
    m_removeStationAction->setText(selected.startsWith('@') ? tr("Remove This Group")
                                                            : tr("Remove This Station"));
    m_removeStationAction->setEnabled(!selected.isEmpty());
    menu->addAction(m_removeStationAction);
    m_blockStationAction->setEnabled(!noStation && !selected.startsWith('@'));
    menu->addAction(m_blockStationAction);
    menu->addSeparator();
    menu->addAction(m_callClearAction);
    menu->addAction(m_clearAllListsAction);
    menu->popup(table->mapToGlobal(position));
}

void UI_Constructor::removeSelectedBandActivity()
{
    auto const data = firstSelectedData(ui->tableWidgetRXAll);
    if (!data)
        return;
    m_receivedActivity.bandActivity.remove(data->toInt());
    displayActivity(true);
}

void UI_Constructor::addStationOrGroup()
{
    QInputDialog dialog{this};
    dialog.setWindowTitle(tr("Add New Station or Group"));
    dialog.setLabelText(tr("Station or Group Callsign:"));
    auto const accepted = m_context.dialogs().run(dialog) == QDialog::Accepted;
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
        VELOXMessageBox::critical_message(this, addition.error);
        break;
    }
    displayActivity(true);
}

void UI_Constructor::removeSelectedStation()
{
    auto const selected = callsignSelected();
    if (selected.isEmpty())
        return;
    if (selected == QStringLiteral("@ALLCALL"))
        m_config.set_avoid_allcall(true);
    else if (selected.startsWith('@'))
        m_config.removeGroup(selected);
    else
        m_callActivity.calls.remove(selected);
    displayActivity(true);
}

void UI_Constructor::blockSelectedStation()
{
    auto const selected = callsignSelected();
    if (selected.isEmpty() || selected.startsWith('@'))
        return;
    m_config.add_to_rx_callsign_blocklist(selected);
    m_rxTextPane->clearBlockedOffsets();
    displayActivity(true);
}

void UI_Constructor::showMessageInboxForSelected()
{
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
    CommandDetail command;
    command.from = m_config.my_callsign();
    command.to = selected;
    command.cmd = QStringLiteral(" MSG ");
    command.text = dialog.textValue();
    command.utc = driftedCurrentDateTimeUtc();
    command.submode = m_station.submode();
    command.relayPath = m_config.my_callsign();
    m_inboxStorage.addCommandToStorage(QStringLiteral("STORE"), command);
}

void UI_Constructor::showComposeContextMenu(QPoint const& position)
{
    auto* const compose = ui->extFreeTextMsgEdit;
    auto const selected = callsignSelected();
    auto* const menu = new QMenu{compose};
    menu->setAttribute(Qt::WA_DeleteOnClose);
    buildSuggestionsMenu(menu, compose, position);
    m_composeRestoreAction->setEnabled(!m_frameQueue.lastTxMessage().isEmpty());
    menu->addAction(m_composeRestoreAction);
    buildSavedMessagesMenu(menu->addMenu(tr("Saved Messages...")));
    auto* const directed = menu->addMenu(tr("Directed to %1...").arg(selected));
    directed->setEnabled(!selected.isEmpty());
    buildQueryMenu(directed, selected);
    auto* const relay = menu->addMenu(tr("Relay via..."));
    relay->setEnabled(!compose->toPlainText().isEmpty() && !m_callActivity.calls.isEmpty());
    buildRelayMenu(relay);
    menu->addSeparator();
    buildEditMenu(menu, compose);
    menu->addSeparator();
    menu->addAction(m_composeClearAction);
    menu->addAction(m_clearAllListsAction);
    menu->popup(compose->mapToGlobal(position));
    displayActivity(true);
}
