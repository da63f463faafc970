/*
 * Defines the single shared receive buffer, with C linkage, zero-initialized.
 */
#include "modem/DecodeData.h"

extern "C" {
DecodeData dec_data{};
}
