#pragma once

// The main window: the hub of the running program. It owns the settings, the
// audio controller, the message engine (MessageEngine), the network services
// (NetworkController), the secondary windows and the other controllers, each
// built with one ApplicationContext, and wires them to the form and to each
// other; what a subsystem decides lives in its controller.
//
// The window's code, one file per concern:
//   UI_Constructor.cpp              construction, status bar
//   UI_ConstructorWiring.cpp        signal connections, form event handlers
//   UI_ConstructorSettings.cpp      the window's own settings groups
//   UI_ConstructorActions.cpp       View, Control and Help menus, settings dialog
//   UI_ConstructorMode.cpp          the Mode menu and the submode
//   UI_ConstructorShutdown.cpp      close, destruction, FFTW wisdom
//   UI_ConstructorEngine.cpp        transmit, tuning, the second's repaint
//   UI_ConstructorCompose.cpp       the compose box and its frames
//   UI_ConstructorBeacons.cpp       heartbeat and CQ sending
//   UI_ConstructorComposeMenus.cpp  the compose area's macro buttons
//   UI_ConstructorReceive.cpp       received audio, decoder events
//   UI_ConstructorViews.cpp         activity views, the message inbox
//   UI_ConstructorReceivedText.cpp  clearing every list
//   UI_ConstructorStations.cpp      the selected station, its menus and actions
//   UI_ConstructorDemonstration.cpp the demonstration data
//   UI_ConstructorActivity.cpp      the activity model and tables
//   UI_ConstructorRig.cpp           dial, offset and rig state
//   UI_ConstructorLogging.cpp       contact logging
//
// Every method runs on the GUI thread. The objects on the network thread are
// reached only through the network controller, those on the audio threads only
// through the audio controller.

#include "app/IdleTracker.h"
#include "app/ModeController.h"
#include "app/NetworkAccessManager.h"
#include "app/PaneSizes.h"
#include "app/WindowApiStation.h"
#include "app/WindowCommandHost.h"
#include "base/SubmodeType.h"
#include "engine/ApplicationContext.h"
#include "engine/MessageEngine.h"
#include "engine/StationState.h"
#include "logging/ContactDraft.h"
#include "logging/ContactFanOut.h"
#include "logging/JuniperLogger.h"
#include "logging/LogBook.h"
#include "logging/TextLogs.h"
#include "modem/AudioController.h"
#include "network/NetworkController.h"
#include "rig/RigFailurePolicy.h"
#include "rig/Transceiver.h"
#include "settings/Configuration.h"
#include "settings/StationList.h"
#include "settings_dialog/ConfigurationBoxes.h"
#include "settings_dialog/SettingsDialog.h"
#include "views/ActivityPass.h"
#include "views/BandActivityCache.h"
#include "views/BandActivityTable.h"
#include "views/CallActivity.h"
#include "views/CallActivityTable.h"
#include "views/ComposeMenus.h"
#include "views/ContextMenus.h"
#include "views/ControlMenus.h"
#include "views/ReceivedTextPane.h"
#include "views/TableOptions.h"
#include "widgets/VELOXMessageBox.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QMainWindow>
#include <QString>
#include <QTimer>

#include <memory>

class FormStyle;
class LogQSO;
class MessagePanel;
class MultiSettings;
class QAbstractButton;
class QDockWidget;
class QItemSelection;
class StatusBarWidgets;
class Ui_UI_Constructor;
class WideGraph;

namespace Styles {
class OffsetSliderWidget;
}

// The FFTW wisdom file in the writable data directory, in the local 8-bit
// encoding FFTW's file functions take.
QByteArray wisdomFileName(Configuration const& configuration);

// The sound devices the settings choose, for the audio controller.
AudioController::Devices audioDevices(Configuration const& configuration);

class UI_Constructor : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the whole running program around the active configuration and
    // starts its threads; it reports to and asks the services at `endpoints`
    // (by default the real ones). Throws std::runtime_error("Fatal
    // initialization exception") when the window was closed while it was being
    // built.
    UI_Constructor(QString const& program_version, QDir const& temp_directory, bool multiple,
                   MultiSettings* multi_settings, NetworkEndpoints const& endpoints = {},
                   QWidget* parent = nullptr);
    ~UI_Constructor() override;

signals:
    void finished() const;
    void submodeChanged(Varicode::SubmodeType submode) const;
    void messageAdded(int id) const;

