/*
 * Carries an end signal from its handler to the Qt event loop through a non-blocking pipe. The
 * handler writes the signal's number as one byte, the socket notifier sees the read end become
 * readable, and the callback then runs as ordinary event-loop code. The pipe and the saved
 * handlers are file-wide because a C signal handler gets no object, so one notifier holds them
 * from its constructor to its destructor.
 */
#include "framework/qt/SignalNotifier.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>

namespace {

constexpr std::array<int, 3> kEndSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr int kReadEnd = 0;
constexpr int kWriteEnd = 1;
constexpr std::size_t kReadBatch = 16;

int g_pipe[2] = {-1, -1};
std::array<struct sigaction, kEndSignals.size()> g_previous {};

extern "C" void OnEndSignal(int number) {
    // Only async-signal-safe work here: one byte into the pipe, errno left as it was.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    const ssize_t written = ::write(g_pipe[kWriteEnd], &byte, 1);
    (void)written;  // a full pipe already holds a wake-up
    errno = saved;
}

}  // namespace

CSignalNotifier::CSignalNotifier(std::function<void(int)> onSignal) : m_onSignal(std::move(onSignal)) {
    // An open read end means another notifier holds the pipe; this one stays uninstalled and its
    // destructor then touches nothing.
    if (g_pipe[kReadEnd] >= 0) return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[kReadEnd] = g_pipe[kWriteEnd] = -1;
        return;
    }
    m_pNotifier = std::make_unique<QSocketNotifier>(g_pipe[kReadEnd], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) ::sigaction(kEndSignals[i], &action, &g_previous[i]);
    m_bInstalled = true;
}

CSignalNotifier::~CSignalNotifier() {
    if (!m_bInstalled) return;
    // The old handlers return first, so no later signal writes into a pipe that is being closed.
    for (std::size_t i = 0; i < kEndSignals.size(); ++i) ::sigaction(kEndSignals[i], &g_previous[i], nullptr);
    m_pNotifier.reset();
    ::close(g_pipe[kReadEnd]);
    ::close(g_pipe[kWriteEnd]);
    g_pipe[kReadEnd] = g_pipe[kWriteEnd] = -1;
}

void CSignalNotifier::OnReadable() {
    unsigned char bytes[kReadBatch];
    int last = 0;
    // Empties the pipe, so several waiting signals make one call: bytes 1 and 15 give a single
    // call with 15.
    for (;;) {
        const ssize_t got = ::read(g_pipe[kReadEnd], bytes, sizeof bytes);
        if (got > 0) {
            last = bytes[got - 1];
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    if (last != 0 && m_onSignal) m_onSignal(last);
}
