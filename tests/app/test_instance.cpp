// One instance per application name: the lock against a second process, and
// the private temporary directory.

#include "app/InstanceLock.h"
#include "app/TemporaryDirectory.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// A name no other test run on this machine uses at the same time.
QString uniqueName(char const* what)
{
    return QString{"Skyloom - %1 %2"}.arg(what).arg(QCoreApplication::applicationPid());
}

// Another instance of the program, holding the lock of the name.
class Holder
{
public:
    explicit Holder(QString const& name)
    {
        process.start(LOCK_HOLDER, {name});
        // No deadline: on a loaded machine it only takes longer to start, and
        // a holder that ends without a word ends the wait.
        if (!process.waitForReadyRead(-1) || process.readLine() != "locked\n")
            throw std::runtime_error{"the lock holder did not start"};
    }
    ~Holder()
    {
        process.kill();
        process.waitForFinished();
    }

    // Ends as a closed instance does, releasing the lock.
    void quit()
    {
        process.closeWriteChannel();
        process.waitForFinished(-1);
    }

    QProcess process;
};

QString fatalMessage(std::function<void()> const& action)
{
    try {
        action();
    } catch (std::runtime_error const& error) {
        return error.what();
    }
    return {};
}

} // namespace

TEST(InstanceLock, SecondInstanceOfANameIsAsked)
{
    auto const name = uniqueName("lock");
    Holder first{name};
    ScriptedPresenter user;

    // No: give up.
    user.press(QMessageBox::No);
    EXPECT_EQ(fatalMessage([&] { InstanceLock second{name}; }),
              "Multiple instances must have unique rig names");
    ASSERT_EQ(user.shown().size(), 1u);
    auto const& question = user.shown()[0];
    EXPECT_EQ(question.text, "Another instance may be running");
    EXPECT_EQ(question.informative, "try to remove stale lock file?");
    EXPECT_EQ(question.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Retry);
    EXPECT_EQ(question.default_button, QMessageBox::Yes);
    EXPECT_EQ(question.icon, QMessageBox::Question);
    EXPECT_EQ(question.parent, nullptr);

    // Yes removes no lock that a running instance holds; closing the box gives up.
    user.press(QMessageBox::Yes);
    EXPECT_EQ(fatalMessage([&] { InstanceLock second{name}; }),
              "Multiple instances must have unique rig names");
    EXPECT_EQ(user.shown().size(), 3u);

    // Retry once the first instance has ended.
    user.then([&](QDialog& dialog) {
        first.quit();
        auto& box = dynamic_cast<QMessageBox&>(dialog);
        box.button(QMessageBox::Retry)->click();
        return box.result();
    });
    EXPECT_EQ(fatalMessage([&] { InstanceLock second{name}; }), "");
    EXPECT_EQ(user.shown().size(), 4u);
    EXPECT_TRUE(user.script_used_up());
}

TEST(InstanceLock, LockOfAnInstanceThatDiedIsTakenOver)
{
    auto const name = uniqueName("stale");
    {
        Holder crashed{name};
    } // killed, its lock file left behind
    ASSERT_TRUE(QFile::exists(InstanceLock::path_for(name)));
    ScriptedPresenter user;
    {
        InstanceLock lock{name};
        EXPECT_TRUE(user.shown().empty());
    }
    EXPECT_FALSE(QFile::exists(InstanceLock::path_for(name)));
}

TEST(InstanceLock, UnusableLockFileIsFatal)
{
    // A rig name too long for a file name.
    ScriptedPresenter user;
    EXPECT_EQ(fatalMessage([&] { InstanceLock lock{uniqueName("long") + QString(300, 'x')}; }),
              "Failed to access lock file");
    EXPECT_TRUE(user.shown().empty());
}

namespace {

struct WorkingDirectory : ::testing::Test
{
    QString const before = QDir::currentPath();
    QTemporaryDir base;
    ~WorkingDirectory() override { QDir::setCurrent(before); }
};

} // namespace

TEST_F(WorkingDirectory, MadeAndEnteredThenRemoved)
{
    ScriptedPresenter user;
    TemporaryDirectory temporary{base.path(), "Skyloom - rig2"};
    auto const expected = QDir{base.path()}.absoluteFilePath("Skyloom - rig2");
    EXPECT_EQ(temporary.dir().absolutePath(), expected);
    EXPECT_EQ(QDir::currentPath(), expected);
    EXPECT_TRUE(QDir{expected}.isEmpty()) << "the test file is gone again";
    QFile{temporary.dir().filePath("leftover.wav")}.open(QIODevice::WriteOnly);

    temporary.remove();
    EXPECT_FALSE(QDir{expected}.exists());
    EXPECT_TRUE(user.shown().empty());
}

TEST_F(WorkingDirectory, ThatCannotBeMadeIsFatal)
{
    auto const blocked = QDir{base.path()}.absoluteFilePath("blocked");
    QFile{blocked}.open(QIODevice::WriteOnly); // a file in the way of the parent
    ScriptedPresenter user;
    EXPECT_EQ(fatalMessage([&] {
                  TemporaryDirectory temporary{blocked, "Skyloom"};
              }),
              "Failed to create a temporary directory");
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].text, "Failed to create a temporary directory");
    EXPECT_EQ(user.shown()[0].informative, "Path: \"" + blocked + "\"");
    EXPECT_EQ(user.shown()[0].icon, QMessageBox::Critical);
}
