#pragma once

#include "base/SubmodeType.h"

#include <QString>

#include <cstdint>
#include <stdexcept>

// The timing of the five VELOX submodes, looked up by submode number
// (Varicode::SubmodeType). Sample counts are at the decoder's 12,000 samples/s.
namespace VELOX::Submode {

struct Parameters
{
    const char* name;
    std::int32_t samplesForOneSymbol;
    std::int32_t startDelayMS;
    std::int32_t period;
    std::int32_t costas;
    std::int32_t rxSNRThreshold;
    std::int32_t rxThreshold;
    std::int32_t samplesForSymbols;
    std::int32_t bandwidth;
    std::int32_t samplesPerPeriod;
    double toneSpacing;
    std::int32_t samplesNeeded;
    double dataDuration;
    double txDuration;
};

// Thrown for a number that is not a submode: a programming error of the caller.
class error : public std::runtime_error
{
public:
    explicit error(const QString& what) : std::runtime_error(what.toStdString()) {}
};

QString name(int submode);
int samplesForOneSymbol(int submode);
int startDelayMS(int submode);
int period(int submode);
int costas(int submode);
int rxSNRThreshold(int submode);
int rxThreshold(int submode);
int samplesForSymbols(int submode);
int bandwidth(int submode);
int samplesPerPeriod(int submode);
int samplesNeeded(int submode);
double toneSpacing(int submode);
double dataDuration(int submode);
double txDuration(int submode);

// Number of the period within the 60 s receive buffer that sample index k falls in.
int computeCycleForDecode(int submode, int k);
// As computeCycleForDecode for k - offset, wrapped into the buffer.
int computeAltCycleForDecode(int submode, int k, int offset);
// Share of an interval of x seconds left after one transmission.
double computeRatio(int submode, double x);

} // namespace VELOX::Submode
