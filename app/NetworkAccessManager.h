#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QSslError>

class QWidget;

// The program's HTTP(S) access manager: before a request goes on despite a TLS
// certificate problem it asks the operator, and every problem once ignored is
// ignored up front on every later request, for as long as the manager lives.
class NetworkAccessManager : public QNetworkAccessManager
{
public:
    explicit NetworkAccessManager(QWidget* parent);

    // Asks about the errors not ignored before (none: the reply goes on at once).
    void promptSslErrors(QNetworkReply* reply, QList<QSslError> const& errors);

    QList<QSslError> const& allowedSslErrors() const { return m_allowedSslErrors; }

protected:
    QNetworkReply* createRequest(Operation op, QNetworkRequest const& request,
                                 QIODevice* outgoingData) override;

private:
    QWidget* m_parent;
    QList<QSslError> m_allowedSslErrors;
};
