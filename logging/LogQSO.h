#pragma once

#include "base/Radio.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QVariantMap>

class Configuration;
class QSettings;

// Stands in for the log-a-contact dialog until it is built: the signal and slot
// the main window is wired to. It is never shown and logs nothing.
class LogQSO : public QDialog
{
    Q_OBJECT

public:
    LogQSO(QString const& title, QSettings* settings, Configuration const* configuration,
           QWidget* parent = nullptr);

public slots:
    // A word clicked in the received text, for the focused field.
    void acceptText(QString const& text);

signals:
    // One logged contact: end and start time, the station, the dial frequency,
    // the reports, the own station and the ADIF record without end of record.
    void acceptQSO(QDateTime const& QSO_date_off, QString const& call, QString const& grid,
                   Radio::Frequency dial_freq, QString const& mode, QString const& submode,
                   QString const& rpt_sent, QString const& rpt_received, QString const& comments,
                   QString const& name, QDateTime const& QSO_date_on, QString const& operator_call,
                   QString const& my_call, QString const& my_grid, QByteArray const& ADIF,
                   QVariantMap const& additionalFields);
};
