// Construction of the main window, its status bar and its clock.

#include "app/UI_Constructor.h"

#include "app/OffsetSliderWidget.h"
#include "base/DriftingDateTime.h"
#include "dsp/fft.h"
#include "engine/EngineLogging.h"
#include "logging/LogQSO.h"
#include "modem/AudioStream.h"
#include "modem/DecodeData.h"
#include "modem/TxLoop.h"
#include "settings/MultiSettings.h"
#include "settings_dialog/ConfigurationsMenu.h"
#include "ui_UI_Constructor.h"
#include "views/FormStyle.h"
#include "views/StationBindings.h"
#include "waterfall/WideGraph.h"
#include "widgets/DialogPresenter.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/program_title.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QMetaType>
#include <QSlider>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The value types that travel through the window's queued connections.
void registerWindowTypes()
{
    // Each type is registered by the name that queued signals carrying it use.
    qRegisterMetaType<Radio::Frequency>("Radio::Frequency");
    qRegisterMetaType<Varicode::SubmodeType>("Varicode::SubmodeType");
    qRegisterMetaType<Message>();
    qRegisterMetaType<VELOX::Event::Variant>("VELOX::Event::Variant");
    qRegisterMetaType<Transceiver::TransceiverState>("Transceiver::TransceiverState");
}

// The form's controls of the station model.
StationBindings::Controls stationControls(Ui_UI_Constructor const& ui)
{
    using Switch = StationState::Switch;
    // Each switch and each submode is paired with the form control that mirrors it;
    // StationBindings::bind ties them together during construction.
    return {{{Switch::AutoReply, ui.actionModeAutoreply},
             {Switch::Heartbeat, ui.actionModeVELOXHB},
             {Switch::HeartbeatAcks, ui.actionHeartbeatAcknowledgements},
             {Switch::MultiDecode, ui.actionModeMultiDecoder}},
            {{Switch::HeartbeatTimer, ui.hbMacroButton},
             {Switch::CqTimer, ui.cqMacroButton},
             {Switch::TransmitterEnabled, ui.monitorTxButton},
             {Switch::Spotting, ui.spotButton},
             {Switch::Monitor, ui.monitorButton},
             {Switch::Send, ui.startTxButton}},
            ui.tuneButton,
            ui.outAttenuation,
            {{Varicode::Normal, ui.actionModeVELOXNormal},
             {Varicode::Fast, ui.actionModeVELOXFast},
             {Varicode::Turbo, ui.actionModeVELOXTurbo},
             {Varicode::Slow, ui.actionModeVELOXSlow},
             {Varicode::Ultra, ui.actionModeVELOXUltra}}};
}

} // namespace

