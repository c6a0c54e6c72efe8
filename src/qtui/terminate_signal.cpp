/*
 * Carries termination signals into Qt's event loop: the handler writes a byte to a pipe, and a
 * notifier on its read end runs the window's request. CatchTerminateSignals must come first, as
 * CloseOnTerminateSignal does nothing without the pipe.
 */
#include "qtui/terminate_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QWidget>
#include <csignal>

namespace qorvex {

namespace {

int signalPipe[2] = {-1, -1};

void OnTerminateSignal(int) {
  const char byte = 1;
  // Only a write, which is allowed in a signal handler; being non-blocking, it cannot hang on a
  // full pipe.
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

void CatchTerminateSignals() {
  if (signalPipe[0] < 0 && ::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  struct sigaction action {};
  action.sa_handler = OnTerminateSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

void CloseOnTerminateSignal(QWidget* window) {
  CloseOnTerminateSignal(window, [window] { window->close(); });
}

void CloseOnTerminateSignal(QWidget* window, std::function<void()> request) {
  if (signalPipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, window);
  QObject::connect(notifier, &QSocketNotifier::activated, window, [request = std::move(request)] {
    char bytes[16];
    // Empties the pipe, so signals that piled up give one request.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    request();
  });
}

}  // namespace qorvex
