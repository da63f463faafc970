// Rig requests through the settings store, and the rig's answers.

#include "settings/ConfigurationImpl.h"

#include "settings/ConfigurationPresenter.h"

#include <QDebug>
#include <QProcess>
#include <QThread>

void Configuration::transceiver_frequency(Frequency f)
{
    qCDebug(configuration_velox) << "Configuration::transceiver_frequency:" << f
                                 << m_->cached_rig_state_;
    m_->transceiver_frequency(f);
}

void Configuration::transceiver_tx_frequency(Frequency f)
{
    qCDebug(configuration_velox) << "Configuration::transceiver_tx_frequency:" << f
                                 << m_->cached_rig_state_;
    m_->transceiver_tx_frequency(f);
}

void Configuration::transceiver_mode(Transceiver::MODE mode)
{
    qCDebug(configuration_velox) << "Configuration::transceiver_mode:" << mode
                                 << m_->cached_rig_state_;
    m_->transceiver_mode(mode);
}

void Configuration::transceiver_ptt(bool on)
{
    qCDebug(configuration_velox) << "Configuration::transceiver_ptt:" << (on ? "true" : "false")
                                 << m_->cached_rig_state_;
    m_->transceiver_ptt(on);
}

void Configuration::sync_transceiver(bool force_signal, bool enforce_mode_and_split)
{
    qCDebug(configuration_velox) << "Configuration::sync_transceiver: force signal:" << force_signal
                                 << "enforce_mode_and_split:" << enforce_mode_and_split
                                 << m_->cached_rig_state_;
    m_->sync_transceiver(force_signal, enforce_mode_and_split);
}

TransceiverFactory::ParameterPack Configuration::stored_rig_parameters() const
{
    return m_->stored_rig_parameters();
}

void Configuration::store_rig_parameters(TransceiverFactory::ParameterPack const& params)
{
    auto& s = stored_;
    s.rig_name.set(params.rig_name);
    s.serial_port.set(params.serial_port);
    s.network_port.set(params.network_port);
    s.usb_port.set(params.usb_port);
    s.baud.set(params.baud);
    s.data_bits.set(params.data_bits);
    s.stop_bits.set(params.stop_bits);
    s.handshake.set(params.handshake);
    s.force_dtr.set(params.force_dtr);
    s.dtr_high.set(params.dtr_high);
    s.force_rts.set(params.force_rts);
    s.rts_high.set(params.rts_high);
    s.ptt_method.set(params.ptt_type);
    s.audio_source.set(params.audio_source);
    s.split_mode.set(params.split_mode);
    s.ptt_port.set(params.ptt_port);
    s.poll_interval.set(params.poll_interval);
}

bool Configuration::open_rig(TransceiverFactory::ParameterPack const& params, bool force)
{
    return m_->open_rig(params, force);
}

unsigned Configuration::rig_openings() const
{
    return m_->rig_openings_;
}

bool Configuration::transceiver_online()
{
    qCDebug(configuration_velox) << "Configuration::transceiver_online: " << m_->cached_rig_state_;
    return m_->have_rig();
}

bool Configuration::is_transceiver_online() const
{
    return m_->rig_active_;
}

void Configuration::transceiver_offline()
{
    qCDebug(configuration_velox) << "Configuration::transceiver_offline:" << m_->cached_rig_state_;
    m_->close_rig();
}

int Configuration::transceiver_resolution() const
{
    return m_->rig_resolution_;
}

void Configuration::set_calibration(CalibrationParams params)
{
    stored_.calibration_intercept.set(params.intercept);
    stored_.calibration_slope_ppm.set(params.slope_ppm);
}

void Configuration::enable_calibration(bool on)
{
    // Resent so that the rig is retuned under the new calibration state.
    auto const frequency = m_->remove_calibration(m_->cached_rig_state_.frequency);
    m_->frequency_calibration_disabled_ = !on;
    transceiver_frequency(frequency);
}

namespace {

// Whole hertz, halves away from zero. A slope or intercept can carry a
// frequency out of the range of the type (or to no number at all, with a slope
// of -1,000,000 ppm): that gives 0, which leaves the rig's dial alone.
Radio::Frequency calibrated(double hz)
{
    bool in_range = false;
    auto const f = Radio::frequency(QVariant{hz}, 0, &in_range);
    if (!in_range)
        qCWarning(configuration_velox) << "frequency calibration gives no frequency:" << hz;
    return f;
}

} // namespace

