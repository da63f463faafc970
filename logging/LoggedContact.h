#pragma once

#include "base/Radio.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariantMap>

// One contact as the operator logged it in the log-a-contact dialog.
struct LoggedContact
{
    QDateTime QSO_date_off;
    QString call;
    QString grid;
    Radio::Frequency dial_freq = 0;
    QString mode;
    QString submode;
    QString rpt_sent;
    QString rpt_received;
    QString comments;
    QString name;
    QDateTime QSO_date_on;
    QString operator_call;
    QString my_call;
    QString my_grid;
    QByteArray ADIF; // the record's fields, without the end of record
    QVariantMap additionalFields;
};
