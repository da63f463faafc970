/*
 * Links the settings to BandHop and asks the operator about a hop. Changes to the schedule, or
 * automatic switching turned on, re-arm BandHop. ask shows a self-destructing box through the
 * dialog presenter and returns at once. Only an OK result leads to hop, which tells BandHop before
 * the station retunes.
 */
#include "views/BandHopQuestion.h"

#include "engine/ApplicationContext.h"
#include "engine/BandHop.h"
#include "engine/StationState.h"
#include "settings/Configuration.h"
#include "widgets/DialogPresenter.h"
#include "widgets/SelfDestructMessageBox.h"

#include <QWidget>

BandHopQuestion::BandHopQuestion(ApplicationContext const& context, BandHop& bandHop,
                                 QWidget* parent)
    : QObject{parent}, context_{context}, bandHop_{bandHop}, parent_{parent}
{
    auto& configuration = context.configuration();
    connect(&configuration, &Configuration::band_schedule_changed, this,
            [this] { bandHop_.arm(); });
    connect(&configuration, &Configuration::auto_switch_bands_changed, this, [this](bool on) {
        // Turning automatic switching off does not disarm.
        if (on)
            bandHop_.arm();
    });
}

void BandHopQuestion::ask(Radio::Frequency frequency)
{
    auto* const box = new SelfDestructMessageBox(
        countdownSeconds, tr("Scheduled Frequency Change"),
        tr("A scheduled frequency change has arrived. The rig frequency will be changed to %1 "
           "MHz in %2 second(s).")
            .arg(Radio::frequency_MHz_string(frequency)),
        QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, true,
        parent_);
    // The box is deleted whatever the result, so a cancel has no effect beyond closing it.
    connect(box, &QDialog::finished, this, [this, box, frequency](int result) {
        if (result == QMessageBox::Ok)
            hop(frequency);
        box->deleteLater();
    });
    context_.dialogs().show(*box);
}

void BandHopQuestion::hop(Radio::Frequency frequency)
{
    // BandHop learns of the hop before the station retunes.
    bandHop_.hopped(frequency);
    context_.station().retune(frequency);
}
