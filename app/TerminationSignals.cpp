/*
 * Turns SIGTERM, SIGINT and SIGHUP into a Qt signal through a socket pair. The handler writes the
 * signal number as one byte to the write end. A socket notifier on the read end wakes the event
 * loop, and drain emits received for each byte it reads. The write end is kept in a file-scope
 * variable because a handler gets no object; -1 there means no object exists.
 */
#include "app/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::array handled{SIGTERM, SIGINT, SIGHUP};

// The write end of the pipe, for the handler; -1 while no object is alive.
volatile std::sig_atomic_t write_fd = -1;

std::array<struct sigaction, handled.size()> previous{};

extern "C" void write_signal_number(int signal_number)
{
    // errno is saved and put back so that code interrupted on the main thread sees its own error,
    // not one left by write.
    int const saved_errno = errno;
    auto const byte = static_cast<unsigned char>(signal_number);
    // A full pipe already holds a request to end: nothing is lost.
    [[maybe_unused]] auto const written = ::write(write_fd, &byte, 1);
    errno = saved_errno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject{parent}
{
    if (write_fd != -1)
        throw std::logic_error{"TerminationSignals: one object at a time"};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_fds) != 0)
        throw std::runtime_error{"Failed to create the signal pipe"};
    write_fd = m_fds[1];

    m_notifier = new QSocketNotifier{m_fds[0], QSocketNotifier::Read, this};
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);

    struct sigaction action
    {
    };
    action.sa_handler = write_signal_number;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &action, &previous[i]);
}

TerminationSignals::~TerminationSignals()
{
    for (std::size_t i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &previous[i], nullptr);
    write_fd = -1;
    delete m_notifier;
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void TerminationSignals::drain()
{
    unsigned char byte;
    // Both ends are non-blocking, so read returns -1 once the pipe is empty instead of waiting,
    // and the loop ends.
    while (::read(m_fds[0], &byte, 1) == 1)
        emit received(byte);
}
