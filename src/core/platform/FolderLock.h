#pragma once
// A lock on an output folder for the time a run writes into it, so that two runs (of the batch
// tool or the window) never write into one folder at once. The lock belongs to the process
// that holds it: a killed run leaves no lock behind.

#include <string>

namespace kelvora {

class FolderLock {
 public:
  enum class State {
    Held,    // this object holds the folder
    InUse,   // another run (or another lock of this process) holds it
    Failed,  // the folder cannot be opened; errorNumber says why
    Released,  // held until release()
  };

  // Takes the lock on an existing folder at once, without waiting. On Linux it is an
  // advisory lock on the folder itself (nothing is written into it); on Windows an unshared
  // hidden file ".kelvora-lock" in the folder that goes when the lock does.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State state() const { return state_; }
  bool held() const { return state_ == State::Held; }
  int errorNumber() const { return errorNumber_; }
  // Gives the lock up before the object goes.
  void release();

  // The name of the file a Windows lock keeps in the folder; a folder check passes over it.
  static constexpr const char* kLockFileName = ".kelvora-lock";

 private:
  State state_ = State::Failed;
  int errorNumber_ = 0;
#ifdef _WIN32
  void* handle_ = nullptr;
#else
  int fd_ = -1;
#endif
};

}  // namespace kelvora
