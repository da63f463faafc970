#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// Asks the update endpoint for the number of the latest published version: a
// plain GET whose body is that number. Certificate problems are not offered
// for confirmation: they make the check fail.
class UpdateChecker : public QObject
{
    Q_OBJECT

public:
    explicit UpdateChecker(QObject* parent = nullptr);

    // Starts one check; exactly one of the signals follows.
    void check(QUrl const& url);

    // Whether `latest` names a newer version than `program`. Both are read as
    // dot-separated numbers up to the first character that does not fit; a text
    // that does not start with a digit is an empty version, lower than any
    // other, and 1.0 is lower than 1.0.0.
    static bool isNewer(QString const& program, QString const& latest);

signals:
    // The body, trimmed.
    void latestVersion(QString const& latest);
    void failed(QString const& reason);

private:
    QNetworkAccessManager* manager_;
};
