/*
 * Makes the program's working directory inside a base directory, enters it and makes it current,
 * and checks that it can be written, removing it again at the end. The constructor loops until the
 * directory is usable or the user gives up. Each failure is shown in a critical box, and giving up
 * throws. remove leaves the directory before it deletes it.
 */
#include "app/TemporaryDirectory.h"

#include "widgets/VELOXMessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryFile>

#include <stdexcept>

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("main", text);
}

QString quoted_path(QString const& path)
{
    return tr("Path: \"%1\"").arg(path);
}

bool is_usable(QDir const& dir)
{
    if (!QFileInfo{dir.absolutePath()}.isReadable())
        return false;
    // Being readable is not enough: a temporary file that opens, and is removed again when it goes
    // out of scope, proves that files can be created here.
    QTemporaryFile test{dir.absoluteFilePath(QStringLiteral("test"))};
    return test.open();
}

} // namespace

TemporaryDirectory::TemporaryDirectory(QString const& base, QString const& name) : m_dir{base}
{
    for (;;) {
        auto const parent = m_dir.absolutePath();
        QDir::setCurrent(parent);
        if (!m_dir.mkpath(name) || !m_dir.cd(name) || !QDir::setCurrent(m_dir.absolutePath())) {
            VELOXMessageBox::critical_message(nullptr, tr("Failed to create a temporary directory"),
                                              quoted_path(parent), QString{}, VELOXMessageBox::Ok,
                                              VELOXMessageBox::NoButton);
            throw std::runtime_error{"Failed to create a temporary directory"};
        }
        if (is_usable(m_dir))
            return;
        if (VELOXMessageBox::critical_message(
                nullptr, tr("Failed to create a usable temporary directory"),
                tr("Another application may be locking the directory"),
                quoted_path(m_dir.absolutePath()), VELOXMessageBox::Retry | VELOXMessageBox::Cancel,
                VELOXMessageBox::NoButton) != VELOXMessageBox::Retry) {
            throw std::runtime_error{"Failed to create a usable temporary directory"};
        }
        // This goes back to the parent, so the retry's mkpath and cd find the same directory
        // rather than one nested inside it.
        m_dir.cdUp();
    }
}

void TemporaryDirectory::remove()
{
    auto parent = m_dir;
    parent.cdUp();
    // The parent becomes current first, so the directory being deleted is not the process's
    // current one.
    QDir::setCurrent(parent.absolutePath());
    m_dir.removeRecursively();
}
