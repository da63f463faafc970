// Received directed commands through directed-command processing at a station
// with a real inbox: every handler (station information, messages and their
// retrieval, heartbeats, relays, confirmations) runs on what the air brings,
// and the replies' delivery hooks run as if the replies had been sent.
//
// Input: one command per line, its fields separated by tabs: from, to, the
// command (with its leading blank, such as " SNR?" or ">"), text, extra, the
// relay path and the SNR in dB. Missing fields are empty.

#include "fuzz/FuzzEnvironment.h"
#include "tests/engine/CommandStation.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start_qt_application();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // One station for the whole run: its inbox keeps what earlier inputs
    // stored, so retrieval finds messages to hand out.
    static auto const station = std::make_unique<CommandStation>(StationConfiguration::Values{
        {"MyGroups", QStringList{"@NET"}}, {"MyInfo", "RIG <MYGRID4>"}});
    QByteArray const input(reinterpret_cast<char const*>(data), qsizetype(size));
    for (auto const& line : input.split('\n')) {
        auto const fields = QString::fromUtf8(line).split('\t');
        auto const field = [&fields](int i) { return i < fields.size() ? fields[i] : QString{}; };
        auto command = directed(field(0), field(1), field(2), field(3), field(6).toInt());
        command.extra = field(4);
        command.relayPath = field(5);
        station->activity.rxCommandQueue << command;
    }
    station->processor.processCommandActivity();
    station->drain();
    for (auto const& sent : station->taken)
        if (sent.onAir)
            sent.onAir();
    station->taken.clear();
    return 0;
}