// Members are built in the header's declaration order, whatever the order of this list. So
// m_config exists before the dialog, the log dialog and the engine that take it, and
// m_commandHost, declared before m_engine, exists when the engine is given it.
UI_Constructor::UI_Constructor(QString const& program_version, QDir const& temp_directory, bool,
                               MultiSettings* multi_settings, NetworkEndpoints const& endpoints,
                               QWidget* parent)
    : QMainWindow{parent}, ui{new Ui_UI_Constructor}, m_multiSettings{multi_settings},
      m_settings{multi_settings->settings()}, m_config{temp_directory, m_settings,
                                                       &m_configurationBoxes, this},
      m_settingsDialog{m_config, this}, m_rigErrorMessageBox{QMessageBox::Critical,
                                                             tr("Rig Control Error"),
                                                             QMessageBox::Ok | QMessageBox::Retry |
                                                                 QMessageBox::Cancel},
      m_wideGraph{new WideGraph{m_settings, this}}, m_logDlg{std::make_unique<LogQSO>(
                                                        program_title(), m_settings, &m_config)},
      m_audio{AudioBackend::instance(), this}, m_context{m_config,
                                                         *DriftingDateTimeSingleton::getSingleton(),
                                                         AudioBackend::instance(),
                                                         DialogPresenter::current(),
                                                         m_audio.decoder(),
                                                         endpoints},
      m_modeController{m_context}, m_engine{m_context,
                                            {dec_data, m_audio.blockMutex(),
                                             m_config.dataFilePath(QStringLiteral("inbox.db3")),
                                             m_config.dataFilePath(
                                                 QStringLiteral("hb_blocking.db3")),
                                             m_commandHost, m_callActivity.calls},
                                            this},
      m_composeMenus{m_config,
                     m_callActivity.calls,
                     {[this] { return buildMacroValues(); },
                      [this](QString const& text) { addMessageText(text, false, false); },
                      [this] { toggleTx(true); },
                      [this](QString const& text) { prependMessageText(text); },
                      [this] { return ui->extFreeTextMsgEdit->toPlainText(); },
                      [this] { openSettings(5); }, [this] { writeSettings(); }},
                     this},
      m_network{m_context,
                program_version,
                {{m_engine.receivedActivity, m_callActivity.calls, m_engine.txMessageQueue,
                  m_engine.autoreplyConfirmation, m_engine.inboxStorage},
                 m_apiStation,
                 m_engine.txMessageQueue,
                 [this] { return buildMacroValues(); }},
                this}
{
    // Registered first, before any of the wiring below and before the threads start.
    registerWindowTypes();
    m_configurationBoxes.set_dialog(&m_settingsDialog);
    m_rigErrorMessageBox.setWindowTitle(tr("Rig Control Error"));

    // The form's widgets exist only from here on, so the received pane, the styles and the status
    // bar that take them come after this call.
    ui->setupUi(this);
    m_rxTextPane = std::make_unique<ReceivedTextPane>(*ui->textEditRX, m_config);
    FormStyle::styleWidgets(*centralWidget());
    m_formStyle = new FormStyle{
        m_config,
        {*ui->textEditRX, *ui->extFreeTextMsgEdit, {ui->tableWidgetRXAll, ui->tableWidgetCalls}},
        this};
    createStatusBar();
    m_idleTracker.watch(this);
    StationBindings::bind(m_station, stationControls(*ui));
    connect(ui->actionShow_Tooltips, &QAction::toggled, &m_idleTracker,
            &IdleTracker::setTooltipsShown);

    // File > Exit goes through close, so it passes through closeEvent just as the title bar's
    // close button does.
    connect(ui->actionExit, &QAction::triggered, this, &QWidget::close);
    m_rigErrorMessageBox.setInformativeText(tr("Do you want to reconfigure the radio interface?"));
    m_rigErrorMessageBox.setDefaultButton(QMessageBox::Ok);

    connectNetwork();
    connectAudio();
    connectWaterfallAndLogDialog();
    m_network.startNorvikClient();

    connectDecoder();
    // With a zero delay this runs on the event loop's first pass, after the constructor has
    // returned, so the fonts and the redraw see the finished form and the settings read below.
    QTimer::singleShot(0, this, [this] {
        m_formStyle->applyFonts();
        displayActivity();
    });

    m_formStyle->applyPills();
    setWindowTitle(program_title());
    buildColumnLabelMap();

    ui->currentFreq->setCursor(Qt::PointingHandCursor);
    ui->currentFreq->setText("14.078 000");
    placeOffsetSlider();
    ui->labCallsign->setCursor(Qt::PointingHandCursor);

    connectRig();
    connect(&m_engine.rxActivityDisplay, &RxActivityDisplay::directedOffsetEnded, this,
            [this](int offset) { m_engine.offsets.clearDirected(offset); });
    connectDevicesAndConfigurations();
    new ConfigurationsMenu{*m_multiSettings, this, ui->menuConfig};
    // A custom button has no standard-button code, so the box's answer can be matched to it only
    // through this pointer.
    m_configurationsButton =
        m_rigErrorMessageBox.addButton(tr("Configurations..."), QMessageBox::ActionRole);

    connectComposeAndTimers();
    connectWaterfallAndDrift();
    connectTxLoops();
    connectTransmit();

    decodeBusy(false);
    displayDialFrequency();

    readSettings();

    // The wisdom is loaded while only the GUI thread runs, before m_network.start and
    // m_audio.start below.
    veloxcore::fft::import_wisdom(wisdomFileName(m_config).constData());

    m_network.start();
    m_audio.start();

    // From here on the threads run: a failure stops them before the members go.
    try {
        finishConstruction();
    } catch (...) {
        stopThreads();
        // The same exception goes on to the caller, such as the runtime_error at the end of
        // finishConstruction.
        throw;
    }
}

