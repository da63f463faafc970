/*
 * Sits between an owner that asks for split and a rig kept in simplex. set stores the requested
 * receive frequency, transmit frequency and split, then sends the wrapped rig a simplex request.
 * While keyed in split, that request is on the transmit frequency. handle_update rewrites each
 * report from the wrapped rig with those stored values before re-emitting it, so the owner sees a
 * rig in split. Resolution, finished and failure signals are forwarded as they come.
 */
#include "rig/EmulateSplitTransceiver.h"

#include <QDebug>

Q_LOGGING_CATEGORY(emulatesplittransceiver_velox, "emulatesplittransceiver.velox", QtWarningMsg)

EmulateSplitTransceiver::EmulateSplitTransceiver(std::unique_ptr<Transceiver> wrapped,
                                                 QObject* parent)
    : Transceiver{parent}, wrapped_{std::move(wrapped)}
{
    // Both live on the transceiver thread, so these connections are direct.
    connect(wrapped_.get(), &Transceiver::update, this, &EmulateSplitTransceiver::handle_update);
    connect(wrapped_.get(), &Transceiver::resolution, this, &Transceiver::resolution);
    connect(wrapped_.get(), &Transceiver::finished, this, &Transceiver::finished);
    connect(wrapped_.get(), &Transceiver::failure, this, &Transceiver::failure);
}

EmulateSplitTransceiver::~EmulateSplitTransceiver() = default;

void EmulateSplitTransceiver::start(unsigned sequence_number)
{
    wrapped_->start(sequence_number);
}

void EmulateSplitTransceiver::stop()
{
    wrapped_->stop();
}

void EmulateSplitTransceiver::set(Transceiver::TransceiverState const& state,
                                  unsigned sequence_number)
{
    qCDebug(emulatesplittransceiver_velox)
        << "EmulateSplitTransceiver::set: state:" << state << "#:" << sequence_number;
    // These stored values are what handle_update puts back into later reports.
    rx_frequency_ = state.frequency;
    tx_frequency_ = state.tx_frequency;
    split_ = state.split == SplitState::on;

    // The wrapped rig never sees a transmit frequency: keying moves it there.
    auto simplex = state;
    // Example: receive 14074000 and transmit 14075500, split and keyed. The wrapped rig is asked
    // for 14075500 in simplex.
    if (simplex.ptt && split_)
        simplex.frequency = tx_frequency_;
    simplex.split = SplitState::off;
    simplex.tx_frequency = 0;
    wrapped_->set(simplex, sequence_number);
}

void EmulateSplitTransceiver::handle_update(Transceiver::TransceiverState const& state,
                                            unsigned sequence_number)
{
    qCDebug(emulatesplittransceiver_velox)
        << "EmulateSplitTransceiver::handle_update: from wrapped:" << state;
    // A wrapped rig that reports split on is a failure, and its report is not passed on.
    if (state.split == SplitState::on) {
        Q_EMIT failure(tr("Emulated split mode requires rig to be in simplex mode"));
        return;
    }
    auto report = state;
    // While keyed, the rig sits on the transmit frequency, so the report shows the requested
    // receive frequency instead.
    if (report.ptt)
        report.frequency = rx_frequency_;
    report.tx_frequency = tx_frequency_;
    // The split flag is the last request's, not the rig's.
    report.split = split_ ? SplitState::on : SplitState::off;
    qCDebug(emulatesplittransceiver_velox)
        << "EmulateSplitTransceiver::handle_update: signalling:" << report;
    Q_EMIT update(report, sequence_number);
}
