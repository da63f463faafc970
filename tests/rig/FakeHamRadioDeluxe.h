#pragma once

// Ham Radio Deluxe's TCP server as the back end sees it: a radio window with
// named buttons, dropdowns and sliders, two VFOs and a tuning step, reached
// through framed messages (version 2) or, for an older server, CR-terminated
// text lines. Button presses that select, swap or tune VFOs act on them;
// every other control only keeps its state. The transcript holds each command
// as received, address prefix included: "[1] get frequency".
//
// Faults are keyed by the start of a command (without its address): the
// reply can be replaced, split across two writes, cut short, sent with a bad
// magic word (or two) or not sent at all, and the connection can be dropped. `reply`
// can replace the answer to any command (without its address), in the order
// the commands arrive.

#include "tests/rig/FakeRigServer.h"

#include <QMap>
#include <QRegularExpression>
#include <QtEndian>

#include <functional>
#include <optional>

struct HamRadioDeluxeRadio
{
    enum class Fault {
        none,
        split,
        truncated,
        bad_first_magic,
        bad_second_magic,
        bad_magic, // both words
        silent,
        hang_up
    };

    bool framed{true}; // speaks version 2
    QString radios{"1:IC-7300"};
    QString current{"IC-7300"};
    quint32 vfo_count{2};
    QStringList buttons;
    QMap<QString, bool> down;
    QList<QPair<QString, QStringList>> dropdowns;
    QMap<QString, QString> selected; // dropdown name to its shown item
    QStringList sliders;
    quint64 vfo[2]{14074000, 14076000};
    int current_vfo{0};
    // What the radio makes of a frequency it is asked for.
    std::function<quint64(quint64)> tune{[](quint64 f) { return f; }};

    QMap<QString, QString> replies; // replaced replies
    QMap<QString, Fault> faults;
    // Nothing is answered any more; from the first command that starts with
    // `silent_from` (without its address) on, when that is not empty.
    bool silent{false};
    QString silent_from;
    std::function<std::optional<QString>(QString const& command)> reply;

    void add_dropdown(QString const& name, QStringList const& items, QString const& shown)
    {
        dropdowns.append({name, items});
        selected[name] = shown;
    }
};

class FakeHamRadioDeluxe final : public FakeRigServer<HamRadioDeluxeRadio>
{
public:
    ~FakeHamRadioDeluxe() override { stop(); }

    using Fault = HamRadioDeluxeRadio::Fault;

    // The transcript without the radio checks that precede every addressed command.
    QStringList commands()
    {
        QStringList result;
        for (auto const& command : transcript())
            if (!command.endsWith("get radio"))
                result << command;
        return result;
    }

    static QByteArray frame(QString const& text, quint32 magic_1 = 0x1234ABCD,
                            quint32 magic_2 = 0xABCD1234)
    {
        QByteArray message(16, '\0');
        qToLittleEndian<quint32>(16 + 2 * text.size() + 2, message.data());
        qToLittleEndian<quint32>(magic_1, message.data() + 4);
        qToLittleEndian<quint32>(magic_2, message.data() + 8);
        for (auto const unit : text) {
            char bytes[2];
            qToLittleEndian<quint16>(unit.unicode(), bytes);
            message.append(bytes, 2);
        }
        return message.append(2, '\0');
    }

    // The raw bytes of every message received, for the frames' exact layout.
    QList<QByteArray> messages()
    {
        auto locked = lock();
        return messages_;
    }

private:
    bool answer(HamRadioDeluxeRadio& radio, QByteArray& pending, QTcpSocket& socket) override
    {
        for (;;) {
            QString command;
            if (radio.framed) {
                if (pending.size() < 4)
                    return true;
                auto const size = qFromLittleEndian<quint32>(pending.constData());
                if (size < 18 || pending.size() < qsizetype(size))
                    return true;
                messages_ << pending.left(size);
                for (qsizetype at = 16; at + 2 < qsizetype(size); at += 2)
                    command += QChar{qFromLittleEndian<quint16>(pending.constData() + at)};
                pending.remove(0, size);
            } else {
                // An older server answers a framed message with a line of text.
                if (pending.contains('\0')) {
                    pending.clear();
                    send(socket, "Unknown command\r");
                    return true;
                }
                auto const end = pending.indexOf('\r');
                if (end < 0)
                    return true;
                messages_ << pending.left(end + 1);
                command = QString::fromUtf8(pending.left(end));
                pending.remove(0, end + 1);
            }
            note(command);
            if (!reply(radio, command, socket))
                return false;
        }
    }

