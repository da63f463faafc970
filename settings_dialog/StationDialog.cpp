/*
 * Builds one band-hop schedule row from a frequency field, two UTC time-of-day editors and a
 * description line. The band is looked up from the frequency through Bands. Each run clears the
 * band filter's active key before showing the dialog, and item() then reads the fields.
 */
#include "settings_dialog/StationDialog.h"

#include "settings/Bands.h"
#include "settings/CandidateKeyFilter.h"
#include "settings_dialog/FrequencyLineEdit.h"

#include <QLineEdit>
#include <QTimeEdit>
#include <QTimeZone>

namespace {

// Puts every time on the same fixed day, so rows differ only in their time of day.
QDateTime on_schedule_day(QTime const& time)
{
    return QDateTime{QDate{2000, 1, 1}, time, Qt::UTC};
}

} // namespace

StationDialog::StationDialog(StationList const* stations, Bands* bands, QWidget* parent)
    : RowEntryDialog{tr("Add Schedule"), parent},
      band_filter_{new CandidateKeyFilter{bands, stations, 0, 0, this}}, bands_{bands},
      frequency_{new FrequencyLineEdit{this}}, switch_at_{new QTimeEdit{this}},
      until_{new QTimeEdit{this}}, description_{new QLineEdit{this}}
{
    // Both editors show and return UTC times in hours and minutes.
    for (auto* const edit : {switch_at_, until_}) {
        edit->setTimeSpec(Qt::UTC);
        edit->setDisplayFormat("hh:mm");
    }
    set_fields({{tr("&Frequency (MHz):"), frequency_},
                {tr("&Switch at (UTC):"), switch_at_},
                {tr("&Until (UTC):"), until_},
                {tr("&Description:"), description_}});
}

int StationDialog::run()
{
    band_filter_->set_active_key(QModelIndex{});
    return RowEntryDialog::run();
}

StationList::Station StationDialog::item() const
{
    auto const frequency = frequency_->frequency();
    return {bands_->find(frequency), frequency, on_schedule_day(switch_at_->time()),
            on_schedule_day(until_->time()), description_->text()};
}
