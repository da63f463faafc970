/*
 * The dialog where the operator checks and logs one contact. initLogQSO fills it from the caller's
 * values and shows it. accept reads the fields into a LoggedContact, appends its ADIF record, then
 * its text line, emits acceptQSO and closes. Each extra ADIF field is a row whose value edit
 * carries the chosen field name in a "fieldKey" property. The field names, geometry and remembered
 * comments are loaded from the "LogQSO" settings group on each fill and stored on each hide.
 */
#include "logging/LogQSO.h"

#include "base/DriftingDateTime.h"
#include "logging/ADIF.h"
#include "logging/ContactTextLog.h"
#include "settings/Bands.h"
#include "settings/Configuration.h"
#include "widgets/MaidenheadValidator.h"
#include "widgets/VELOXMessageBox.h"

#include "ui_LogQSO.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSettings>

Q_LOGGING_CATEGORY(logqso_velox, "logqso.velox", QtWarningMsg)

namespace {

// What failed, for the operator.
QString adifFailure(ADIF::AppendResult::Failure failure, QString const& path)
{
    // None gives an empty text; accept only asks for a text after a failed append.
    switch (failure) {
    case ADIF::AppendResult::Open:
        return LogQSO::tr("Cannot open \"%1\" for append").arg(path);
    case ADIF::AppendResult::Write:
        return LogQSO::tr("Cannot write \"%1\"").arg(path);
    case ADIF::AppendResult::Flush:
        return LogQSO::tr("Cannot flush \"%1\" to storage").arg(path);
    case ADIF::AppendResult::None:
        break;
    }
    return {};
}
} // namespace

LogQSO::LogQSO(QString const& title, QSettings* settings, Configuration const* config,
               QWidget* parent)
    : QDialog{parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowStaysOnTopHint},
      ui{std::make_unique<Ui_LogQSO>()}, m_settings{settings}, m_config{config}
{
    ui->setupUi(this);
    setWindowTitle(title + " - Log QSO");
    ui->grid->setValidator(new Maidenhead::Validator<2, 3>{this});
    ui->buttonBox->button(QDialogButtonBox::Save)->setText(tr("Add to Log"));
    // The extra-field area stays hidden until a row is created.
    ui->additionalFields->hide();
}

LogQSO::~LogQSO() = default;

void LogQSO::initLogQSO(QString const& call, QString const& grid, QString mode,
                        QString const& rptSent, QString const& rptRcvd,
                        QDateTime const& QSO_date_on, QDateTime const& QSO_date_off,
                        Radio::Frequency dial_freq, QString const& my_call, QString const& my_grid,
                        QString const& operator_call, QString const& comments)
{
    // While the dialog is shown, a new contact is ignored, so the operator's edits are not
    // overwritten.
    if (!isHidden())
        return;
    // This must come first: it rebuilds the extra rows and sets the checkbox and m_lastComments
    // that the comment lines below read.
    loadSettings();
    ui->call->setFocus();
    ui->call->setText(call);
    ui->grid->setText(grid);
    ui->name->clear();
    ui->comments->clear();
    // Passed comments win over remembered ones, and those are used only when the box is ticked.
    // With the box ticked, remembered "tnx" and passed "" give "tnx"; passed "73" gives "73".
    if (ui->cbComments->isChecked())
        ui->comments->setText(m_lastComments);
    if (!comments.isEmpty())
        ui->comments->setText(comments);
    ui->mode->setText(mode);
    ui->sent->setText(rptSent);
    ui->rcvd->setText(rptRcvd);
    ui->start_date_time->setDateTime(QSO_date_on);
    ui->end_date_time->setDateTime(QSO_date_off);
    m_dialFrequency = dial_freq;
    m_ownCall = my_call;
    m_ownGrid = my_grid;
    ui->band->setText(m_config->bands()->find(dial_freq));
    ui->loggedOperator->setText(operator_call);
    qCDebug(logqso_velox) << "initLogQSO rptSent (" << rptSent << ")";
    qCDebug(logqso_velox) << "initLogQSO rptRcvd (" << rptRcvd << ")";
    show();
}

