#include "core/platform/StopRequest.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace kelvora {

namespace {

std::atomic<int> requested{0};  // the signal (or control event + 1) that asked to stop; 0 none

#ifdef _WIN32
BOOL WINAPI onControl(DWORD event) {
  requested.store(static_cast<int>(event) + 1);
  return TRUE;
}
#else
void onSignal(int signal) { requested.store(signal); }
#endif

}  // namespace

void catchStopRequests() {
#ifdef _WIN32
  static const bool installed = SetConsoleCtrlHandler(onControl, TRUE) != 0;
  (void)installed;
#else
  static const bool installed = [] {
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sa.sa_flags = SA_RESTART;  // calls under way go on instead of failing with EINTR
    sigemptyset(&sa.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
    return true;
  }();
  (void)installed;
#endif
}

bool stopRequested() { return requested.load() != 0; }

void endAsRequested() {
  const int r = requested.load();
  if (r == 0) return;
#ifdef _WIN32
  ExitProcess(0xC000013A);  // the status of a console program ended by Ctrl+C
#else
  struct sigaction sa {};
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(r, &sa, nullptr);
  ::raise(r);
  ::_exit(128 + r);
#endif
}

}  // namespace kelvora