// The rest of the construction, once the threads run.
void UI_Constructor::finishConstruction()
{
    m_audio.openStreams(audioDevices(m_config));
    m_audio.setTransmitFrequency(m_station.audioOffset() + m_station.xit());

    enable_DXCC_entity(m_config.stored().DXCC());
    m_config.transceiver_online();
    setupVELOX();
    // Set again because setupVELOX ran in between, so the modulator gets the sum as it stands now;
    // for example, an offset of 1500 with an XIT of 0 gives 1500.
    m_audio.setTransmitFrequency(m_station.audioOffset() + m_station.xit());
    m_network.publishStatus();

    // A zero delay means the warnings are checked only after construction has returned and the
    // event loop runs.
    QTimer::singleShot(0, this, &UI_Constructor::checkStartupWarnings);

    // Each index counts the items already inserted: a spacing at 1, the waterfall at 2 right after
    // it with stretch 1 so it takes the spare width, then a spacing at 3 after the waterfall.
    ui->horizontalLayoutBand->insertSpacing(1, 6);
    ui->horizontalLayoutBand->insertWidget(2, m_wideGraph, 1);
    // The period's mean and smoothed spectra that the waterfall's 2D spectrum
    // draws in its Cumulative and Linear Avg kinds.
    m_wideGraph->setSpectrumAverages(m_engine.receivedAudio.averageSpectrum(),
                                     m_engine.receivedAudio.flatSpectrum());
    ui->horizontalLayoutBand->insertSpacing(3, 8);

    // actions() returns a copy of the list, so removing entries does not disturb the loop; menus
    // disabled in the form leave the bar altogether.
    for (auto* const action : ui->menuBar->actions()) {
        if (!action->isEnabled())
            ui->menuBar->removeAction(action);
    }

    ui->actionModeAutoreply->setChecked(m_config.autoreply_on_at_startup());
    ui->spotButton->setChecked(m_config.spot_to_reporting_networks());

    // A QActionGroup is exclusive by default, so checking one submode unchecks the other four.
    auto* const submodes = new QActionGroup{this};
    for (auto* const action :
         {ui->actionModeVELOXNormal, ui->actionModeVELOXFast, ui->actionModeVELOXTurbo,
          ui->actionModeVELOXSlow, ui->actionModeVELOXUltra})
        submodes->addAction(action);

    ui->monitorTxButton->setChecked(!m_config.stored().transmit_off_at_startup());
    if (m_station.heartbeatNetworking())
        prepareHeartbeatMode(true);

    installFormEventHandlers();
    connectTablesAndInbox();
    connectStationMenus();

    for (auto* const table : {ui->tableWidgetRXAll, ui->tableWidgetCalls}) {
        auto palette = table->palette();
        // The inactive highlight takes the active colour, so selected rows look the same after the
        // table loses focus.
        palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                         palette.brush(QPalette::Active, QPalette::Highlight).color());
        table->setPalette(palette);
    }

    for (auto* const button : ui->buttonGrid->findChildren<QPushButton*>()) {
        // Only children whose object name contains "Button", such as startTxButton, get the
        // pointing hand.
        if (button->objectName().contains("Button"))
            button->setCursor(Qt::PointingHandCursor);
    }
    // The mode button's column takes the width of its caption first, where the
    // window has it, and the others share the rest: with equal stretches the
    // columns would be equally wide, and a long caption elided in a window of
    // the usual size. It is cut only when the window is too narrow for it.
    auto* const grid = static_cast<QGridLayout*>(ui->buttonGrid->layout());
    // Column 2 has stretch 0 and columns 0 and 1 have stretch 1. So, for example, 100 spare pixels
    // go 50 and 50 to the first two columns once each column has its minimum of 75.
    for (int column = 0; column < 3; ++column) {
        grid->setColumnMinimumWidth(column, 75);
        grid->setColumnStretch(column, column == 2 ? 0 : 1);
    }
    ui->dialFreqUpButton->setFixedSize(30, 24);
    ui->dialFreqDownButton->setFixedSize(30, 24);

    m_network.applySettings();
    displayActivity();

    // Single-shot, so the count runs once per start rather than repeatedly.
    m_refreshTextTimer.setSingleShot(true);
    connect(&m_refreshTextTimer, &QTimer::timeout, this, [this] {
        m_engine.composeFrameCount.count(ui->extFreeTextMsgEdit->toPlainText(), callsignSelected(),
                                         m_station.submode());
    });
    qCDebug(mainwindow_velox)
        << "Main window constructor has done all connect (aka plumbing) work.";

    // These come after every connect above, so anything they emit at this point reaches receivers
    // that are already connected.
    m_engine.stationClock.applyTxDelay(true);
    m_engine.hbLoop.onPlumbingCompleted();
    m_engine.cqLoop.onPlumbingCompleted();
    DriftingDateTimeSingleton::getSingleton()->onPlumbingCompleted();
    qCDebug(mainwindow_velox) << "Initialization with onPlumbingCompleted() has completed.";

    // Both run half a second after construction, once the event loop is running.
    QTimer::singleShot(500, this, &UI_Constructor::initializeDummyData);
    QTimer::singleShot(500, this, &UI_Constructor::initializeGroupMessage);

    // A close during construction leaves m_valid false; the throw passes through the constructor's
    // catch, which stops the threads first.
    if (!m_valid)
        throw std::runtime_error{"Fatal initialization exception"};
}

