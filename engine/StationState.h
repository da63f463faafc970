#pragma once

// The station's run state that more than one part of the program acts on, and
// the rules by which it changes. Widgets show it and ask it for changes; they
// are never read to decide what the station does. It announces every change
// with a signal, and only when the value really changed.
//
// GUI thread only. Reached through ApplicationContext::station().

#include "base/Radio.h"
#include "base/SubmodeType.h"
#include "rig/DialControl.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantHash>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class Configuration;

class StationState : public QObject
{
    Q_OBJECT

public:
    // The rig is retuned through the settings' rig requests.
    explicit StationState(Configuration& configuration, QObject* parent = nullptr);
    ~StationState() override;

    // Whether a message is on its way (keyed, or frames counted for it); the
    // owner of the transmit queue installs it. Until then nothing is sent.
    void setSendingQuery(std::function<bool()> sending);

    // Two clients never write to one address: the NORVIK client and the JSON
    // API's UDP client share one when the host texts are equal, compared
    // exactly, and so are the ports.
    static bool udpEndpointShared(QString const& norvikHost, quint16 norvikPort,
                                  QString const& apiHost, quint16 apiPort);
    // The NORVIK protocol is on in the settings, at the API's UDP address.
    bool norvikSharesUdpEndpoint() const;

    // The station's own callsign as calls heard are compared with it: the
    // settings' callsign without surrounding blanks.
    QString callsign() const;
    // The station's callsign and grid locator are both set: nothing is sent
    // without them.
    bool callsignSet() const;

    // The audio offset in Hz: where the station listens and sends, never
    // below 0.
    int audioOffset() const { return audioOffset_; }

    // The offset may be moved by the operator: always while no message is on
    // its way, and while one is only when TX QSY is allowed in the settings.
    bool audioOffsetMayMove() const;

    // The operator's offset change: refused (false) while the offset may not
    // move, else the offset becomes hz (0 when below).
    bool moveAudioOffset(int hz);

    // An offset change the program itself makes (restoring the settings, the
    // one-hertz steps of the waterfall keys), with no check of sending.
    void setAudioOffset(int hz);

    // The receiver's audio runs: decoding, the waterfall and the dial's
    // following of the rig. Off while transmitting; the operator's receiver
    // switch is Switch::Monitor.
    bool monitoring() const { return monitoring_; }
    void setMonitoring(bool on);

    // The submode the station receives and sends in; Normal until set.
    Varicode::SubmodeType submode() const { return submode_; }
    // Refused (false) when the number names no submode.
    bool setSubmode(int number);
    // The submode's period in seconds: the length of one transmission slot.
    int period() const;

    // Heartbeats.
    // The current submode carries heartbeats: Normal, Fast and Slow do, Turbo
    // and Ultra do not.
    bool heartbeatsPossible() const;
    // Heartbeat networking is in force: its switch on, in a submode that
    // carries heartbeats.
    bool heartbeatNetworking() const;

    // The operator's switches. Each mirrors a checkable control of the window
    // in both directions; what the station does is decided by reading them
    // here. All are off until the window binds its controls.
    enum class Switch {
        AutoReply,          // answer directed queries unattended
        Heartbeat,          // the heartbeat submode
        HeartbeatAcks,      // acknowledge heard heartbeats
        MultiDecode,        // decode every submode at once
        HeartbeatTimer,     // heartbeats repeat on their interval
        CqTimer,            // CQs repeat on their interval
        TransmitterEnabled, // the transmitter may key at all
        Spotting,           // decodes go to the reporting networks
        Monitor,            // the operator's receiver switch (the monitor button)
        Send,               // the compose text is being sent (the send button)
    };
    static constexpr int switchCount = int(Switch::Send) + 1;

    bool isOn(Switch which) const { return switches_[std::size_t(which)]; }
    void setOn(Switch which, bool on);

    // The transmitter. Each value has one writer, named below; everything else
    // reads it here.
    //
    // The tune tone is asked for: what the tune button shows and the API
    // reports. The tone itself ends a moment after the request does. Written
    // by the transmit controls.
    bool tuning() const { return tuning_; }
    void setTuning(bool on);
    // A transmission is keyed: from the keying of a period's frame (or the
    // tune tone) to the end of its transmit part. Written by the transmit
    // sequencer.
    bool transmitting() const { return transmitting_; }
    void setTransmitting(bool on);
    // Minutes without the operator's activity (a press of a key or a mouse
    // button in the window), counted by the transmit controls' minute tick
    // while the idle watchdog is set.
    int idleMinutes() const { return idleMinutes_; }
    // One more minute; returns the new count.
    int countIdleMinute();
    // The operator is at the station: the count starts again from 0 and an
    // idle timeout is over.
    void operatorActive();
    // The idle watchdog has stopped the transmitter ("Idle timeout"): set
    // and cleared by the transmit controls, cleared by the operator's activity.
    bool idleTimedOut() const { return idleTimedOut_; }
    void setIdleTimedOut(bool on);
    // The output level: the attenuation slider's value, tenths of a dB. The
    // slider shows it; the transmit controls set it.
    int outputLevel() const { return outputLevel_; }
    void setOutputLevel(int level);
    // The output levels remembered per band, one memory for transmitting and
    // one for tuning. The transmit controls keep them by their rule; the
    // window's settings restore and store them whole.
    enum class LevelMemory { Transmit, Tune };
    std::optional<int> bandLevel(LevelMemory memory, QString const& band) const;
    void rememberBandLevel(LevelMemory memory, QString const& band, int level);
    QVariantHash const& bandLevels(LevelMemory memory) const;
    void setBandLevels(LevelMemory memory, QVariantHash levels);