    bool reply(HamRadioDeluxeRadio& radio, QString command, QTcpSocket& socket)
    {
        static QRegularExpression const address{R"(^\[(\d+)\] )"};
        command.remove(address);
        if (!radio.silent_from.isEmpty() && command.startsWith(radio.silent_from))
            radio.silent = true;
        if (radio.silent)
            return true;
        auto fault = Fault::none;
        QString text;
        bool replaced = false;
        for (auto const& [start, replacement] : radio.replies.asKeyValueRange())
            if (command.startsWith(start)) {
                text = replacement;
                replaced = true;
            }
        for (auto const& [start, kind] : radio.faults.asKeyValueRange())
            if (command.startsWith(start))
                fault = kind;
        if (!replaced && radio.reply) {
            if (auto const replacement = radio.reply(command)) {
                text = *replacement;
                replaced = true;
            }
        }
        if (!replaced)
            text = act(radio, command);

        if (fault == Fault::hang_up)
            return false;
        if (fault == Fault::silent)
            return true;
        if (!radio.framed) {
            send(socket, text.toUtf8() + '\r');
            return true;
        }
        auto const bad_first = fault == Fault::bad_first_magic || fault == Fault::bad_magic;
        auto const bad_second = fault == Fault::bad_second_magic || fault == Fault::bad_magic;
        auto message =
            frame(text, bad_first ? 0x1234ABCE : 0x1234ABCD, bad_second ? 0xABCD1235 : 0xABCD1234);
        if (fault == Fault::split)
            send_split(socket, message, 10);
        else if (fault == Fault::truncated)
            send(socket, message.left(12));
        else
            send(socket, message);
        return true;
    }

    static QString act(HamRadioDeluxeRadio& radio, QString const& command)
    {
        auto const words = command.split(' ');
        auto const braced = [&] { return command.section('{', 1).chopped(1); };
        auto const spaced = [](QString name) { return name.replace('~', ' '); };
        auto const dropdown = [&](QString const& name) -> QPair<QString, QStringList> {
            for (auto const& entry : radio.dropdowns)
                if (entry.first == name)
                    return entry;
            return {};
        };

        if (command == "get context")
            return "1";
        if (command == "get id")
            return "Ham Radio Deluxe stand-in";
        if (command == "get version")
            return "6.0";
        if (command == "get radios")
            return radio.radios;
        if (command == "get radio")
            return radio.current;
        if (command == "get vfo-count")
            return QString::number(radio.vfo_count);
        if (command == "get buttons")
            return radio.buttons.join(',');
        if (command == "get dropdowns") {
            QStringList names;
            for (auto const& entry : std::as_const(radio.dropdowns))
                names << entry.first;
            return names.join(',');
        }
        if (command.startsWith("get dropdown-list {"))
            return dropdown(braced()).second.join(',');
        if (command == "get sliders")
            return radio.sliders.join(',');
        if (command.startsWith("get slider-range "))
            return "0,100,1";
        if (command == "get frequency")
            return QString::number(radio.vfo[radio.current_vfo]);
        if (command == "get frequencies")
            return QString{"%1-%2"}.arg(radio.vfo[0]).arg(radio.vfo[1]);
        if (command.startsWith("set frequency-hz ") && words.size() == 3) {
            radio.vfo[radio.current_vfo] = radio.tune(words[2].toULongLong());
            return "OK";
        }
        if (command.startsWith("set frequencies-hz ") && words.size() == 4) {
            radio.vfo[0] = radio.tune(words[2].toULongLong());
            radio.vfo[1] = radio.tune(words[3].toULongLong());
            return "OK";
        }
        if (command.startsWith("get button-select ") && words.size() == 3)
            return radio.down.value(spaced(words[2])) ? "1" : "0";
        if (command.startsWith("set button-select ") && words.size() == 4) {
            auto const name = spaced(words[2]);
            if (!radio.buttons.contains(name))
                return "ERROR";
            radio.down[name] = words[3] == "1";
            if (name == "VFO A")
                radio.current_vfo = 0;
            else if (name == "VFO B")
                radio.current_vfo = 1;
            else if (name == "A / B")
                radio.current_vfo = 1 - radio.current_vfo;
            // One VFO is selected at a time.
            radio.down["VFO A"] = radio.current_vfo == 0;
            radio.down["VFO B"] = radio.current_vfo == 1;
            return "OK";
        }
        if (command.startsWith("get dropdown-text {"))
            return braced() + ": " + radio.selected.value(braced());
        if (command.startsWith("set dropdown ") && words.size() == 5) {
            auto const items = dropdown(spaced(words[2])).second;
            auto const index = words[4].toInt();
            if (index < 0 || index >= items.size() || spaced(words[3]) != items[index])
                return "ERROR";
            radio.selected[spaced(words[2])] = items[index];
            return "OK";
        }
        return "ERROR";
    }

    QList<QByteArray> messages_;
};