Radio::Frequency Configuration::impl::apply_calibration(Frequency f) const
{
    if (frequency_calibration_disabled_)
        return f;
    auto const& s = stored();
    return calibrated(static_cast<double>(f) * (1. + s.calibration_slope_ppm() / 1e6) +
                      s.calibration_intercept());
}

Radio::Frequency Configuration::impl::remove_calibration(Frequency f) const
{
    if (frequency_calibration_disabled_)
        return f;
    auto const& s = stored();
    return calibrated((static_cast<double>(f) - s.calibration_intercept()) /
                      (1. + s.calibration_slope_ppm() / 1e6));
}

Transceiver::MODE Configuration::impl::mode_for_data() const
{
    switch (stored().data_mode()) {
    case data_mode_USB:
        return Transceiver::USB;
    case data_mode_data:
        return Transceiver::DIG_U;
    default:
        return Transceiver::UNK; // leaves the rig's mode alone
    }
}

void Configuration::impl::emit_request()
{
    // The number is used up even while no rig is listening.
    Q_EMIT set_transceiver(cached_rig_state_, ++transceiver_command_number_);
}

void Configuration::impl::transceiver_frequency(Frequency f)
{
    cached_rig_state_.online = true;
    cached_rig_state_.mode = mode_for_data();
    cached_rig_state_.frequency = apply_calibration(f);
    emit_request();
}

void Configuration::impl::transceiver_tx_frequency(Frequency f)
{
    if (!self_->split_mode())
        return;
    cached_rig_state_.online = true;
    cached_rig_state_.mode = mode_for_data();
    cached_rig_state_.split = f ? Transceiver::SplitState::on : Transceiver::SplitState::off;
    cached_rig_state_.tx_frequency = f ? apply_calibration(f) : 0;
    emit_request();
}

void Configuration::impl::transceiver_mode(Transceiver::MODE mode)
{
    cached_rig_state_.online = true;
    cached_rig_state_.mode = mode;
    emit_request();
}

void Configuration::impl::transceiver_ptt(bool on)
{
    cached_rig_state_.online = true;
    cached_rig_state_.mode = mode_for_data();
    cached_rig_state_.ptt = on;
    if (transceiver_)
        transceiver_->announce_ptt(on);
    emit_request();
    run_ptt_command(on);
}

void Configuration::impl::run_ptt_command(bool on) const
{
    auto command = self_->ptt_command();
    if (command.isEmpty())
        return;
    if (!command.contains("%1"))
        command += " %1";
    auto words = QProcess::splitCommand(command.replace("%1", on ? "\"on\"" : "\"off\""));
    if (words.isEmpty())
        return;
    auto const program = words.takeFirst();
    // Fire and forget: a command that cannot be started must not hold up keying.
    if (!QProcess::startDetached(program, words))
        qCWarning(configuration_velox) << "cannot start the PTT command" << program;
}

void Configuration::impl::sync_transceiver(bool, bool enforce_mode_and_split)
{
    if (enforce_mode_and_split || !self_->split_mode())
        return;
    cached_rig_state_.online = true;
    cached_rig_state_.mode = mode_for_data();
    cached_rig_state_.split = Transceiver::SplitState::off;
    cached_rig_state_.tx_frequency = 0;
    emit_request();
}

TransceiverFactory::ParameterPack Configuration::impl::stored_rig_parameters() const
{
    auto const& s = stored();
    TransceiverFactory::ParameterPack params;
    params.rig_name = s.rig_name();
    params.serial_port = s.serial_port();
    params.network_port = s.network_port();
    params.usb_port = s.usb_port();
    params.baud = s.baud();
    params.data_bits = s.data_bits();
    params.stop_bits = s.stop_bits();
    params.handshake = s.handshake();
    params.force_dtr = s.force_dtr();
    params.dtr_high = s.dtr_high();
    params.force_rts = s.force_rts();
    params.rts_high = s.rts_high();
    params.ptt_type = s.ptt_method();
    params.audio_source = s.audio_source();
    params.split_mode = s.split_mode();
    params.ptt_port = s.ptt_port();
    params.poll_interval = s.poll_interval();
    return params;
}

