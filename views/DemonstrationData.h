#pragma once

#include "engine/ActivityDetail.h"
#include "engine/CallDetail.h"
#include "engine/CommandDetail.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Configuration;

// The made-up sample data with which the main window fills every view when
// the program runs under a rig name containing "dummy": heard stations with
// their band activity, a short multi-frame message, a relayed message for the
// inbox, lines of received text and a series of group and station messages
// that go through the ordinary command processing. All of it is relative to
// `now`, the drift-corrected time at which it is made.
namespace DemonstrationData {

// Whether the program runs in the demonstration mode.
bool isOn(QString const& applicationName);

// The fourteen sample stations, in the order their offsets rise from 500 Hz.
QStringList stations();
QString group();           // "@GROUP42"
QString queryingStation(); // the station that asks for stored messages
// Makes the operator a member of group(), unless they are one already.
void joinGroup(Configuration& configuration);
constexpr int dial = 7078000;

// One call-activity record per station, heard five minutes ago.
QList<CallDetail> callActivity(QDateTime const& now);
// One band-activity frame per station, at its offset, addressed to `myCall`,
// then a two-frame message at 750 Hz.
QList<ActivityDetail> bandActivity(QDateTime const& now, QString const& myCall);
// A message relayed to `myCall`, for the inbox.
CommandDetail relayedMessage(QDateTime const& now, QString const& myCall);

struct TextLine
{
    QString text;
    int offset;
    QDateTime time;
    bool isTx;
};
// Lines of the received-text pane, each a whole message; `eot` ends them.
QList<TextLine> receivedText(QDateTime const& now, QString const& eot);

// Hands each group or station message to `process`, in order. The two
// message queries ask for the id that `groupMessageId` and `stationMessageId`
// give at that moment (-1 when there is none).
void sendGroupMessages(QDateTime const& now, std::function<int()> const& groupMessageId,
                       std::function<int()> const& stationMessageId,
                       std::function<void(CommandDetail const&)> const& process);

// Tries the inbox store out on the scratch file "test.db3" at `path`: opens
// it, adds a "test" message, replaces it, reads it back, deletes it and lists
// what is left, writing each result as a debug line. Every step is made
// whether debug output is on or off, so the file never grows. False when the
// file does not open.
bool exerciseTestInbox(QString const& path);

// Decodes the directed frame in which the first station asks the third for
// its signal report, as the decoder hands a frame over (the first frame of a
// message, in the Fast submode), and writes its text as a debug line after
// the two stations' callsigns; returns that text.
QString logDecodedFrame();

} // namespace DemonstrationData
