// Contact logging in the main window. The log-a-contact dialog and what a
// logged contact is handed on to are filled in by contact logging; until then
// only the worked-before store is loaded and the log directory opened.

#include "app/UI_Constructor.h"

#include <QDesktopServices>
#include <QUrl>

void UI_Constructor::enable_DXCC_entity(bool)
{
    m_logBook.init();
    updateGeometry();
}

void UI_Constructor::on_actionOpen_log_directory_triggered()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(m_config.writeable_data_dir().absolutePath()));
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

void UI_Constructor::on_actionErase_ALL_TXT_triggered() {}

void UI_Constructor::on_actionErase_skyloom_log_adi_triggered() {}
