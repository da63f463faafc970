#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <utility>

class QMenu;

// A sort key split into its key and direction: "-snr" is "snr", reversed.
struct SortByReverse
{
    QString by;
    bool reverse = false;
};

// The choices the operator makes for the two activity tables: which columns
// show, whether the headers show and are shortened, and what each table is
// sorted by; the menus that change them. Table keys: "band", "call" and "all"
// (minimal labels, shared by both). A choice never made gives the caller's
// default. Every change emits changed(), after which both tables redraw.
// GUI thread.
class TableOptions : public QObject
{
    Q_OBJECT

public:
    using Entries = QList<QPair<QString, QString>>; // label, key

    explicit TableOptions(QObject* parent = nullptr);

    // Column visibility, keyed by the table key followed by the column key
    // ("bandtdrift"); stored whole as "ShowColumns".
    QVariantMap const& showColumns() const { return showColumns_; }
    void setShowColumns(QVariantMap columns) { showColumns_ = std::move(columns); }
    // Sort key per table ("bandActivity", "callActivity"); stored as "SortBy".
    QVariantMap const& sortBy() const { return sortBy_; }
    void setSortByMap(QVariantMap sortBy) { sortBy_ = std::move(sortBy); }

    bool showColumn(QString const& tableKey, QString const& columnKey, bool defaultValue) const;
    void setShowColumn(QString const& tableKey, QString const& columnKey, bool value);
    // Whether a column shows while the operator has not chosen: all but
    // "submode", "tdrift", "grid", "distance", "azimuth" and "minimal_labels".
    static bool shownByDefault(QString const& columnKey);

    QString getSortBy(QString const& key, QString const& defaultValue) const;
    SortByReverse getSortByReverse(QString const& key, QString const& defaultValue) const;
    void setSortBy(QString const& key, QString const& value);

    // With minimal labels on, the short form of a header text or cell format
    // ("Offset" -> "Off", "%1 Hz" -> "%1"); otherwise, or without a short
    // form, the label itself.
    QString columnLabel(QString const& label) const;

    // Append checkable entries to `menu` that change the choices; each menu
    // is built anew when shown, so its marks follow the stored choices.
    void buildShowColumnsMenu(QMenu* menu, QString const& tableKey);
    void buildSortByMenu(QMenu* menu, QString const& key, QString const& defaultValue,
                         Entries const& entries);
    void buildBandActivitySortByMenu(QMenu* menu);
    void buildCallActivitySortByMenu(QMenu* menu);

signals:
    void changed();

private:
    QVariantMap showColumns_;
    QVariantMap sortBy_;
    QMap<QString, QString> columnLabels_;
};