// Puts a slider in the offset label's place in its vertical layout. When the label's container has
// no QVBoxLayout, or the label is not in it, nothing changes and m_offsetSlider stays null.
void UI_Constructor::placeOffsetSlider()
{
    auto* const container = ui->labDialFreqOffset->parentWidget();
    auto* const layout = qobject_cast<QVBoxLayout*>(container ? container->layout() : nullptr);
    if (!layout)
        return;
    int const index = layout->indexOf(ui->labDialFreqOffset);
    if (index < 0)
        return;
    // Made without a parent; insertWidget below reparents it to the layout's widget, which then
    // owns it.
    m_offsetSlider = new Styles::OffsetSliderWidget;
    layout->removeWidget(ui->labDialFreqOffset);
    // The label stays a child of its container but is hidden and out of the layout.
    ui->labDialFreqOffset->hide();
    layout->insertWidget(index, m_offsetSlider);
    m_offsetSlider->setCallback([this](int offset) { changeFreq(offset); });
}

void UI_Constructor::createStatusBar()
{
    m_statusBarWidgets = std::make_unique<StatusBarWidgets>(
        ui->statusBar, m_station.submode(), m_station.isOn(StationState::Switch::AutoReply));
    // The typing speed shows once there is one to show.
    m_statusBarWidgets->wpmLabel()->hide();
    // The shown frequency is the dial plus the audio offset; for example, a dial of 14078000 and
    // an offset of 1500 show 14079500.
    m_statusBarWidgets->setFrequency(m_station.dialFrequency() + m_station.audioOffset());
}
