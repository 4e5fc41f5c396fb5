// Starts a program and measures how long its first top-level window takes to be shown on
// the X display (from the start to the window's MapNotify) and the program's memory then.
//   kelvora-window-start SETTLE_MS PROGRAM [ARGS...]
// Prints "MS KB": milliseconds to the window and the resident set (VmRSS) SETTLE_MS after
// it was shown; then ends the program. Run without a window manager (a bare Xvfb), so the
// program's own window is the one mapped.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long value = -1;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    std::getline(status, key);
  }
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: kelvora-window-start SETTLE_MS PROGRAM [ARGS...]\n");
    return 2;
  }
  const int settleMs = std::atoi(argv[1]);
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) {
    std::fprintf(stderr, "kelvora-window-start: no X display\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(x);

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    _exit(127);
  }
  double shownMs = -1;
  while (xcb_generic_event_t* e = xcb_wait_for_event(x)) {
    const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY &&
                        !reinterpret_cast<xcb_map_notify_event_t*>(e)->override_redirect;
    std::free(e);
    if (mapped) {
      shownMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
  const long kb = residentKb(pid);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  xcb_disconnect(x);
  if (shownMs < 0) return 1;
  std::printf("%.1f %ld\n", shownMs, kb);
  return 0;
}
