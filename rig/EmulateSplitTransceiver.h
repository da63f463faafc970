#pragma once

#include "rig/Transceiver.h"

#include <QLoggingCategory>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(emulatesplittransceiver_velox)

// Split operation for rigs that cannot or should not be put in split: the
// wrapped rig stays in simplex and is retuned to the transmit frequency for as
// long as PTT is on. Towards its owner it behaves like a rig in split,
// translating requests and reports in both directions. Failures of the wrapped
// rig pass through unchanged.
class EmulateSplitTransceiver final : public Transceiver
{
    Q_OBJECT

public:
    explicit EmulateSplitTransceiver(std::unique_ptr<Transceiver> wrapped,
                                     QObject* parent = nullptr);
    ~EmulateSplitTransceiver() override;

    void set(Transceiver::TransceiverState const& state, unsigned sequence_number) override;
    void start(unsigned sequence_number) override;
    void stop() override;
    void announce_ptt(bool on) override { wrapped_->announce_ptt(on); }

    Transceiver const* wrapped() const { return wrapped_.get(); }

private:
    void handle_update(Transceiver::TransceiverState const& state, unsigned sequence_number);

    std::unique_ptr<Transceiver> wrapped_;
    Frequency rx_frequency_{0}; // of the last request
    Frequency tx_frequency_{0}; // of the last request
    bool split_{false};         // the last request asked for split
};
