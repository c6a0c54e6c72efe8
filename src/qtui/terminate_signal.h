#pragma once
// A termination request from outside (SIGTERM, SIGINT, SIGHUP) closes a Qt window the way its close
// button would, so the program ends through its normal shutdown (files deleted, settings saved)
// instead of being killed mid-way. The signal handler only writes to a pipe; the window's thread
// reads it in its event loop.
#include <functional>

class QWidget;

namespace qorvex {

// Installs the handlers: from now on the signals are kept for the window. Call before the window
// is created, so that a request during its creation is not lost.
void CatchTerminateSignals();
// Closes window on a caught request, also one caught before; window must outlive the event loop.
void CloseOnTerminateSignal(QWidget* window);
// The same, but a caught request runs request (on the window's thread) instead of the close.
void CloseOnTerminateSignal(QWidget* window, std::function<void()> request);

}  // namespace qorvex
