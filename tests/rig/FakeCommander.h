#pragma once

// DXLab Suite Commander's TCP server as the back end sees it: a rig with a
// receive and a transmit frequency, split, mode and PTT, and a tuning step.
// Commands are read by their tag lengths, counted in bytes, so a command whose
// lengths are wrong is misread as Commander would misread it. Frequencies are
// written and read in the locale that is the default when the fake is made,
// as Commander does on the user's machine. The transcript holds each command
// as received.
//
// `reply` can replace the answer to a query (by command name and the number
// of times it has been asked, from 1); PTT follows a command only after
// `ptt_delay` further reads of the TX state, or never. A silent Commander
// still takes commands down but neither answers nor carries them out.

#include "tests/rig/FakeRigServer.h"

#include <QLocale>
#include <QMap>

#include <functional>
#include <optional>

struct CommanderRig
{
    quint64 frequency{14074000};
    quint64 tx_frequency{14074000};
    bool split{false};
    QString mode{"USB"};
    bool transmitting{false};
    bool ptt_follows{true};
    int ptt_delay{0}; // reads of the TX state before a PTT command takes effect
    bool split_replies{false};
    bool silent{false};          // nothing is answered any more
    bool silent_after_tx{false}; // nothing is answered from the first CmdTX on
    QLocale locale;
    std::function<quint64(quint64)> tune{[](quint64 f) { return f; }};
    std::function<std::optional<QByteArray>(QString const& command, int asked)> reply;
};

class FakeCommander final : public FakeRigServer<CommanderRig>
{
public:
    ~FakeCommander() override { stop(); }

    static QByteArray field(QByteArray const& name, QByteArray const& value)
    {
        return '<' + name + ':' + QByteArray::number(value.size()) + '>' + value;
    }

    // Commander's frequency text in its locale: kHz with three decimals.
    static QByteArray frequency_text(quint64 hz, QLocale const& locale)
    {
        return locale.toString(hz / 1000.0, 'f', 3).toUtf8();
    }

    static QString name_of(QString const& command)
    {
        return command.section('>', 1).section('<', 0, 0);
    }

    // The names of the commands received, in order; at least `count` of them.
    QStringList names(qsizetype count = 0)
    {
        QStringList result;
        for (auto const& command : transcript_of(count))
            result << name_of(command);
        return result;
    }

private:
    struct Command
    {
        QByteArray name;
        QMap<QByteArray, QByteArray> parameters;
    };

    // One tagged field from the front of `bytes`: name and value; empty
    // until the whole field is there.
    static std::optional<QPair<QByteArray, QByteArray>> take_field(QByteArray& bytes)
    {
        auto const close = bytes.indexOf('>');
        auto const colon = bytes.indexOf(':');
        if (!bytes.startsWith('<') || close < 0 || colon < 0 || colon > close)
            return std::nullopt;
        auto const length = bytes.mid(colon + 1, close - colon - 1).toInt();
        if (bytes.size() < close + 1 + length)
            return std::nullopt;
        QPair<QByteArray, QByteArray> field{bytes.mid(1, colon - 1), bytes.mid(close + 1, length)};
        bytes.remove(0, close + 1 + length);
        return field;
    }

    bool answer(CommanderRig& rig, QByteArray& pending, QTcpSocket& socket) override
    {
        for (;;) {
            auto rest = pending;
            auto const name = take_field(rest);
            auto parameters = take_field(rest);
            if (!name || !parameters)
                return true;
            note(QString::fromUtf8(pending.left(pending.size() - rest.size())));
            pending = rest;
            Command command{name->second, {}};
            while (auto const parameter = take_field(parameters->second))
                command.parameters[parameter->first] = parameter->second;
            if (command.name == "CmdTX" && rig.silent_after_tx)
                rig.silent = true;
            if (rig.silent)
                continue;
            auto const asked = ++asked_[command.name];
            std::optional<QByteArray> reply;
            if (rig.reply)
                reply = rig.reply(QString::fromUtf8(command.name), asked);
            auto const normal = act(rig, command);
            if (!reply)
                reply = normal;
            if (reply->isEmpty())
                continue;
            if (rig.split_replies)
                send_split(socket, *reply, reply->size() - 5);
            else
                send(socket, *reply);
        }
    }

    quint64 read_frequency(CommanderRig const& rig, QByteArray const& text)
    {
        return static_cast<quint64>(rig.locale.toDouble(QString::fromUtf8(text).trimmed()) * 1000 +
                                    0.5);
    }

    QByteArray act(CommanderRig& rig, Command const& command)
    {
        auto const& name = command.name;
        auto const on_off = [](bool on) { return QByteArray{on ? "ON" : "OFF"}; };
        if (name == "CmdGetFreq")
            return field("CmdFreq", frequency_text(rig.frequency, rig.locale));
        if (name == "CmdGetTXFreq")
            return field("CmdTXFreq", frequency_text(rig.tx_frequency, rig.locale));
        if (name == "CmdSendSplit")
            return field("CmdSplit", on_off(rig.split));
        if (name == "CmdSendMode")
            return field("CmdMode", rig.mode.toUtf8());
        if (name == "CmdSendTx") {
            if (pending_ptt_ && ptt_reads_++ >= rig.ptt_delay) {
                rig.transmitting = *pending_ptt_;
                pending_ptt_.reset();
            }
            return field("CmdTX", on_off(rig.transmitting));
        }
        if (name == "CmdSetFreq" || name == "CmdSetFreqMode") {
            rig.frequency = rig.tune(read_frequency(rig, command.parameters.value("xcvrfreq")));
            if (command.parameters.contains("xcvrmode"))
                rig.mode = QString::fromUtf8(command.parameters.value("xcvrmode"));
        } else if (name == "CmdQSXSplit") {
            rig.tx_frequency = rig.tune(read_frequency(rig, command.parameters.value("xcvrfreq")));
            rig.split = true;
        } else if (name == "CmdSplit") {
            rig.split = command.parameters.value("1") != "off";
        } else if (name == "CmdSetMode") {
            rig.mode = QString::fromUtf8(command.parameters.value("1"));
        } else if ((name == "CmdTX" || name == "CmdRX") && rig.ptt_follows) {
            pending_ptt_ = name == "CmdTX";
            ptt_reads_ = 0;
        }
        return {};
    }

    QMap<QByteArray, int> asked_;
    std::optional<bool> pending_ptt_;
    int ptt_reads_{0};
};
