#pragma once
// Turns the signals that ask a program to end (SIGTERM, SIGHUP, SIGINT) into a call on
// the event loop. The handler only writes the signal's number into a pipe; the loop
// reads it, so the work runs where anything may be done.
#include <QObject>
#include <functional>
#include <memory>

class QSocketNotifier;

class CSignalNotifier : public QObject {
public:
    /// Installs the handlers; `onSignal` gets the signal's number. One notifier at a time.
    explicit CSignalNotifier(std::function<void(int)> onSignal);
    /// Puts the previous handlers back.
    ~CSignalNotifier() override;
    CSignalNotifier(const CSignalNotifier&) = delete;
    CSignalNotifier& operator=(const CSignalNotifier&) = delete;

    bool IsInstalled() const { return m_bInstalled; }

private:
    void OnReadable();

    std::function<void(int)> m_onSignal;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    bool m_bInstalled = false;
};
