/*
 * Takes the lock file named after the application and loops until it is held. Each time another
 * holder blocks it, the user may remove the file as stale, retry, or give up, and giving up
 * throws.
 */
#include "app/InstanceLock.h"

#include "widgets/VELOXMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace {

QString tr(char const* text)
{
    return QCoreApplication::translate("main", text);
}

} // namespace

QString InstanceLock::path_for(QString const& application_name)
{
    return QDir{QStandardPaths::writableLocation(QStandardPaths::TempLocation)}.absoluteFilePath(
        application_name + ".lock");
}

InstanceLock::InstanceLock(QString const& application_name) : m_lock{path_for(application_name)}
{
    // A lock never becomes stale by age; only its holder's end makes it stale.
    m_lock.setStaleLockTime(0);
    while (!m_lock.tryLock()) {
        // Any failure other than the lock being held elsewhere, such as a permission error, ends
        // at once without asking.
        if (m_lock.error() != QLockFile::LockFailedError)
            throw std::runtime_error{"Failed to access lock file"};
        switch (VELOXMessageBox::query_message(
            nullptr, tr("Another instance may be running"), tr("try to remove stale lock file?"),
            QString{}, VELOXMessageBox::Yes | VELOXMessageBox::Retry | VELOXMessageBox::No,
            VELOXMessageBox::Yes)) {
        case VELOXMessageBox::Yes:
            m_lock.removeStaleLockFile();
            break;
        case VELOXMessageBox::Retry:
            break;
        default:
            throw std::runtime_error{"Multiple instances must have unique rig names"};
        }
    }
}
