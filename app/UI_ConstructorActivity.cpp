// The activity views' model in the main window: heard stations, the heard
// graph and the activity kept per band; the band and call activity tables.
// The work is done by the views' classes; the window hands them its state and
// its widgets.

#include "app/UI_Constructor.h"

#include "engine/EngineLogging.h"
#include "ui_UI_Constructor.h"
#include "views/StationSelection.h"
#include "widgets/update_dynamic_property.h"

void UI_Constructor::logCallActivity(CallDetail record, bool spot)
{
    // A sound plays only for a record that CallActivity reports as newly added. Updates to
    // stations already known stay silent.
    if (m_callActivity.log(record, spot) != CallActivity::Logged::Added)
        return;
    // The sound depends on whether the logbook shows the call as worked before, with an empty
    // second argument.
    tryNotify(m_logBook.hasWorkedBefore(record.call, QString{}) ? QStringLiteral("call_old")
                                                                : QStringLiteral("call_new"));
}

void UI_Constructor::cacheActivity(QString const& key)
{
    // The snapshot holds the calls, the band activity, the receive pane as HTML and both heard
    // graphs, saved under the given key.
    m_bandActivityCache.save(key, {m_callActivity.calls, m_engine.receivedActivity.bandActivity,
                                   ui->textEditRX->toHtml(), m_callActivity.heardGraphIncoming,
                                   m_callActivity.heardGraphOutgoing});
}

void UI_Constructor::restoreActivity(QString const& key)
{
    // When nothing is kept under the key, the current activity is left as it is but the tables are
    // still redrawn.
    if (auto const kept = m_bandActivityCache.find(key)) {
        m_callActivity.calls = kept->calls;
        m_engine.receivedActivity.bandActivity = kept->bandActivity;
        ui->textEditRX->setHtml(kept->rxTextHtml);
        m_callActivity.heardGraphIncoming = kept->heardGraphIncoming;
        m_callActivity.heardGraphOutgoing = kept->heardGraphOutgoing;
    }
    displayActivity();
}

void UI_Constructor::clearActivity()
{
    qCDebug(mainwindow_velox) << "clear activity";
    // The queues and the last transmitted message are cleared first. The three specific clears
    // follow, then one redraw, and the offsets are cleared last.
    m_callActivity.spotQueue.clear();
    m_engine.receivedActivity.rxCommandQueue.clear();
    m_engine.frameQueue.clearLastTxMessage();
    refreshInboxCounts();
    m_engine.decodeIntake.resetDriftAverage();
    clearBandActivity();
    clearRXActivity();
    clearCallActivity();
    displayActivity();
    m_engine.offsets.clear();
}

void UI_Constructor::clearBandActivity()
{
    qCDebug(mainwindow_velox) << "clear band activity";
    m_engine.receivedActivity.bandActivity.clear();
    ui->tableWidgetRXAll->setRowCount(0);
    m_engine.decodeIntake.resetDriftAverage();
    m_bandTable->display();
}

void UI_Constructor::clearRXActivity()
{
    qCDebug(mainwindow_velox) << "clear rx activity";
    m_engine.receivedActivity.rxActivityQueue.clear();
    m_rxTextPane->clear();
    // The reply box is emptied and made editable again. Its transmitting property is reset so any
    // style keyed on it no longer applies.
    auto* const box = ui->extFreeTextMsgEdit;
    box->clear();
    box->setReadOnly(false);
    update_dynamic_property(box, "transmitting", false);
}

void UI_Constructor::clearCallActivity()
{
    qCDebug(mainwindow_velox) << "clear call activity";
    m_callActivity.clearStations();
    ui->tableWidgetCalls->setRowCount(0);
    bool showMarkerColumn = false;
    // The call table is rebuilt with an empty list, using the current inbox counts.
    m_callTable->createGroupCallsignTableRows({}, m_engine.inboxStorage.inboxCounts(),
                                              showMarkerColumn);
    m_engine.decodeIntake.resetDriftAverage();
    m_callTable->display();
}

void UI_Constructor::buildColumnLabelMap()
{
    // Both tables are created here, and displayActivity and the clear methods use them, so this
    // must run before any of those. The lambdas capture this and query the engine, logbook and
    // call activity each time they are called, not once.
    m_bandTable = std::make_unique<BandActivityTable>(
        *ui->tableWidgetRXAll, m_engine.receivedActivity, m_tableOptions, m_context);
    m_bandTable->setDirectedOffsetQuery([this](int offset, bool* isAllCall) {
        return m_engine.offsets.isDirected(offset, isAllCall);
    });
    // Bound before the window's settings are read: the form leaves the action
    // unchecked, as the table starts.
    connect(ui->actionShow_Band_Heartbeats_and_ACKs, &QAction::toggled, this,
            [this](bool shown) { m_bandTable->setShowHeartbeats(shown); });
    m_callTable = std::make_unique<CallActivityTable>(*ui->tableWidgetCalls, m_callActivity,
                                                      m_tableOptions, m_context);
    m_callTable->setInboxCounts([this] { return m_engine.inboxStorage.inboxCounts(); });
    // The call table follows the station's selected callsign through this signal rather than
    // reading it itself.
    connect(&m_station, &StationState::selectedCallsignChanged, this,
            [this](QString const& call) { m_callTable->setSelectedCall(call); });
    m_callTable->setLogLookup(
        {[this](QString const& call) { return m_logBook.hasWorkedBefore(call, QString{}); },
         [this](QString const& call, QString& grid, QString& date, QString& name,
                QString& comment) { m_logBook.findCallDetails(call, grid, date, name, comment); }});
    // The detail text for a call is built from both heard graphs on each request.
    m_callTable->setCallDetailText([this](QString const& call) {
        return StationSelection::generateCallDetail(call, m_callActivity.heardGraphOutgoing,
                                                    m_callActivity.heardGraphIncoming);
    });
}

void UI_Constructor::displayActivity()
{
    m_bandTable->display();
    m_callTable->display();
}
