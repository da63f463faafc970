// The demonstration mode of the main window: under a rig name containing
// "dummy" the views fill themselves with made-up sample data half a second
// after the window was built.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "ui_UI_Constructor.h"
#include "views/DemonstrationData.h"
#include "widgets/TransmitTextEdit.h"

#include <QCoreApplication>

void UI_Constructor::initializeDummyData()
{
    if (!DemonstrationData::isOn(QCoreApplication::applicationName()))
        return;
    auto const now = driftedCurrentDateTimeUtc();

    ui->extFreeTextMsgEdit->setPlainText(QStringLiteral("HELLOBRAVE NEW WORLD"));
    ui->extFreeTextMsgEdit->setCharsSent(6);

    // The first station hears the second and the third, the third the first.
    auto const stations = DemonstrationData::stations();
    m_commandHost.logHeardGraph(stations.at(0), stations.at(10));
    m_commandHost.logHeardGraph(stations.at(0), stations.at(5));
    m_commandHost.logHeardGraph(stations.at(5), stations.at(0));

    DemonstrationData::exerciseTestInbox(m_config.dataFilePath(QStringLiteral("test.db3")));
    DemonstrationData::logDecodedFrame();
    DemonstrationData::joinGroup(m_config);

    // Each station is heard at an offset of its own, marked as directed.
    for (auto const& record : DemonstrationData::callActivity(now)) {
        logCallActivity(record, false);
        m_engine.offsets.markDirected(record.freq, false);
    }
    for (auto const& frame : DemonstrationData::bandActivity(now, m_config.stored().my_callsign()))
        m_engine.receivedActivity.bandActivity[frame.offset].append(frame);

    m_engine.inboxStorage.addCommandToMyInbox(
        DemonstrationData::relayedMessage(now, m_config.stored().my_callsign()));

    for (auto const& line : DemonstrationData::receivedText(now, m_config.stored().eot()))
        m_rxTextPane->displayTextForFreq(line.text, line.offset, line.time, line.isTx, true, true);
    displayActivity();
}

void UI_Constructor::initializeGroupMessage()
{
    if (!DemonstrationData::isOn(QCoreApplication::applicationName()))
        return;
    DemonstrationData::joinGroup(m_config);
    // Each one is handled at once, exactly as if it had been received.
    DemonstrationData::sendGroupMessages(
        driftedCurrentDateTimeUtc(),
        [this] {
            return m_engine.inboxStorage.getNextGroupMessageIdForCallsign(
                DemonstrationData::group(), DemonstrationData::queryingStation());
        },
        [this] {
            return m_engine.inboxStorage.getNextMessageIdForCallsign(
                DemonstrationData::queryingStation());
        },
        [this](CommandDetail const& command) {
            m_engine.receivedActivity.rxCommandQueue.append(command);
            m_engine.commandProcessor.processCommandActivity();
        });
    displayActivity();
}