void LogQSO::accept()
{
    LoggedContact c;
    c.call = ui->call->text().toUpper();
    c.grid = ui->grid->text().toUpper();
    c.mode = ui->mode->text().toUpper();
    // Stored as mode MFSK with submode VELOX; the text log maps it back to VELOX.
    if (c.mode == QLatin1String("VELOX")) {
        c.mode = QStringLiteral("MFSK");
        c.submode = QStringLiteral("VELOX");
    }
    c.rpt_sent = ui->sent->text();
    c.rpt_received = ui->rcvd->text();
    QString const band = ui->band->text();
    c.name = ui->name->text();
    c.comments = ui->comments->text();
    m_startTime = ui->start_date_time->dateTime();
    m_endTime = ui->end_date_time->dateTime();
    c.QSO_date_on = m_startTime;
    c.QSO_date_off = m_endTime;
    // Remembered before the write, so the comments are kept even when the append fails and the
    // dialog stays open.
    m_lastComments = c.comments;
    c.dial_freq = m_dialFrequency;
    c.operator_call = ui->loggedOperator->text();
    c.my_call = m_ownCall;
    c.my_grid = m_ownGrid;
    c.additionalFields = collectAdditionalFields();

    // The data folder of the settings, where the text logs are written too;
    // made again should it have gone since the start.
    QDir const dir = m_config->writeable_data_dir();
    // mkpath(".") makes the folder and its parents. Its result is not checked; a folder that still
    // does not exist shows up as the Open failure of the append.
    dir.mkpath(QStringLiteral("."));
    ADIF adif;
    adif.init(dir.absoluteFilePath(QStringLiteral("skyloom_log.adi")));
    // Built once and kept in c.ADIF, so the listeners of acceptQSO get the same record that went
    // into the file.
    c.ADIF =
        ADIF::QSOToADIF(c.call, c.grid, c.mode, c.submode, c.rpt_sent, c.rpt_received, m_startTime,
                        m_endTime, band, c.comments, c.name, ContactTextLog::mhz(m_dialFrequency),
                        m_ownCall, m_ownGrid, c.operator_call, c.additionalFields);
    // The ADIF log is the record of the contact: while it cannot take it, the
    // contact stays here for another "Add to Log".
    if (auto const appended = adif.addQSOToFile(c.ADIF); !appended) {
        VELOXMessageBox::warning_message(this, tr("Log file error"),
                                         tr("%1. The contact was not logged; it stays in this "
                                            "window so that \"Add to Log\" can try again.")
                                             .arg(adifFailure(appended.failure, adif.path())),
                                         tr("Error: %1").arg(appended.reason), VELOXMessageBox::Ok,
                                         VELOXMessageBox::Ok);
        // Returning here skips the signal and the close, so the dialog and its fields stay for
        // another try.
        return;
    }

    ContactTextLog const textLog{dir.absoluteFilePath(QStringLiteral("skyloom.log"))};
    // A text-log failure only warns: the contact is already in the ADIF log, so it is still
    // emitted and the dialog closes.
    if (auto const failure = textLog.append(c))
        VELOXMessageBox::warning_message(this, tr("Log file error"), failure->text,
                                         tr("Error: %1").arg(failure->reason), VELOXMessageBox::Ok,
                                         VELOXMessageBox::Ok);

    // Emitted before the call field is cleared, so a slot that calls currentCall still sees the
    // logged call.
    emit acceptQSO(c);
    ui->call->clear();
    // Closing hides the dialog, and hideEvent then stores the settings.
    QDialog::accept();
}

bool LogQSO::acceptText(QString text)
{
    QWidget* const focused = focusWidget();
    // The class name must match exactly, so a subclass of QLineEdit is refused.
    if (!focused || qstrcmp(focused->metaObject()->className(), "QLineEdit") != 0)
        return false;
    auto* const edit = static_cast<QLineEdit*>(focused);
    if (edit->isReadOnly())
        return false;
    // Text is appended after a space: "59" followed by "TU" becomes "59 TU".
    edit->setText(edit->text().isEmpty() ? text : QStringLiteral("%1 %2").arg(edit->text(), text));
    return true;
}

QString LogQSO::currentCall() const
{
    return ui->call->text().trimmed();
}

void LogQSO::hideEvent(QHideEvent* event)
{
    // Runs on every hide, whether after Add to Log or a cancel, so the rows and comments are saved
    // either way.
    storeSettings();
    QDialog::hideEvent(event);
}

