#pragma once

#include "engine/CallDetail.h"
#include "engine/CommandDetail.h"
#include "engine/Message.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class ApplicationContext;
class StationState;
class Configuration;

// The message engine's work on the inbox "inbox.db3": received and relayed
// commands become inbox records, the messages waiting for a station are found
// and counted when it asks, their delivery is recorded, and the number of
// messages waiting per sender (and per group) is kept for the activity views.
// Each operation opens the store, does its one piece of work and closes it;
// a store that does not open gives -1 for ids, 0 for counts and false
// otherwise, and is not reported. GUI thread only.
class InboxStorage : public QObject
{
    Q_OBJECT

public:
    // `path`: the store's file, "inbox.db3" in the writeable data directory.
    InboxStorage(ApplicationContext const& context, QString path, QObject* parent = nullptr);

    QString path() const { return path_; }

    // Stores the command as a message of `type` ("STORE" or "UNREAD"); the new
    // row id, or a negative value when nothing was stored, with the store's
    // reason in `failure` when one is given. A message held for a group counts
    // for it at once. messageAdded fires only for a stored record.
    int addCommandToStorage(QString const& type, CommandDetail const& command,
                            QString* failure = nullptr);
    // Stores a message for this station ("UNREAD") and counts it for its sender.
    int addCommandToMyInbox(CommandDetail const& command);

    // Whether anything was exchanged with `callsign`: messages held for it, or
    // read or unread ones from it.
    bool hasMessageHistory(QString const& callsign);

    // The oldest held message with text for `callsign`, else for its base
    // callsign (only the ten oldest held messages of each are looked at).
    int getNextMessageIdForCallsign(QString const& callsign);
    int getLookaheadMessageIdForCallsign(QString const& callsign, int afterId);
    int getNextGroupMessageIdForCallsign(QString const& group, QString const& callsign);
    int getLookaheadGroupMessageIdForCallsign(QString const& group, QString const& callsign,
                                              int afterId);
    int countUnreadForCallsign(QString const& callsign);
    int countGroupUnreadForCallsign(QString const& group, QString const& callsign);

    bool markMsgDelivered(int id, Message message);
    bool markGroupMsgDeliveredForCallsign(int id, QString const& callsign);

    // Messages waiting per sender callsign (as in "FROM") and per group name.
    QMap<QString, int> const& inboxCounts() const { return inboxCounts_; }
    // Recounts from the store: unread messages to this station per sender, and
    // recent messages per group. Returns one record per counted sender, built
    // from its oldest unread message, for the call activity to take in the
    // senders it has never heard. A store that does not open changes nothing.
    QList<CallDetail> refreshInboxCounts();

    // The route back to the originator of a text heard from `sender`: the
    // sender, then every callsign that follows "*DE*" or "VIA", last one first.
    static QStringList parseRelayPathCallsigns(QString const& sender, QString const& text);

signals:
    void messageAdded(int id);

private:
    Configuration& configuration_;
    StationState const& station_;
    QString path_;
    QMap<QString, int> inboxCounts_;
};
