#pragma once

#include "base/Radio.h"
#include "logging/LoggedContact.h"

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QVariantMap>

#include <memory>

class Configuration;
class QLineEdit;
class QSettings;
class Ui_LogQSO;

Q_DECLARE_LOGGING_CATEGORY(logqso_velox)

// The log-a-contact dialog: the operator reviews and completes one contact,
// which "Add to Log" appends to the ADIF log and the text log of contacts and
// announces with acceptQSO. Modeless and on top, so the main window stays
// usable beside it; while it shows, the main window cannot refill it.
class LogQSO : public QDialog
{
    Q_OBJECT

public:
    // The contacts go into the data folder of `config`, which must outlive the
    // dialog.
    LogQSO(QString const& title, QSettings* settings, Configuration const* config,
           QWidget* parent = nullptr);
    ~LogQSO() override;

    // Fills the dialog and shows it; ignored while the dialog is showing.
    void initLogQSO(QString const& call, QString const& grid, QString mode, QString const& rptSent,
                    QString const& rptRcvd, QDateTime const& QSO_date_on,
                    QDateTime const& QSO_date_off, Radio::Frequency dial_freq,
                    QString const& my_call, QString const& my_grid, QString const& operator_call,
                    QString const& comments);

public slots:
    // "Add to Log": logs the contact and closes. When the ADIF log cannot take
    // the contact, says what failed and stays open with it, so that the operator
    // can try again.
    void accept() override;
    // Puts text into the line edit that last held the focus: appended after a
    // blank when it holds text. False when that is no line edit or a read-only
    // one (the mode), which keeps its text.
    bool acceptText(QString text);
    QString currentCall() const;

signals:
    // One logged contact, with its ADIF record.
    void acceptQSO(LoggedContact const& contact);

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void createAdditionalField(QString key = QString(), QString value = QString());
    void resetAdditionalFields();
    QVariantMap collectAdditionalFields();
    void on_add_new_field_button_pressed();
    void on_start_now_button_pressed();
    void on_end_now_button_pressed();

private:
    void loadSettings();
    void storeSettings() const;

    std::unique_ptr<Ui_LogQSO> ui;
    QSettings* m_settings;
    Configuration const* m_config;
    QString m_lastComments;
    Radio::Frequency m_dialFrequency = 0;
    QString m_ownCall;
    QString m_ownGrid;
    QDateTime m_startTime;
    QDateTime m_endTime;
    QList<QLineEdit*> m_extraFieldEdits;
};
