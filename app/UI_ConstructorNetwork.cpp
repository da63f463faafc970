// The main window's side of the network services (NetworkController): what the
// JSON API's requests ask of the window, what the services have to show, and
// the spotting switch.

#include "app/UI_Constructor.h"

#include "engine/EngineLogging.h"
#include "network/UpdateCheck.h"
#include "ui_UI_Constructor.h"
#include "widgets/DialogPresenter.h"
#include "widgets/SelfDestructMessageBox.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/program_title.h"

// API requests reach the same slots as the buttons, so a halt through the API also clears the
// queued messages.
void UI_Constructor::connectNetwork()
{
    // What an API request asks of the window's own handlers.
    connect(&m_apiStation, &WindowApiStation::tuneClicked, this,
            &UI_Constructor::on_tuneButton_clicked);
    connect(&m_apiStation, &WindowApiStation::haltClicked, this,
            &UI_Constructor::on_stopTxButton_clicked);
    connect(&m_apiStation, &WindowApiStation::dialRequested, this, [this](quint64 hz) {
        // The dial is shown again at once instead of waiting for the next repaint.
        m_station.retune(hz);
        displayDialFrequency();
    });
    connect(&m_apiStation, &WindowApiStation::offsetRequested, this, &UI_Constructor::changeFreq);
    connect(&m_apiStation, &WindowApiStation::norvikStatusRequested, this, [this] {
        // The reply carries the selected callsign and whether the decoder is busy.
        m_network.publishNorvikStatus(callsignSelected(), m_engine.decodeScheduler.busy());
    });
    connect(&m_apiStation, &WindowApiStation::heartbeatIntervalChanged, this,
            &UI_Constructor::updateHBButtonDisplay);

    // What the services have to show.
    connect(&m_network, &NetworkController::notice, m_rxTextPane.get(),
            &ReceivedTextPane::postNotice);
    connect(&m_network, &NetworkController::relayNotice, this,
            [this](QDateTime const& time, QString const& text) {
                m_rxTextPane->writeNoticeTextToUI(time, text);
            });
    connect(&m_network, &NetworkController::statusNotice, this,
            [this](QString const& text) { m_statusBarWidgets->showNotice(text); });
    // A box appears when the offered version is newer, or when the check was manual and nothing is
    // newer. An automatic check that finds nothing new shows nothing.
    connect(&m_network, &NetworkController::latestVersion, this,
            [this](QString const& latest, bool manual) {
                qCDebug(mainwindow_velox) << "Checking Version" << version() << "with" << latest;
                SelfDestructMessageBox* box = nullptr;
                if (UpdateChecker::isNewer(version(), latest)) {
                    // The version is HTML-escaped because the box shows rich text.
                    box = new SelfDestructMessageBox{
                        60,
                        tr("New Updates Available"),
                        tr("A new version (%1) of Skyloom is now available. Please see the")
                                .arg(latest.toHtmlEscaped()) +
                            " <a href=\"https://skyloom.radio/releases\">release page</a> " +
                            tr("for more details."),
                        QMessageBox::Information,
                        QMessageBox::Ok,
                        QMessageBox::Ok,
                        false,
                        this};
                } else if (manual) {
                    box = new SelfDestructMessageBox{
                        60,
                        tr("No Updates Available"),
                        tr("Your version (%1) of Skyloom is up-to-date.").arg(version()),
                        QMessageBox::Information,
                        QMessageBox::Ok,
                        QMessageBox::Ok,
                        false,
                        this};
                }
                if (!box)
                    return;
                box->setTextFormat(Qt::RichText);
                // The box is created with new, so it is deleted once it closes.
                box->setAttribute(Qt::WA_DeleteOnClose);
                DialogPresenter::current().show(*box);
            });
}

void UI_Constructor::on_spotButton_clicked(bool checked)
{
    // Only the network side is told here; the toggled slot sets the station's spotting switch.
    m_network.setSpotting(checked);
}
