#include "settings_dialog/StationDialog.h"

#include "settings/Bands.h"
#include "settings/CandidateKeyFilter.h"
#include "settings/FrequencyLineEdit.h"
#include "widgets/DialogPresenter.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimeEdit>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

QDateTime on_schedule_day(QTime const& time)
{
    return QDateTime{QDate{2000, 1, 1}, time, Qt::UTC};
}

} // namespace

StationDialog::StationDialog(StationList const* stations, Bands* bands, QWidget* parent)
    : QDialog{parent}, band_filter_{new CandidateKeyFilter{bands, stations, 0, 0, this}},
      bands_{bands}, frequency_{new FrequencyLineEdit{this}}, switch_at_{new QTimeEdit{this}},
      until_{new QTimeEdit{this}}, description_{new QLineEdit{this}}
{
    setWindowTitle(QCoreApplication::applicationName() + " - " + tr("Add Schedule"));
    for (auto* const edit : {switch_at_, until_}) {
        edit->setTimeSpec(Qt::UTC);
        edit->setDisplayFormat("hh:mm");
    }

    auto* const form = new QFormLayout;
    form->addRow(tr("&Frequency (MHz):"), frequency_);
    form->addRow(tr("&Switch at (UTC):"), switch_at_);
    form->addRow(tr("&Until (UTC):"), until_);
    form->addRow(tr("&Description:"), description_);

    auto* const buttons = new QDialogButtonBox{QDialogButtonBox::Ok | QDialogButtonBox::Cancel};
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* const layout = new QVBoxLayout{this};
    layout->addLayout(form);
    layout->addWidget(buttons);
}

int StationDialog::run()
{
    band_filter_->set_active_key(QModelIndex{});
    return DialogPresenter::current().run(*this);
}

StationList::Station StationDialog::item() const
{
    auto const frequency = frequency_->frequency();
    return {bands_->find(frequency), frequency, on_schedule_day(switch_at_->time()),
            on_schedule_day(until_->time()), description_->text()};
}
