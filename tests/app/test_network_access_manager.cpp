/*
 * Tests how the network access manager handles TLS problems. promptSslErrors asks the operator,
 * through a scripted presenter, only about problems not yet allowed. Problems the operator ignores
 * are added to allowedSslErrors; an abort leaves that list as it was. Each call gets a fresh reply
 * to a loopback address, and the expected box lists each new problem on its own line after the
 * URL.
 */
#include "app/NetworkAccessManager.h"

#include "tests/support/ScriptedPresenter.h"

#include <QNetworkReply>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NetworkAccessManagerTest : public ::testing::Test
{
protected:
    // A reply to stand for the request whose TLS problems are being asked about.
    QNetworkReply* reply()
    {
        // Port 1 on loopback, aborted at once, so the test never waits on a real connection.
        QNetworkReply* const reply = manager.get(QNetworkRequest{url});
        reply->abort();
        return reply;
    }

    QString listed(QSslError const& error) const
    {
        return '\n' + url.toDisplayString() + ": " + error.errorString();
    }

    ScriptedPresenter presenter;
    QWidget window;
    NetworkAccessManager manager{&window};
    QUrl const url{"https://127.0.0.1:1/version.txt"};
    QSslError const selfSigned{QSslError::SelfSignedCertificate};
    QSslError const wrongHost{QSslError::HostNameMismatch};
};

TEST_F(NetworkAccessManagerTest, IgnoredProblemsAreRememberedAndOnlyNewOnesAsked)
{
    presenter.press(QMessageBox::Ignore);
    manager.promptSslErrors(reply(), {selfSigned});
    ASSERT_EQ(presenter.shown().size(), 1u);
    EXPECT_EQ(presenter.shown()[0].text, "Network SSL Errors");
    EXPECT_EQ(presenter.shown()[0].informative, listed(selfSigned));
    EXPECT_EQ(presenter.shown()[0].buttons, QMessageBox::Abort | QMessageBox::Ignore);
    EXPECT_EQ(presenter.shown()[0].parent, &window);
    EXPECT_EQ(manager.allowedSslErrors(), QList<QSslError>{selfSigned});

    // A problem already allowed, or no problem at all, asks nothing, so the count stays at one.
    manager.promptSslErrors(reply(), {selfSigned});
    manager.promptSslErrors(reply(), {});
    EXPECT_EQ(presenter.shown().size(), 1u);

    presenter.press(QMessageBox::Abort);
    // selfSigned is already allowed, so the box lists only wrongHost, and Abort adds nothing.
    manager.promptSslErrors(reply(), {selfSigned, wrongHost});
    ASSERT_EQ(presenter.shown().size(), 2u);
    EXPECT_EQ(presenter.shown()[1].informative, listed(wrongHost));
    EXPECT_EQ(manager.allowedSslErrors(), QList<QSslError>{selfSigned});

    presenter.press(QMessageBox::Ignore);
    // The list keeps the order problems were accepted in, not the order they were asked in.
    manager.promptSslErrors(reply(), {wrongHost, selfSigned});
    EXPECT_EQ(manager.allowedSslErrors(), (QList<QSslError>{selfSigned, wrongHost}));
    manager.promptSslErrors(reply(), {selfSigned, wrongHost});
    EXPECT_EQ(presenter.shown().size(), 3u);
}

} // namespace
