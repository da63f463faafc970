/*
 * Holds one constant timing row for each of five VELOX submodes, and every per-submode query looks
 * its submode up through row(). row() throws VELOX::Submode::error for any other number, so every
 * accessor throws the same way. The rows agree with one another: toneSpacing is 12000 divided by
 * samplesForOneSymbol, and bandwidth is eight tone spacings. samplesForSymbols is 79 symbols,
 * dataDuration is those samples over 12000, and txDuration adds startDelayMS to dataDuration. The
 * rows are written to the debug log at start-up, and the cycle helpers split the 60 s receive
 * buffer into periods of the submode.
 */
#include "modem/VeloxSubmode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(veloxsubmode_velox, "veloxsubmode.velox", QtWarningMsg)

namespace VELOX::Submode {
namespace {

// Samples per second; bufferSamples is 60 s of them, 720000.
constexpr int rate = 12000;
constexpr int bufferSamples = 60 * rate;

// Fields follow Parameters in order; for NORMAL, 12000 / 1920 = 6.25 Hz spacing, 79 × 1920 =
// 151680 samples, 151680 / 12000 = 12.64 s of data, and 12.64 s plus the 0.5 s start delay gives
// 13.14 s.
constexpr Parameters normal{"NORMAL", 1920, 500,    15,   0,      -24,   10,
                            151680,   50,   180000, 6.25, 163680, 12.64, 13.14};
constexpr Parameters fast{"FAST", 1200, 200,    10,   1,      -22, 16,
                          94800,  80,   120000, 10.0, 103200, 7.9, 8.1};
constexpr Parameters turbo{"VELOX 40", 600, 100,   6,    1,     -20,  32,
                           47400,      160, 72000, 20.0, 54600, 3.95, 4.05};
constexpr Parameters slow{"SLOW", 3840, 500,    30,    1,      -28,   10,
                          303360, 25,   360000, 3.125, 315360, 25.28, 25.78};
constexpr Parameters ultra{"VELOX 60", 384, 100,   4,     1,     -18,   50,
                           30336,      250, 48000, 31.25, 37536, 2.528, 2.628};

const Parameters& row(int submode)
{
    switch (submode) {
    case Varicode::Normal:
        return normal;
    case Varicode::Fast:
        return fast;
    case Varicode::Turbo:
        return turbo;
    case Varicode::Slow:
        return slow;
    case Varicode::Ultra:
        return ultra;
    default:
        throw error(
            QCoreApplication::translate("VELOX::Submode", "Invalid VELOX submode %1").arg(submode));
    }
}

void logRow(const Parameters& p)
{
    const auto costasName = [](int costas) -> const char* {
        switch (costas) {
        case 0:
            return "ORIGINAL";
        case 1:
            return "MODIFIED";
        default:
            return "????";
        }
    };
    const auto line = [](const char* label, const auto& value) {
        qCDebug(veloxsubmode_velox).noquote()
            << QString::fromLatin1(label).leftJustified(19) << value;
    };
    line("name", p.name);
    line("samplesForOneSymbol", p.samplesForOneSymbol);
    line("startDelayMS", p.startDelayMS);
    line("period", p.period);
    line("costas", costasName(p.costas));
    line("rxSNRThreshold", p.rxSNRThreshold);
    line("rxThreshold", p.rxThreshold);
    line("samplesForSymbols", p.samplesForSymbols);
    line("bandwidth", p.bandwidth);
    line("samplesPerPeriod", p.samplesPerPeriod);
    line("samplesNeeded", p.samplesNeeded);
    line("dataDuration", p.dataDuration);
    line("toneSpacing", p.toneSpacing);
    line("txDuration", p.txDuration);
}

// Describes the table once at start-up; shown only when debug logging is enabled.
const bool logged = [] {
    for (const Parameters* p : {&slow, &normal, &fast, &turbo})
        logRow(*p);
    return true;
}();

} // namespace

QString name(int submode)
{
    return QCoreApplication::translate("VELOX::Submode", row(submode).name);
}

int samplesForOneSymbol(int submode)
{
    return row(submode).samplesForOneSymbol;
}
int startDelayMS(int submode)
{
    return row(submode).startDelayMS;
}
int period(int submode)
{
    return row(submode).period;
}
int costas(int submode)
{
    return row(submode).costas;
}
int rxSNRThreshold(int submode)
{
    return row(submode).rxSNRThreshold;
}
int rxThreshold(int submode)
{
    return row(submode).rxThreshold;
}
int samplesForSymbols(int submode)
{
    return row(submode).samplesForSymbols;
}
int bandwidth(int submode)
{
    return row(submode).bandwidth;
}
int samplesPerPeriod(int submode)
{
    return row(submode).samplesPerPeriod;
}
int samplesNeeded(int submode)
{
    return row(submode).samplesNeeded;
}
double toneSpacing(int submode)
{
    return row(submode).toneSpacing;
}
double dataDuration(int submode)
{
    return row(submode).dataDuration;
}
double txDuration(int submode)
{
    return row(submode).txDuration;
}

int computeCycleForDecode(int submode, int k)
{
    const int perPeriod = samplesPerPeriod(submode);
    // The period number wraps at the buffer length: with NORMAL there are 720000 / 180000 = 4
    // periods, so k = 400000 lies in period 2 and k = 750000 wraps to period 0.
    return (k / perPeriod) % (bufferSamples / perPeriod);
}

int computeAltCycleForDecode(int submode, int k, int offset)
{
    int index = k - offset;
    // One buffer length is added, so an index up to one buffer below zero wraps to the buffer's
    // end: k = 10000 with offset 60000 gives 670000, which is period 3 in NORMAL.
    if (index < 0)
        index += bufferSamples;
    return computeCycleForDecode(submode, index);
}

double computeRatio(int submode, double x)
{
    // For NORMAL and x = 15 s this is (15 − 12.64) / 15 ≈ 0.157.
    return (x - dataDuration(submode)) / x;
}

} // namespace VELOX::Submode
