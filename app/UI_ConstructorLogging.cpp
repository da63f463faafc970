// Contact logging in the main window: the log-a-contact dialog filled from the
// selected station, the hand-on of a logged contact, the worked-before store,
// the text logs and the log menu.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "codec/DecodedText.h"
#include "logging/LogOutlets.h"
#include "logging/LogQSO.h"
#include "widgets/VELOXMessageBox.h"

#include "ui_UI_Constructor.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
// The receive log also gets each transmitted line through write_transmit_entry.
QString const allTxtName = QStringLiteral("ALL.TXT");
} // namespace

// The argument is ignored. The log book is read again and the geometry updated.
void UI_Constructor::enable_DXCC_entity(bool)
{
    m_logBook.init();
    updateGeometry();
}

void UI_Constructor::on_actionOpen_log_directory_triggered()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_config.writeable_data_dir().absolutePath()));
}

void UI_Constructor::connectLogging()
{
    // The logger is built first because the fan-out is given a reference to it.
    m_juniperLogger = std::make_unique<JuniperLogger>(m_network.loggerClient());
    m_contactFanOut =
        std::make_unique<ContactFanOut>(m_config, m_logBook, *m_juniperLogger,
                                        LogOutlets::forContacts(m_network, *m_logDlg, *this));
    connect(&m_engine.decodeIntake, &DecodeIntake::allTxtLine, this, &UI_Constructor::writeAllTxt);
    // For each transmitted line, the contact draft first gets the decoded frame, then the line is
    // written to the receive log.
    connect(&m_engine.txSequencer, &TxSequencer::transmitLineDue, this, [this] {
        m_contactDraft.frameSent(DecodedText{m_engine.txSequencer.currentTxText(),
                                             m_engine.txSequencer.currentTxBits(),
                                             m_station.submode()});
        write_transmit_entry(allTxtName);
    });
}

void UI_Constructor::writeAllTxt(QString const& line)
{
    // The append returns a failure text only on error, and it is shown at once as a warning.
    if (auto const failure =
            m_textLogs.appendReceived(line, m_engine.decodeScheduler.lastPeriodDate(),
                                      m_station.dial(), m_engine.decodeScheduler.allTxtHeader()))
        VELOXMessageBox::warning_message(this, tr("File Open Error"), *failure);
}

void UI_Constructor::writeMsgTxt(QString const& text, int snr, int offset)
{
    if (auto const failure = m_textLogs.appendDirected(text, snr, offset, m_station.dial()))
        VELOXMessageBox::warning_message(this, tr("File Open Error"), *failure);
}

void UI_Constructor::write_transmit_entry(QString const& fileName)
{
    QString const message = DecodedText{m_engine.txSequencer.currentTxText(),
                                        m_engine.txSequencer.currentTxBits(), m_station.submode()}
                                .message();
    // Unlike the received and directed logs, a transmit-log failure is reported later instead of
    // in a box at once.
    LogOutlets::reportFailureLater(*this,
                                   m_textLogs.appendTransmit(fileName, message, m_station.dial(),
                                                             m_engine.txSequencer.txPeriodStart()));
}

void UI_Constructor::acceptQSO(LoggedContact const& contact)
{
    // The contact goes out to every log outlet with the current dial frequency. Then the selection
    // is cleared, the call table is redrawn and the draft restarted for the next contact.
    m_contactFanOut->fanOut(contact, m_station.dial());
    clearCallsignSelected();
    m_callTable->display();
    m_contactDraft.restart();
}

void UI_Constructor::on_logQSOButton_clicked()
{
    QDateTime const now = driftedCurrentDateTimeUtc();
    QString call = callsignSelected();
    // The start comes from the draft, given now and when the call was first selected; the end is
    // never before the start.
    QDateTime const start = m_contactDraft.start(now, m_station.firstSelected(call));
    QDateTime const end = std::max(now, start);
    // A selection beginning with '@' is not a station, so the dialog gets no call and no grid for
    // it.
    if (call.startsWith('@'))
        call.clear();
    auto const heard = m_callActivity.calls.constFind(call);
    QString const grid = heard != m_callActivity.calls.cend() ? heard->grid : QString{};
    QString const opCall = m_config.stored().opCall();
    // With no operator callsign set, the station's own callsign is used.
    QString const op = opCall.isEmpty() ? m_config.stored().my_callsign() : opCall;
    QString const comments = ui->textEditRX->textCursor().selectedText();

    // If the dialog already holds this call, it is only shown again, keeping what was entered; it
    // is not refilled.
    if (!m_logDlg->currentCall().isEmpty() && m_logDlg->currentCall() == call.trimmed()) {
        m_logDlg->show();
        return;
    }
    // The report sent uses the heard SNR when the station is in the activity list, and otherwise
    // none.
    QString const reportSent = m_contactDraft.reportSent(
        heard != m_callActivity.calls.cend() ? std::optional{heard->snr} : std::nullopt);
    // The logged frequency is dial plus audio offset, e.g. 7,078,000 Hz + 1,500 Hz = 7,079,500 Hz.
    m_logDlg->initLogQSO(call.trimmed(), grid.trimmed(), QStringLiteral("VELOX"), reportSent,
                         QString{}, start, end, m_station.dial() + m_station.audioOffset(),
                         m_config.stored().my_callsign(), m_config.my_grid(), op, comments);
}

void UI_Constructor::on_actionAdd_Log_Entry_triggered()
{
    on_logQSOButton_clicked();
}

void UI_Constructor::on_actionErase_ALL_TXT_triggered()
{
    if (VELOXMessageBox::Yes !=
        VELOXMessageBox::query_message(this, tr("Confirm Erase"),
                                       tr("Are you sure you want to erase file ALL.TXT?")))
        return;
    m_textLogs.eraseAllTxt(m_engine.decodeScheduler.allTxtHeader());
}

void UI_Constructor::on_actionErase_skyloom_log_adi_triggered()
{
    if (VELOXMessageBox::Yes !=
        VELOXMessageBox::query_message(this, tr("Confirm Erase"),
                                       tr("Are you sure you want to erase file skyloom_log.adi?")))
        return;
    // After the file is removed, the log book is read again so worked-before marks match the empty
    // log.
    QFile::remove(m_config.dataFilePath(QStringLiteral("skyloom_log.adi")));
    m_logBook.init();
}
