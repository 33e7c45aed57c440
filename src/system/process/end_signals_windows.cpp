// The signals to end on Windows: the console's control events, noted by a
// handler that the system runs in a thread of its own, which also sets the
// end event (system/windows_calls.h) for the waits that block.
#include <atomic>
#include <csignal>

#include "system/process/end_signals.h"
#include "system/windows_calls.h"

namespace racetime {

namespace {

std::atomic<int> signalNoted{0};
std::atomic<int> signalsNoted{0};

int signalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT: return SIGINT;
    case CTRL_BREAK_EVENT: return SIGBREAK;
    default: return SIGTERM;  // the console closed, the user logging off, the machine shutting down
  }
}

BOOL WINAPI noteEndEvent(DWORD event) {
  int none = 0;
  signalNoted.compare_exchange_strong(none, signalOf(event));
  if (signalsNoted.load() < 2) signalsNoted.fetch_add(1);
  ::SetEvent(endEvent());
  // For these the system ends the process as soon as the handler returns:
  // it waits here while the program ends in order (the system allows some
  // seconds).
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

struct EndSignalsCaught::Before {};

EndSignalsCaught::EndSignalsCaught() : before_(std::make_unique<Before>()) {
  endEvent();  // made before any signal can come
  ::SetConsoleCtrlHandler(&noteEndEvent, TRUE);
}

EndSignalsCaught::~EndSignalsCaught() { ::SetConsoleCtrlHandler(&noteEndEvent, FALSE); }

int endSignal() { return signalNoted; }

bool endInsisted() { return signalsNoted >= 2; }

// As a console program that a control event ends: the status Windows gives
// it (STATUS_CONTROL_C_EXIT), which its parent reads as such.
void endBySignal(int) { ::ExitProcess(STATUS_CONTROL_C_EXIT); }

}  // namespace racetime
