#pragma once

#include <QMap>
#include <QString>

#include <functional>

class ApplicationContext;
class QTableWidget;
class TableOptions;
struct CallActivity;

// The call-activity table of the main window (tableWidgetCalls): a row for
// "@ALLCALL" (unless avoided), one per own group, then one per heard station
// in the chosen order, leaving out stations aged out unless selected or with
// waiting messages. Rebuilt from nothing by display(); the selected callsign
// and the scroll position are carried over, the selection without a word
// unless its row is gone. The first two cells of every row carry its
// callsign, group or "@ALLCALL" as user data. GUI thread.
class CallActivityTable
{
public:
    // What the contact log knows of a station: whether it was worked on any
    // band, and its logged locator, date ("yyyyMMdd"), name and comment.
    struct LogLookup
    {
        std::function<bool(QString const& call)> workedBefore;
        std::function<void(QString const& call, QString& grid, QString& date, QString& name,
                           QString& comment)>
            details;
    };

    // The header texts are the form's, taken now.
    CallActivityTable(QTableWidget& table, CallActivity& activity, TableOptions const& options,
                      ApplicationContext const& context);

    void setLogLookup(LogLookup lookup);
    // The tooltip of a callsign or group cell (default: none).
    void setCallDetailText(std::function<QString(QString const&)> text);

    // The station's selected callsign, group or "@ALLCALL", whose row display()
    // selects (default: none).
    void setSelectedCall(QString const& call) { selectedCall_ = call; }
    // The waiting messages per callsign or group (default: none).
    void setInboxCounts(std::function<QMap<QString, int>()> counts);

    // A locator learnt from the log is written into the station's record.
    void display();

    // Sets the header's station count and appends the "@ALLCALL" and group
    // rows; a group with waiting messages sets `showMarkerColumn`.
    void createGroupCallsignTableRows(QString const& selectedCall,
                                      QMap<QString, int> const& inboxCounts,
                                      bool& showMarkerColumn);

    // The user data of the first selected item: a callsign, group or
    // "@ALLCALL"; empty without a selection.
    QString selectedCall() const;
    // The row whose callsign, group or "@ALLCALL" is `call`, or -1.
    int rowOfCall(QString const& call) const;

private:
    void appendStation(QString const& key, QString const& selectedCall,
                       QMap<QString, int> const& inboxCounts, bool& showMarkerColumn);
    void finish(bool showMarkerColumn);

    QTableWidget& table_;
    CallActivity& activity_;
    TableOptions const& options_;
    ApplicationContext const& context_;
    LogLookup log_;
    std::function<QString(QString const&)> callDetailText_;
    QString selectedCall_;
    std::function<QMap<QString, int>()> inboxCounts_;
    QMap<int, QString> headerLabels_;
};
