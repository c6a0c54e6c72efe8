#pragma once
// A termination request from outside (SIGTERM, SIGINT) closes a Qt window the way its close
// button would, so the program ends through its normal shutdown (files deleted, settings saved)
// instead of being killed mid-way. The signal handler only writes to a pipe; the window's thread
// reads it in its event loop.
class QWidget;

namespace qorvex {

// Installs the handlers now; signals that arrive before the event loop runs are acted on when it
// starts. Call once, before window is shown; window must outlive the event loop.
void CloseOnTerminateSignal(QWidget* window);

}  // namespace qorvex
