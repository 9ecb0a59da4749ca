/*
 * Turns SIGTERM into an ordinary call on the event loop. The signal handler writes a byte to
 * g_pipe[0], and the notifier on g_pipe[1] then runs m_onSignal. The pair and the previous action
 * are globals because a signal handler gets no object, so one instance at a time can own them and
 * a second stays uninstalled.
 */
#include "FOLTerminateSignal.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_previous {};

extern "C" void onTerminateSignal(int)
{
    // write() may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
    errno = saved;
}

} // namespace

FOLTerminateSignal::FOLTerminateSignal(std::function<void()> onSignal) : m_onSignal(std::move(onSignal))
{
    if (g_pipe[0] != -1 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_ownsPipe = true;
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[1], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // Reads until the non-blocking socket is empty, so signals that arrived together end in
        // one call.
        while (::read(g_pipe[1], bytes, sizeof bytes) > 0) {
        }
        if (m_onSignal)
            m_onSignal();
    });
    struct sigaction action {};
    action.sa_handler = onTerminateSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    m_installed = ::sigaction(SIGTERM, &action, &g_previous) == 0;
}

FOLTerminateSignal::~FOLTerminateSignal()
{
    // The old action comes back before the sockets close, so no late signal writes to a closed
    // descriptor.
    if (m_installed)
        ::sigaction(SIGTERM, &g_previous, nullptr);
    m_notifier.reset();
    if (!m_ownsPipe)
        return;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