public slots:
    void openSettings(int tab = 0);
    void monitor(bool on);
    void tryNotify(QString const& key);
    void setSubmode(int submode);
    void setupVELOX();
    void prepareHeartbeatMode(bool enabled);

    // Message engine.
    // The compose box: text put in at the cursor (after a separating blank),
    // or at the very start; both leave a message being sent alone.
    void addMessageText(QString text, bool clear = false, bool selectFirstPlaceholder = false);
    void prependMessageText(QString text);
    void resetMessage();
    void resetMessageUI();
    // The text of the latest message sent back into the empty compose box.
    void restoreMessage();
    bool ensureCallsignSet(bool alert = true);
    // The operator is told that a message was not sent as it looks like the
    // work of a stuck key.
    void tellStuckKey();
    void sendCQ(bool repeat = false);
    void sendHB();

    // Activity views.
    void logCallActivity(CallDetail record, bool spot = true);
    // The station picked in the activity tables, or empty.
    QString callsignSelected() const;
    // Keeps the activity of the band the rig leaves, and brings back what was
    // kept of the band it comes to.
    void cacheActivity(QString const& key);
    void restoreActivity(QString const& key);

    // Logging.
    void acceptQSO(LoggedContact const& contact);
    // The text logs ALL.TXT and DIRECTED.TXT; a failed open is reported in a box.
    void writeAllTxt(QString const& line);
    void writeMsgTxt(QString const& text, int snr, int offset);
    void write_transmit_entry(QString const& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    // Connected by name by the form.
    void on_menuModeVELOX_aboutToShow();
    void on_menuControl_aboutToShow();
    void on_menuWindow_aboutToShow();
    void on_actionCheck_for_Updates_triggered();
    void on_actionFocus_Message_Receive_Area_triggered();
    void on_actionFocus_Message_Reply_Area_triggered();
    void on_actionFocus_Band_Activity_Table_triggered();
    void on_actionFocus_Call_Activity_Table_triggered();
    void on_actionClear_All_Activity_triggered();
    void on_actionClear_Band_Activity_triggered();
    void on_actionClear_RX_Activity_triggered();
    void on_actionClear_Call_Activity_triggered();
    void on_actionSetOffset_triggered();
    void on_actionShow_Fullscreen_triggered(bool on);
    void on_actionShow_Statusbar_triggered(bool show);
    void on_actionShow_Frequency_Clock_triggered(bool show);
    void on_actionShow_Band_Activity_triggered(bool show);
    void on_actionShow_Band_Heartbeats_and_ACKs_triggered(bool);
    void on_actionShow_Call_Activity_triggered(bool show);
    void on_actionShow_Waterfall_triggered(bool show);
    void on_actionShow_Waterfall_Controls_triggered(bool show);
    void on_actionShow_Waterfall_Time_Drift_Controls_triggered(bool show);
    void on_actionReset_Window_Sizes_triggered();
    void on_actionSettings_triggered();
    void on_actionAbout_triggered();
    void on_actionAdd_Log_Entry_triggered();
    void on_actionOpen_log_directory_triggered();
    void on_actionCopyright_Notice_triggered();
    void on_actionUser_Guide_triggered();
    void on_actionModeVELOXNormal_triggered();
    void on_actionModeVELOXFast_triggered();
    void on_actionModeVELOXTurbo_triggered();
    void on_actionModeVELOXSlow_triggered();
    void on_actionModeVELOXUltra_triggered();
    void on_actionErase_ALL_TXT_triggered();
    void on_actionErase_skyloom_log_adi_triggered();
    void on_actionEnable_Monitor_RX_toggled(bool checked);
    void on_actionEnable_Transmitter_TX_toggled(bool checked);
    void on_actionEnable_Reporting_SPOT_toggled(bool checked);
    void on_actionEnable_Tuning_Tone_TUNE_toggled(bool checked);
    void on_actionModeVELOXHB_toggled(bool);
    void on_actionHeartbeatAcknowledgements_toggled(bool);
    void on_actionModeMultiDecoder_toggled(bool);
    void on_actionModeAutoreply_toggled(bool);
    void on_spotButton_clicked(bool checked);
    void on_spotButton_toggled(bool);
    void on_monitorButton_clicked(bool checked);
    void on_monitorButton_toggled(bool);
    void on_tuneButton_clicked(bool on);
    void on_tuneButton_toggled(bool);
    void on_hbMacroButton_toggled(bool checked);
    void on_hbMacroButton_clicked();
    void on_cqMacroButton_toggled(bool checked);
    void on_cqMacroButton_clicked();
    void on_stopTxButton_clicked();
    void on_dialFreqUpButton_clicked();
    void on_dialFreqDownButton_clicked();
    void on_startTxButton_toggled(bool checked);
    void on_logQSOButton_clicked();
    void on_replyMacroButton_clicked();
    void on_snrMacroButton_clicked();
    void on_infoMacroButton_clicked();
    void on_statusMacroButton_clicked();
    void on_queryButton_pressed();
    void on_macrosMacroButton_pressed();
    void on_deselectButton_pressed();
    void on_readFreq_clicked();
    void on_monitorTxButton_toggled(bool checked);
    void on_tableWidgetRXAll_cellClicked(int row, int col);
    void on_tableWidgetRXAll_cellDoubleClicked(int row, int col);
    void on_tableWidgetCalls_cellClicked(int row, int col);
    void on_tableWidgetCalls_cellDoubleClicked(int row, int col);
    void on_outAttenuation_valueChanged(int value);

    // Actions and the window.
    void f11f12(int n);
    void checkStartupWarnings();

    // Message engine. The repaint of each second of the station clock, at
    // drift-corrected `now` (ms since the epoch).
    void guiUpdate(qint64 now);
    void dataSink(qint64 frames);
    void decodeBusy(bool busy);
    void toggleTx(bool start);
    void currentTextChanged();

    // Activity views.
    void tableSelectionChanged(QItemSelection const& selected, QItemSelection const& deselected);
    void clearCallsignSelected();
    void messageInboxToggled(bool checked);
    void initializeDummyData();
    void initializeGroupMessage();

    // Rig.
    void handle_transceiver_update(Transceiver::TransceiverState const& state);
    // Every rig failure, whoever tells the operator of it (the window, or the
    // settings dialog while that is on screen): the station stops keying and
    // takes the rig as offline.
    void rigLost();
    // A rig failure for the window to tell the operator of, after rigLost.
    void rigFailure(QString const& reason);
    void changeFreq(int offset);
    void setFreq(int offset);
    // The offset just set goes to the waterfall marker, the modulator and the
    // status.
    void announceAudioOffset();
    void setXIT(int offset);
    void qsy(int hz);
    void onDriftChanged(qint64 drift);
    void manualBandHop(StationList::Station const& station);
    void rigOpen();

private:
    // Construction and shutdown.
    void finishConstruction();
    void stopThreads();
    void createStatusBar();
    void placeOffsetSlider();

    // Wiring, in the groups the constructor makes them.
    void connectNetwork();
    void connectAudio();
    void connectWaterfallAndLogDialog();
    void connectDecoder();
    void connectRig();
    void connectDevicesAndConfigurations();
    void connectComposeAndTimers();
    void connectWaterfallAndDrift();
    void connectTxLoops();
    void connectTablesAndInbox();
    void connectStationMenus();
    void installFormEventHandlers();
    void configurationNameChanged(QString const& name);

    // Settings and the mode button.
    void readSettings();
    void writeSettings();
    void updateModeButtonText();

    // Message engine.
    void updateTxButtonDisplay();
    void updateTextStatsDisplay(QString const& text, int frames);
    void updateTextDisplay();
    // The transmit side: the modulator asked for the tones.
    void startTx();
    void connectTransmit();
    void updateButtonDisplay();
    void updateHBButtonDisplay();

    // The compose box and the frames of the message being sent.
    ComposeMacros::Values buildMacroValues() const;
    TxFrameQueue::Inputs frameInputs() const;
    // The send button's checks of `text`: false when it is empty, when the
    // station refuses to send (TxControls::sendRefusal; a missing callsign or
    // grid is told in a box, an idle operator by the watchdog's) or when it
    // holds a stuck key (told in a box).
    bool ensureCreateMessageReady(QString const& text);

    // Activity views.
    void ensureMessageDock();
    // Recounts the messages waiting per sender and group from the inbox.
    void refreshInboxCounts();
    void buildColumnLabelMap();
    // Redraws both activity tables. Every change that needs a redraw (fonts,
    // settings, mode options, cleared or restored activity, the clock's pass
    // over the received activity) asks for it at once.
    void displayActivity();
    void clearActivity();
    void clearBandActivity();
    void clearRXActivity();
    void clearCallActivity();
    void confirmClearAllActivity();
    void showSelectedCallsign(QString const& selected);
    void removeSelectedBandActivity();
    void addStationOrGroup();
    void removeSelectedStation();
    void blockSelectedStation();
    void showMessageInboxForSelected();
    void storeMessageForSelected();

    // Rig.
    void displayDialFrequency();
    // The station moved to another band: each band keeps its own activity,
    // and the API clients and a NORVIK server are told.
    void bandChanged(QString const& band, QString const& previous);

    // Logging.
    void enable_DXCC_entity(bool on);
    // The text logs and the hand-on of logged contacts.
    void connectLogging();

    // Form, settings and owned windows.
    std::unique_ptr<Ui_UI_Constructor> ui;
    bool m_valid = true;
    MultiSettings* m_multiSettings;
    QSettings* m_settings;
    ConfigurationBoxes m_configurationBoxes{this};
    Configuration m_config;
    SettingsDialog m_settingsDialog;
    VELOXMessageBox m_rigErrorMessageBox;
    QAbstractButton* m_configurationsButton = nullptr;
    QDockWidget* m_messageDock = nullptr;
    MessagePanel* m_messagePanel = nullptr;
    WideGraph* m_wideGraph;
    std::unique_ptr<LogQSO> m_logDlg;
    LogBook m_logBook;
    TextLogs m_textLogs{m_config.writeable_data_dir(),
                        [this] { return m_config.stored().write_logs(); }};
    std::unique_ptr<JuniperLogger> m_juniperLogger;
    std::unique_ptr<ContactFanOut> m_contactFanOut;
    // The start time and report sent the log dialog offers.
    ContactDraft m_contactDraft;
    Styles::OffsetSliderWidget* m_offsetSlider = nullptr;

    // The sound devices, the detector, the modulator, the alert sounds and the
    // decoder with their threads.
    AudioController m_audio;

    // Controllers and what they share.
    ApplicationContext m_context;
    StationState& m_station = m_context.station();
    ModeController m_modeController;
    IdleTracker m_idleTracker{m_station};
    // HTTPS requests of the window: certificate problems are put to the operator.
    NetworkAccessManager m_networkAccessManager{this};
    // Heard stations.
    CallActivity m_callActivity;
    // The received text, and the looks of the form.
    std::unique_ptr<ReceivedTextPane> m_rxTextPane;
    FormStyle* m_formStyle = nullptr;

    // What directed-command processing asks of the window: built before the
    // message engine, whose command processor calls it; it reaches the engine's
    // parts only once the engine is built.
    WindowCommandHost m_commandHost{*this,
                                    {*ui, m_config, m_station, m_engine, m_callActivity,
                                     m_rxTextPane, [this] { return buildMacroValues(); },
                                     m_network}};
    // The message engine: received activity, compose and transmit sides, the
    // queues, the inbox, directed-command processing, band hopping, the offsets
    // in use and the station clock over them.
    MessageEngine m_engine;
    // The activity views' pass over the received activity.
    ActivityPass m_activityPass{m_engine.receivedActivity};

    // The compose text's frame count runs 100 ms after its last change.
    QTimer m_refreshTextTimer;

    // The rig's failures; the dial, XIT and band are the station model's.
    RigFailurePolicy m_rigFailures;

    // What the panes remember while hidden.
    PaneSizes m_paneSizes;

    // The activity kept per band and the tables' choices.
    BandActivityCache m_bandActivityCache;
    TableOptions m_tableOptions;
    // Built with the form's header texts, once the form exists.
    std::unique_ptr<BandActivityTable> m_bandTable;
    std::unique_ptr<CallActivityTable> m_callTable;

    std::unique_ptr<StatusBarWidgets> m_statusBarWidgets;

    // The menus of the compose area, and the context menus of the activity
    // tables, the received text and the compose box with their fixed entries.
    ComposeMenus m_composeMenus;
    std::unique_ptr<ContextMenus> m_contextMenus;
    // The Control menu's submenus, which the beacon buttons and the dial show too.
    std::unique_ptr<ControlMenus> m_controlMenus;

    // The JSON API's requests, over the window's parts above.
    WindowApiStation m_apiStation{*this,
                                  {m_network, *ui, m_station, m_engine.txSequencer,
                                   m_engine.txMessageQueue, m_engine.txQueueProcessor, *m_wideGraph,
                                   m_engine.hbLoop, m_engine.beacons.hbInterval()}};
    // The network services, their thread and the JSON API's request handlers.
    NetworkController m_network;
};
