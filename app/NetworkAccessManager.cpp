/*
 * Remembers the TLS errors the operator chose to ignore. Each new request is told up front to
 * ignore that list, and the sslErrors handler asks only about errors not yet on it, adding them
 * when the answer is Ignore.
 */
#include "app/NetworkAccessManager.h"

#include "widgets/VELOXMessageBox.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWidget>

NetworkAccessManager::NetworkAccessManager(QWidget* parent)
    : QNetworkAccessManager{parent}, m_parent{parent}
{
    // The direct connection is needed because ignoreSslErrors takes effect only when called while
    // the sslErrors signal is being handled.
    connect(this, &QNetworkAccessManager::sslErrors, this, &NetworkAccessManager::promptSslErrors,
            Qt::DirectConnection);
}

void NetworkAccessManager::promptSslErrors(QNetworkReply* reply, QList<QSslError> const& errors)
{
    QString message;
    QList<QSslError> newErrors;
    for (QSslError const& error : errors) {
        if (m_allowedSslErrors.contains(error))
            continue;
        newErrors << error;
        message += '\n' + reply->request().url().toDisplayString() + ": " + error.errorString();
    }
    if (newErrors.isEmpty()) {
        // Every error was allowed earlier, so the reply goes on without a box.
        reply->ignoreSslErrors(m_allowedSslErrors);
        return;
    }
    QString certificates;
    for (QSslCertificate const& certificate : reply->sslConfiguration().peerCertificateChain())
        certificates += certificate.toText() + '\n';
    auto const answer = VELOXMessageBox::query_message(
        m_parent, QCoreApplication::translate("QNetworkAccessManager", "Network SSL Errors"),
        message, certificates, VELOXMessageBox::Abort | VELOXMessageBox::Ignore);
    if (answer == VELOXMessageBox::Ignore) {
        // Any answer other than Ignore leaves the new errors unignored, and the reply then fails
        // with them.
        m_allowedSslErrors << newErrors;
        reply->ignoreSslErrors(m_allowedSslErrors);
    }
}

QNetworkReply* NetworkAccessManager::createRequest(Operation op, QNetworkRequest const& request,
                                                   QIODevice* outgoingData)
{
    QNetworkReply* const reply = QNetworkAccessManager::createRequest(op, request, outgoingData);
    reply->ignoreSslErrors(m_allowedSslErrors);
    return reply;
}