bool Configuration::impl::open_rig(TransceiverFactory::ParameterPack const& params, bool force)
{
    if (!force && rig_active_ && params == saved_rig_params_)
        return true;

    bool opened = true;
    close_rig();
    try {
        auto rig = transceiver_factory_.create(params, transceiver_thread_);
        cached_rig_state_ = {};
        rig_connections_ << connect(this, &impl::set_transceiver, rig.get(), &Transceiver::set);
        rig_connections_ << connect(rig.get(), &Transceiver::resolution, this,
                                    [this](int resolution) { rig_resolution_ = resolution; });
        rig_connections_ << connect(rig.get(), &Transceiver::update, this,
                                    &impl::handle_transceiver_update);
        // Not among the connections a close cuts: a rig that fails first says it
        // is offline, which closes it, and a closed rig can still fail to release
        // its PTT. A failure cut off between the two would never reach the operator.
        connect(rig.get(), &Transceiver::failure, this,
                [this, failed = QPointer<Transceiver>{rig.get()}](QString const& reason) {
                    if (failed && failed == transceiver_)
                        handle_transceiver_failure(reason);
                    else
                        report_rig_failure(reason);
                });
        rig_connections_ << connect(this, &impl::start_transceiver, rig.get(), &Transceiver::start);
        // From here on the rig deletes itself after it has stopped, or with the thread.
        connect(transceiver_thread_, &QThread::finished, rig.get(), &QObject::deleteLater);
        connect(rig.get(), &Transceiver::finished, rig.get(), &QObject::deleteLater,
                Qt::QueuedConnection);
        Q_EMIT self_->rig_opened();
        rig_active_ = true;
        transceiver_ = rig.release();
        Q_EMIT start_transceiver(++transceiver_command_number_);
    } catch (std::exception const& e) {
        handle_transceiver_failure(QString::fromUtf8(e.what()));
        opened = false;
    }
    saved_rig_params_ = params;
    ++rig_openings_;
    return opened;
}

bool Configuration::impl::have_rig()
{
    // A rig that cannot be opened has been reported through its failure
    // already: the operator hears of it once, from whoever takes failures.
    open_rig(stored_rig_parameters(), false);
    return rig_active_;
}

void Configuration::impl::close_rig()
{
    if (!rig_active_)
        return;
    Q_EMIT self_->rig_closed();
    for (auto const& connection : rig_connections_)
        disconnect(connection);
    rig_connections_.clear();
    // Once it has handled its stop the rig deletes itself on its own thread, at
    // any moment: the stop is the last use of the pointer. A rig that cannot
    // release its PTT while stopping says so after this point.
    if (transceiver_)
        QMetaObject::invokeMethod(transceiver_.data(), &Transceiver::stop, Qt::QueuedConnection);
    transceiver_ = nullptr;
    rig_active_ = false;
}

void Configuration::impl::handle_transceiver_update(Transceiver::TransceiverState const& state,
                                                    unsigned sequence_number)
{
    qCDebug(configuration_velox) << "Configuration::handle_transceiver_update: Transceiver State #:"
                                 << sequence_number << state;
    if (state.online)
        Q_EMIT self_->rig_reported(state);
    else
        close_rig();

    // A report on an older request says nothing about the newer requests since:
    // taken into the cache, it would send the rig back with the next request.
    if (sequence_number != transceiver_command_number_)
        return;

    // The requested transmit frequency and PTT stay as they were asked for.
    cached_rig_state_.online = state.online;
    cached_rig_state_.frequency = state.frequency;
    cached_rig_state_.mode = state.mode;
    cached_rig_state_.split = state.split == Transceiver::SplitState::on
                                  ? Transceiver::SplitState::on
                                  : Transceiver::SplitState::off;

    auto reported = state;
    reported.frequency = remove_calibration(state.frequency);
    if (reported.tx_frequency)
        reported.tx_frequency = remove_calibration(state.tx_frequency);
    Q_EMIT self_->transceiver_update(reported);
}

void Configuration::impl::handle_transceiver_failure(QString const& reason)
{
    close_rig();
    report_rig_failure(reason);
}

void Configuration::impl::report_rig_failure(QString const& reason)
{
    qCDebug(configuration_velox) << "Configuration::report_rig_failure: reason:" << reason;
    Q_EMIT self_->rig_failed();
    if (editor_active()) {
        if (presenter_)
            presenter_->rig_failed(reason);
    } else {
        Q_EMIT self_->transceiver_failure(reason);
    }
}
