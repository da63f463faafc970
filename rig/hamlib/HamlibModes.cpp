/*
 * Maps between Hamlib's mode bits and the program's modes in both directions. Several Hamlib modes
 * fold into one program mode, so the round trip is not one-to-one.
 */
#include "rig/hamlib/HamlibModes.h"

#include <hamlib/rig.h>

// Compares the whole value against single modes, so a value with two bits set matches no case and
// gives UNK.
Transceiver::MODE map_mode(std::uint64_t hamlib_mode)
{
    switch (hamlib_mode) {
    case RIG_MODE_AM:
    case RIG_MODE_AMS:
    case RIG_MODE_SAM:
    case RIG_MODE_DSB:
        return Transceiver::AM;
    case RIG_MODE_CW:
        return Transceiver::CW;
    case RIG_MODE_USB:
    case RIG_MODE_ECSSUSB:
    case RIG_MODE_FAX:
    case RIG_MODE_SAH:
        return Transceiver::USB;
    case RIG_MODE_LSB:
    case RIG_MODE_ECSSLSB:
    case RIG_MODE_SAL:
        return Transceiver::LSB;
    case RIG_MODE_RTTY:
        return Transceiver::FSK;
    case RIG_MODE_FM:
    case RIG_MODE_WFM:
        return Transceiver::FM;
    case RIG_MODE_CWR:
        return Transceiver::CW_R;
    case RIG_MODE_RTTYR:
        return Transceiver::FSK_R;
    case RIG_MODE_PKTLSB:
        return Transceiver::DIG_L;
    case RIG_MODE_PKTUSB:
        return Transceiver::DIG_U;
    case RIG_MODE_PKTFM:
        return Transceiver::DIG_FM;
    default:
        return Transceiver::UNK;
    }
}

// UNK, USB and any mode without a case here are all sent as RIG_MODE_USB.
std::uint64_t map_mode(Transceiver::MODE mode)
{
    switch (mode) {
    case Transceiver::CW:
        return RIG_MODE_CW;
    case Transceiver::CW_R:
        return RIG_MODE_CWR;
    case Transceiver::LSB:
        return RIG_MODE_LSB;
    case Transceiver::FSK:
        return RIG_MODE_RTTY;
    case Transceiver::FSK_R:
        return RIG_MODE_RTTYR;
    case Transceiver::DIG_U:
        return RIG_MODE_PKTUSB;
    case Transceiver::DIG_L:
        return RIG_MODE_PKTLSB;
    case Transceiver::DIG_FM:
        return RIG_MODE_PKTFM;
    case Transceiver::AM:
        return RIG_MODE_AM;
    case Transceiver::FM:
        return RIG_MODE_FM;
    default:
        return RIG_MODE_USB;
    }
}
