/*
 * Reports process ids and liveness per platform; doubt about liveness yields false, so
 * SafeWrite.cpp keeps that process's temporary file.
 */
#include "core/platform/Process.h"

#ifdef _WIN32
#include <windows.h>
#include <io.h>

#include <cstdio>
#else
#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#endif

namespace kelvora {

#ifdef _WIN32

std::int64_t currentProcessId() { return static_cast<std::int64_t>(GetCurrentProcessId()); }

bool processHasEnded(std::int64_t pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFll) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
  DWORD code = 0;
  // An ended process can still be opened while another handle holds it, so its exit code decides.
  const bool ended = GetExitCodeProcess(process, &code) && code != STILL_ACTIVE;
  CloseHandle(process);
  return ended;
}

bool standardErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

#else

std::int64_t currentProcessId() { return static_cast<std::int64_t>(::getpid()); }

bool processHasEnded(std::int64_t pid) {
  // To kill, zero and negative ids mean process groups; the cast comparison rejects ids pid_t
  // cannot hold.
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
  // Signal 0 only probes; EPERM means the process exists, giving false.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

#endif

}  // namespace kelvora
