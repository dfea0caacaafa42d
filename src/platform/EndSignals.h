#pragma once

#include <QObject>

#include <functional>

namespace EndSignals {

// Calls whenEnded on the thread of receiver (from its event loop, never inside the signal
// handler) when the process is asked to end by SIGTERM, SIGINT or SIGHUP: the desktop's log-out,
// Ctrl+C in the terminal, the terminal closed. The program then ends as it does from its
// window, keeping what it writes on the way out. Installed once, from the main thread.
void Watch(QObject* receiver, std::function<void()> whenEnded);

} // namespace EndSignals
