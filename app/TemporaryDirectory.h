#pragma once

#include <QDir>
#include <QString>

// The program's private working directory: a directory named after the
// application inside a base directory (the temporary location), made and made
// current at construction and tested by writing a file into it. When it cannot
// be made or used, the user is told and may try again; giving up throws.
class TemporaryDirectory
{
public:
    // Throws std::runtime_error "Failed to create a temporary directory" or
    // "Failed to create a usable temporary directory".
    TemporaryDirectory(QString const& base, QString const& name);

    QDir const& dir() const { return m_dir; }

    // Removes the directory with everything in it (the program's last step;
    // a fatal error leaves it for inspection).
    void remove();

private:
    QDir m_dir;
};
