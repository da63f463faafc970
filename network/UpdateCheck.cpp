/*
 * Each check issues one GET through a manager owned as a child object, and its finished reply
 * becomes either the trimmed body or the error text.
 */
#include "network/UpdateCheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QVersionNumber>

UpdateChecker::UpdateChecker(QObject* parent)
    : QObject{parent}, manager_{new QNetworkAccessManager{this}}
{
}

void UpdateChecker::check(QUrl const& url)
{
    QNetworkReply* const reply = manager_->get(QNetworkRequest{url});
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // deleteLater only frees the reply once control returns to the event loop, so reading it
        // below in this slot still works.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError) {
            emit failed(reply->errorString());
            return;
        }
        emit latestVersion(QString::fromUtf8(reply->readAll().trimmed()));
    });
}

bool UpdateChecker::isNewer(QString const& program, QString const& latest)
{
    // Example: program "2.6.1" and latest "2.7" compare below zero, so newer; equal texts give
    // false.
    return QVersionNumber::compare(QVersionNumber::fromString(program),
                                   QVersionNumber::fromString(latest)) < 0;
}
