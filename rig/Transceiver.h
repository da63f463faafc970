#pragma once

#include "base/Radio.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>

class QDataStream;
class QDebug;

// The one interface through which the program drives a radio. Every back end
// lives on the transceiver thread and is reached only through queued
// connections: requests go in as start, set and stop; results come back as
// resolution, update, failure and finished. Each start and set carries a
// sequence number, and every update carries the number of the last request
// the object completed, so the owner can tell the answer to its newest request
// from reports about older ones.
class Transceiver : public QObject
{
    Q_OBJECT

public:
    using Frequency = Radio::Frequency;

    // UNK in a request leaves the rig's mode as it is. The fixed underlying type
    // keeps a number from outside that names no mode a valid (nameless) value.
    enum MODE : int { UNK, CW, CW_R, USB, LSB, FSK, FSK_R, DIG_U, DIG_L, AM, FM, DIG_FM };
    Q_ENUM(MODE)

    enum class SplitState : qint32 { unknown, off, on };

    // The rig's condition as a plain value; it crosses threads by copy.
    struct TransceiverState
    {
        bool online{false};
        Frequency frequency{0};    // receive (dial) frequency
        Frequency tx_frequency{0}; // transmit frequency while split, 0 for none
        MODE mode{UNK};
        SplitState split{SplitState::unknown};
        bool ptt{false};

        friend bool operator==(TransceiverState const&, TransceiverState const&) = default;
    };

    using QObject::QObject;

    Q_SLOT virtual void set(Transceiver::TransceiverState const& state,
                            unsigned sequence_number) = 0;
    Q_SLOT virtual void start(unsigned sequence_number) = 0;
    Q_SLOT virtual void stop() = 0;

    // Called on the requesting thread as a request for PTT `on` is posted, so
    // that a back end still waiting for its rig to follow a keying stops
    // waiting once a release is on its way, instead of holding the release
    // back behind the wait. Thread-safe.
    virtual void announce_ptt(bool on)
    {
        if (!on)
            ++releases_announced_;
    }

    Q_SIGNAL void resolution(int);
    Q_SIGNAL void update(Transceiver::TransceiverState const&, unsigned sequence_number) const;
    Q_SIGNAL void failure(QString const& reason) const;
    Q_SIGNAL void finished() const;

protected:
    // The releases announced so far: one announced while a keying is being
    // confirmed shows as a change of the count.
    unsigned releases_announced() const { return releases_announced_; }

private:
    std::atomic<unsigned> releases_announced_{0};
};

Q_DECLARE_METATYPE(Transceiver::TransceiverState)

QString enum_to_qstring(Transceiver::MODE const&);
QDataStream& operator<<(QDataStream&, Transceiver::MODE const&);
QDataStream& operator>>(QDataStream&, Transceiver::MODE&);
QDebug operator<<(QDebug, Transceiver::TransceiverState const&);