    // Dial, XIT and band. The dial rules are DialControl's, applied to the
    // station's transmitting and monitoring.

    // The dial the station works on (0 until the rig first reports or is
    // retuned), the transmit dial and the XIT in Hz.
    Radio::Frequency dial() const { return dial_.frequencies().nominal; }
    Radio::Frequency txDial() const { return dial_.frequencies().txNominal; }
    int xit() const { return dial_.frequencies().xit; }
    // The frequency the rig reports in use: the transmit dial while keyed in
    // split, else the receive dial.
    Radio::Frequency dialFrequency() const { return dial_.dialFrequency(); }
    // The rig's last report has split on.
    bool splitOn() const { return dial_.splitOn(); }

    // The dial becomes `dial` (0: stays) and the rig is retuned by the
    // dial's rule; true when the rig was sent the dial.
    bool retune(Radio::Frequency dial = 0);
    // The XIT for the audio offset, by the dial's rule.
    DialControl::XitChange setXit(int offset);
    // Takes a rig report in; a dial change to record is timed.
    DialControl::ReportOutcome followRig(Transceiver::TransceiverState const& report);
    // The rig failed and was closed: it is offline and unkeyed until a
    // report says otherwise.
    void rigFailed() { dial_.rigLost(); }
    // The rig's last report found it online and it has not failed since: the
    // transmitter can be keyed only then.
    bool rigOnline() const { return dial_.rigState().online; }

    // The receive dial last followed while monitoring, kept in the settings:
    // where monitoring starts when the settings ask to start on the last dial.
    Radio::Frequency monitoredDial() const { return monitoredDial_; }
    void setMonitoredDial(Radio::Frequency dial) { monitoredDial_ = dial; }
    // A report's receive dial (0: none) becomes the monitored dial while
    // monitoring.
    void keepMonitoredDial(Radio::Frequency receiveDial);
    // Drift-corrected seconds since the epoch of the last recorded dial change
    // (0: none yet); spotting waits for the dial to settle after it.
    qint64 dialChangedAt() const { return dialChangedAt_; }

    // The band plan's name for the dial in use; empty until it is first set.
    QString band() const { return band_; }
    // The rig was opened, reported or failed: from then on the band follows
    // the dial in use.
    void rigHeardFrom() { rigHeard_ = true; }
    // The band becomes the one of the dial in use (once the rig was heard
    // from); bandChanged when it differs.
    void updateBand();

    // The selected callsign.
    // The station picked in the activity tables as last handed in; empty: none.
    QString const& selectedCallsign() const { return selectedCallsign_; }
    // A new selection. The first time a callsign is selected is kept (it
    // starts the contact a log entry records). While the settings pause
    // heartbeats during a contact, selecting a callsign turns the heartbeat
    // and CQ repetition off, and clearing the selection turns the heartbeat
    // repetition back on if the selection turned it off.
    void selectCallsign(QString const& callsign);
    // When the callsign was first selected (drift-corrected UTC); invalid when
    // it never was, or its time was forgotten.
    QDateTime firstSelected(QString const& callsign) const;
    // The selected callsign's first-selection time is dropped: a later
    // selection starts a new contact.
    void forgetSelectionTime();

signals:
    void audioOffsetChanged(int hz);
    void monitoringChanged(bool on);
    void submodeChanged(Varicode::SubmodeType submode);
    void switchChanged(StationState::Switch which, bool on);
    void tuningChanged(bool on);
    void transmittingChanged(bool on);
    void idleTimedOutChanged(bool on);
    void outputLevelChanged(int level);
    // `previous` is the band the station leaves (empty at the first band).
    void bandChanged(QString const& band, QString const& previous);
    // The selected callsign.
    void selectedCallsignChanged(QString const& callsign);

private:
    class Rig;

    Configuration const& configuration_;
    std::function<bool()> sending_;
    int audioOffset_ = 1500;
    bool monitoring_ = false;
    Varicode::SubmodeType submode_ = Varicode::Normal;
    std::array<bool, switchCount> switches_{};
    // The transmitter.
    bool tuning_ = false;
    bool transmitting_ = false;
    int idleMinutes_ = 0;
    bool idleTimedOut_ = false;
    int outputLevel_ = 0;
    std::array<QVariantHash, 2> bandLevels_;

    // Dial, XIT and band.
    std::unique_ptr<Rig> rig_;
    DialControl dial_;
    Radio::Frequency monitoredDial_ = 14078000;
    qint64 dialChangedAt_ = 0;
    QString band_;
    bool rigHeard_ = false;

    // The selected callsign.
    QString selectedCallsign_;
    QHash<QString, QDateTime> firstSelected_;
    bool heartbeatPausedBySelection_ = false;
};
