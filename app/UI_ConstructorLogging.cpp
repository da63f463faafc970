// Contact logging in the main window: the worked-before store, the text logs
// and the log menu. The log-a-contact dialog and what a logged contact is
// handed on to are still stand-ins.

#include "app/UI_Constructor.h"

#include "codec/DecodedText.h"
#include "widgets/VELOXMessageBox.h"

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace
{
QString const allTxtName = QStringLiteral("ALL.TXT");
} // namespace

void UI_Constructor::enable_DXCC_entity(bool)
{
    m_logBook.init();
    updateGeometry();
}

void UI_Constructor::on_actionOpen_log_directory_triggered()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_config.writeable_data_dir().absolutePath()));
}

void UI_Constructor::connectTextLogs()
{
    connect(&m_decodeIntake, &DecodeIntake::allTxtLine, this, &UI_Constructor::writeAllTxt);
    connect(&m_txSequencer, &TxSequencer::transmitLineDue, this,
            [this] { write_transmit_entry(allTxtName); });
}

void UI_Constructor::writeAllTxt(QString const& line)
{
    if (auto const failure = m_textLogs.appendReceived(line, m_decodeScheduler.lastPeriodDate(),
                                                       m_freqNominal,
                                                       m_decodeScheduler.allTxtHeader()))
        VELOXMessageBox::warning_message(this, tr("File Open Error"), *failure);
}

void UI_Constructor::writeMsgTxt(QString const& text, int snr, int offset)
{
    if (auto const failure = m_textLogs.appendDirected(text, snr, offset, m_freqNominal))
        VELOXMessageBox::warning_message(this, tr("File Open Error"), *failure);
}

// The transmit timing and the rig's reports are not held up by a box: it
// comes from the event loop once they have returned.
void UI_Constructor::reportTextLogFailureLater(std::optional<QString> const& failure)
{
    if (failure)
        QTimer::singleShot(0, this, [this, text = *failure] {
            VELOXMessageBox::warning_message(this, tr("Log File Error"), text);
        });
}

void UI_Constructor::write_transmit_entry(QString const& fileName)
{
    QString const message =
        DecodedText{m_txSequencer.currentTxText(), m_txSequencer.currentTxBits(), m_nSubMode}
            .message();
    reportTextLogFailureLater(
        m_textLogs.appendTransmit(fileName, message, m_freqNominal, m_txSequencer.trPeriod()));
}

void UI_Constructor::write_frequency_entry(QString const& fileName)
{
    reportTextLogFailureLater(m_textLogs.appendFrequency(fileName, m_freqNominal));
}

void UI_Constructor::acceptQSO(QDateTime const&, QString const&, QString const&, Radio::Frequency,
                               QString const&, QString const&, QString const&, QString const&,
                               QString const&, QString const&, QDateTime const&, QString const&,
                               QString const&, QString const&, QByteArray const&,
                               QVariantMap const&)
{
}

void UI_Constructor::on_logQSOButton_clicked() {}

void UI_Constructor::on_actionAdd_Log_Entry_triggered() {}

void UI_Constructor::on_actionErase_ALL_TXT_triggered()
{
    if (VELOXMessageBox::Yes !=
        VELOXMessageBox::query_message(this, tr("Confirm Erase"),
                                       tr("Are you sure you want to erase file ALL.TXT?")))
        return;
    m_textLogs.eraseAllTxt(m_decodeScheduler.allTxtHeader());
}

void UI_Constructor::on_actionErase_skyloom_log_adi_triggered()
{
    if (VELOXMessageBox::Yes !=
        VELOXMessageBox::query_message(this, tr("Confirm Erase"),
                                       tr("Are you sure you want to erase file skyloom_log.adi?")))
        return;
    QFile::remove(m_config.writeable_data_dir().absoluteFilePath(QStringLiteral("skyloom_log.adi")));
    m_logBook.init();
}
