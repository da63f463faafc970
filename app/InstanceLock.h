#pragma once

#include <QLockFile>
#include <QString>

// Makes sure that only one instance of a given application name runs: the lock
// file "<application name>.lock" in the temporary location, held for the life of
// the object. A lock that another process holds is asked about ("Another
// instance may be running"): the user may remove a stale lock file, try again,
// or give up. A lock left by a process that has ended is taken over silently.
class InstanceLock
{
public:
    // Throws std::runtime_error "Multiple instances must have unique rig names"
    // when the user gives up, "Failed to access lock file" when the file cannot
    // be used at all.
    explicit InstanceLock(QString const& application_name);

    static QString path_for(QString const& application_name);

private:
    QLockFile m_lock;
};