void LogQSO::createAdditionalField(QString key, QString value)
{
    auto* const valueBox = new QLineEdit{ui->additionalFields};
    if (!value.isEmpty())
        valueBox->setText(value);
    auto* const keyBox = new QComboBox{ui->additionalFields};
    keyBox->setEditable(true);
    keyBox->addItem(QString{});
    for (auto const& field : ADIF_FIELDS)
        keyBox->addItem(field);
    keyBox->view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The property is set by hand because setCurrentText sends no change signal when the text is
    // already current. An empty key matches the empty first item, so the connection alone would
    // never set it.
    valueBox->setProperty("fieldKey", key);
    connect(keyBox, &QComboBox::currentTextChanged, valueBox,
            [valueBox](QString const& text) { valueBox->setProperty("fieldKey", text); });
    keyBox->setCurrentText(key);
    ui->formLayout_2->addRow(keyBox, valueBox);

    // Each new row goes into the tab chain after the previous row's value edit, or after the
    // checkbox for the first row, and before the add button.
    QWidget* const previous = m_extraFieldEdits.isEmpty() ? static_cast<QWidget*>(ui->cbComments)
                                                          : m_extraFieldEdits.last();
    setTabOrder(previous, keyBox);
    setTabOrder(keyBox, valueBox);
    setTabOrder(valueBox, ui->add_new_field_button);
    keyBox->setFocus();
    m_extraFieldEdits.append(valueBox);
    ui->additionalFields->show();
    ui->additionalFields->adjustSize();
    updateGeometry();
}

void LogQSO::resetAdditionalFields()
{
    ui->additionalFields->hide();
    // QFormLayout::removeRow deletes the row's widgets, so the stored edit pointers are dangling
    // until the next line clears them.
    while (ui->formLayout_2->rowCount() > 0)
        ui->formLayout_2->removeRow(0);
    m_extraFieldEdits.clear();
    setTabOrder(ui->cbComments, ui->add_new_field_button);
    updateGeometry();
}

QVariantMap LogQSO::collectAdditionalFields()
{
    QVariantMap fields;
    for (auto* const edit : std::as_const(m_extraFieldEdits)) {
        QString const key = edit->property("fieldKey").toString();
        // Rows with no name are skipped. For a name that appears twice, the later row's value
        // replaces the earlier one.
        if (!key.isEmpty())
            fields.insert(key, QVariant{edit->text()});
    }
    return fields;
}

void LogQSO::on_add_new_field_button_pressed()
{
    createAdditionalField();
}

void LogQSO::on_start_now_button_pressed()
{
    ui->start_date_time->setDateTime(driftedCurrentDateTimeUtc());
}

void LogQSO::on_end_now_button_pressed()
{
    ui->end_date_time->setDateTime(driftedCurrentDateTimeUtc());
}

void LogQSO::loadSettings()
{
    if (!m_settings)
        return;
    m_settings->beginGroup(QStringLiteral("LogQSO"));
    // The current geometry is the default, so a missing key leaves the dialog as it is.
    restoreGeometry(m_settings->value(QStringLiteral("geometry"), saveGeometry()).toByteArray());
    ui->cbComments->setChecked(m_settings->value(QStringLiteral("SaveComments"), false).toBool());
    m_lastComments = m_settings->value(QStringLiteral("LogComments")).toString();
    QStringList const keys =
        m_settings->value(QStringLiteral("AdditionalFields"), QStringList{}).toStringList();
    m_settings->endGroup();

    resetAdditionalFields();
    QSet<QString> made;
    for (auto const& key : keys) {
        // Empty and repeated names make no row: ["CALL", "", "CALL", "STATE"] gives two rows.
        if (key.isEmpty() || made.contains(key))
            continue;
        made.insert(key);
        createAdditionalField(key);
    }
}

void LogQSO::storeSettings() const
{
    if (!m_settings)
        return;
    QStringList keys;
    for (auto* const edit : m_extraFieldEdits) {
        QString const key = edit->property("fieldKey").toString();
        // Rows with no name are not stored and vanish at the next load. Repeated names are stored
        // but made into one row at load.
        if (!key.isEmpty())
            keys << key;
    }
    m_settings->beginGroup(QStringLiteral("LogQSO"));
    m_settings->setValue(QStringLiteral("geometry"), saveGeometry());
    m_settings->setValue(QStringLiteral("SaveComments"), ui->cbComments->isChecked());
    m_settings->setValue(QStringLiteral("LogComments"), m_lastComments);
    m_settings->setValue(QStringLiteral("AdditionalFields"), keys);
    m_settings->endGroup();
}
