/*
 * Fills the Control submenus each time they open: a frequency menu whose entries retune the
 * station, and heartbeat and CQ menus that start or stop each button's timer, pick its repeat
 * interval or send at once. A repeat choice writes the chosen minutes through the Beacon's
 * interval reference and then unchecks and rechecks the button, so the button's loop starts again
 * with the new value. Every dialog is parented to the window and run through the context's dialog
 * presenter.
 */
#include "views/ControlMenus.h"

#include "base/Radio.h"
#include "engine/ApplicationContext.h"
#include "engine/BeaconSender.h"
#include "engine/StationState.h"
#include "settings/Bands.h"
#include "settings/Configuration.h"
#include "settings/FrequencyList.h"
#include "widgets/DialogPresenter.h"

#include <QAction>
#include <QActionGroup>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <utility>

ControlMenus::ControlMenus(ApplicationContext const& context, QWidget& window, Beacon heartbeat,
                           Beacon cq, QObject* parent)
    : QObject{parent}, context_{context}, window_{window},
      heartbeat_{std::move(heartbeat)}, cq_{std::move(cq)}
{
}

void ControlMenus::buildFrequencyMenu(QMenu* menu) const
{
    auto& station = context_.station();
    // The station is captured by reference and the dial is read when the entry is chosen, so the
    // field starts from the current frequency, not the one the menu was built with.
    menu->addAction(tr("Set a Custom Frequency..."), this, [this, &station] {
        QInputDialog dialog{&window_};
        dialog.setWindowTitle(tr("Set a Custom Frequency"));
        dialog.setLabelText(tr("Frequency in MHz:"));
        dialog.setTextValue(Radio::frequency_MHz_string(station.dialFrequency()));
        if (context_.dialogs().run(dialog) != QDialog::Accepted)
            return;
        bool ok = false;
        // The text is upper-cased and trimmed before parsing, so blanks around the number never
        // reach the parser.
        auto const f = Radio::frequency(QVariant(dialog.textValue().toUpper().trimmed()), 6, &ok);
        // Not a number, or none a rig could be tuned to: the dial stays.
        station.retune(ok ? f : 0);
    });
    menu->addSeparator();

    auto const& configuration = context_.configuration();
    // A copy of the configured rows, sorted by rising frequency so the menu lists the lowest
    // first, whatever the stored order.
    auto rows = configuration.frequencies()->frequency_list();
    std::sort(rows.begin(), rows.end(),
              [](auto const& a, auto const& b) { return a.frequency < b.frequency; });
    for (auto const& row : rows) {
        auto const band = configuration.bands()->find(row.frequency);
        // Pads short band names toward five characters, and the pad is inserted twice (%2%2): a
        // three-character band name gets 2 spaces, written twice, so 4 spaces come before the
        // frequency; names of five or more characters get none.
        QString const pad(std::max(0, 5 - int(band.size())), ' ');
        auto const text = QString("%1:%2%2%3 MHz%4")
                              .arg(band, pad, Radio::pretty_frequency_MHz_string(row.frequency),
                                   row.description.isEmpty() ? QString{} : " - " + row.description);
        auto const f = row.frequency;
        // Each entry captures its own frequency by value and the station by reference.
        menu->addAction(text, this, [&station, f] { station.retune(f); });
    }
}

void ControlMenus::buildHeartbeatMenu(QMenu* menu) const
{
    // The start or stop entry appears only when an interval is set; its caption follows the
    // station's timer switch at build time, and choosing it toggles the button rather than the
    // switch.
    if (heartbeat_.interval > 0) {
        auto* const timer =
            menu->addAction(context_.station().isOn(StationState::Switch::HeartbeatTimer)
                                ? tr("Stop Heartbeat Timer")
                                : tr("Start Heartbeat Timer"));
        connect(timer, &QAction::triggered, heartbeat_.button, &QPushButton::toggle);
        menu->addSeparator();
    }
    buildRepeatMenu(menu, heartbeat_, false);
    menu->addSeparator();
    connect(menu->addAction(tr("Send Heartbeat Now")), &QAction::triggered, this,
            [this] { heartbeat_.sendNow(); });
}

void ControlMenus::buildCQMenu(QMenu* menu) const
{
    if (cq_.interval > 0) {
        auto* const timer = menu->addAction(context_.station().isOn(StationState::Switch::CqTimer)
                                                ? tr("Stop CQ Timer")
                                                : tr("Start CQ Timer"));
        connect(timer, &QAction::triggered, cq_.button, &QPushButton::toggle);
        menu->addSeparator();
    }
    // CQ passes true for isLowInterval and the heartbeat false; the choices and which one is
    // checked come from BeaconSender.
    buildRepeatMenu(menu, cq_, true);
    menu->addSeparator();
    connect(menu->addAction(tr("Send CQ Now")), &QAction::triggered, this,
            [this] { cq_.sendNow(); });
}

void ControlMenus::buildRepeatMenu(QMenu* menu, Beacon const& beacon, bool isLowInterval) const
{
    // Parented to the menu, so it is deleted with it; exclusive, so checking one choice unchecks
    // the one checked before.
    auto* const group = new QActionGroup{menu};
    group->setExclusive(true);
    for (auto const& choice : BeaconSender::repeatChoices(isLowInterval, beacon.interval)) {
        auto* const action = menu->addAction(choice.caption);
        action->setData(choice.minutes);
        action->setCheckable(true);
        // Checked before the toggled handler is connected, so marking the current choice while
        // building never restarts the loop.
        action->setChecked(choice.checked);
        group->addAction(action);
        connect(action, &QAction::toggled, this, [this, action, &beacon](bool checked) {
            // The exclusive group unchecks the old choice, which also emits toggled(false); only
            // the newly checked action acts.
            if (!checked)
                return;
            int minutes = action->data().toInt();
            // A negative minutes value marks the custom choice, which asks for 1 to 1440 minutes
            // and then shows the entered value in its caption; cancelling leaves the interval as
            // it was.
            if (minutes < 0) {
                QInputDialog dialog{&window_};
                dialog.setWindowTitle(tr("Repeat every N minutes"));
                dialog.setLabelText(tr("Minutes"));
                dialog.setInputMode(QInputDialog::IntInput);
                dialog.setIntRange(1, 1440);
                dialog.setIntStep(1);
                if (context_.dialogs().run(dialog) != QDialog::Accepted)
                    return;
                minutes = dialog.intValue();
                action->setText(BeaconSender::customRepeatCaption(minutes));
            }
            beacon.interval = minutes;
            // Checking the button again restarts its loop with the new interval.
            beacon.button->setChecked(false);
            // With 0 minutes the button is left unchecked, so its loop stays stopped.
            if (minutes > 0)
                beacon.button->setChecked(true);
        });
    }
}
