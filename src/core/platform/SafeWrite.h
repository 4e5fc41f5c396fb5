#pragma once
// The safe write: a file replaced only by complete, synced content.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace kelvora {

struct WriteResult {
  bool ok = false;
  int errorNumber = 0;  // the system's error number (errno) when ok is false; 0 when unknown
  std::string reason;   // the system's reason text when ok is false (not shown as it is: the
                        // app turns errorNumber into its own message)

  // Marks the write failed with the system's error number.
  void fail(int systemError);
};

// How the safe write holds the new content until it replaces the target.
enum class TempFile {
  Unnamed,  // an unnamed file (O_TMPFILE) where the file system has them, else a named one
  Named,    // always a named file "." + name + ".kvtmp" + writer's process id + "_" + …
};

// Replaces the file at `path` with `bytes` safely: the content goes to a temporary file in
// the target's folder and replaces the target (by rename) only when it is complete and on
// disk, so a failure or a killed run never leaves a mixed or lost file. An unnamed temporary
// file leaves nothing behind when the run is killed; a named one of a writer that no longer
// runs is removed by the next write of the same target. A symbolic link at `path` is
// followed and its target replaced. The old file's permission bits are kept (a new file gets
// 0666 less the umask). A target that is a folder fails with EISDIR; one this user may not
// write (or, for a privileged user, one that is read-only for everyone) fails with EACCES and
// is left as it is.
WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, TempFile temp = TempFile::Unnamed);

// A file written safely as it is made, for content too large to hold whole: the bytes go to a
// temporary file in the target's folder as they are appended (through a buffer of
// kBufferBytes), and commit replaces the target by them once they are all on the disk, with
// every rule of writeFileAtomically (which is this writer given all its bytes at once). The
// target is checked and the temporary opened when the writer is made. A failed write (a full
// disk …) is remembered, later appends are dropped, and commit reports it and leaves the target
// as it was. A writer dropped without commit leaves the target as it was and no temporary.
class SafeWriter {
 public:
  static constexpr std::size_t kBufferBytes = 64 * 1024;

  explicit SafeWriter(const std::string& path, TempFile temp = TempFile::Unnamed);
  ~SafeWriter();
  SafeWriter(const SafeWriter&) = delete;
  SafeWriter& operator=(const SafeWriter&) = delete;

  // ok while every step so far has worked; else the first failure.
  const WriteResult& state() const { return state_; }
  void append(std::string_view bytes);
  // Writes what is buffered, syncs it and replaces the target. Once only; nothing more may be
  // appended after it.
  WriteResult commit();

 private:
  struct Open;  // the platform's temporary file and the checked target
  bool writeOut(std::string_view bytes);
  WriteResult finish();
  void discard();

  std::unique_ptr<Open> open_;
  std::string buffer_;
  WriteResult state_;
  bool done_ = false;
};

// A file written safely in two steps, for files that must appear together: the content goes
// to a temporary file in the folder and is synced at once (the slow part); naming it then is
// quick, so several staged files appear one right after the other. Naming is itself two steps:
// prepare does every check of the target and all that may fail (the rules of
// writeFileAtomically apply), and name gives the name in one system call: a new file is linked
// to its name at once (no other name ever stands in the folder), an existing one is replaced by
// a rename. So files that must appear together are all prepared before the first is named.
// A staged file never named leaves nothing (where the file system has unnamed files; else its
// named temporary is removed when the object goes, or by a later write of a killed writer's
// target).
//
// A staged file may also be made piece by piece, as SafeWriter is: made with the folder alone,
// it takes appends (and patches of bytes already appended), and stage() puts it on the disk.
class StagedFile {
 public:
  StagedFile(const std::string& folder, std::string_view bytes);
  explicit StagedFile(const std::string& folder);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&&) = delete;

  // While the content is made (before stage): ok while every write so far has worked.
  const WriteResult& writing() const { return writing_; }
  void append(std::string_view bytes);
  // Writes `bytes` over those appended at `offset`; false (nothing written) when they do not
  // all lie within what was appended, or after a failure.
  bool patch(std::size_t offset, std::string_view bytes);
  // Writes what is buffered and has the system start putting what was appended on the disk
  // without waiting for it (Linux), so that stage() has little left to wait for; what is
  // patched or appended later is synced by stage() as ever. False after a failure.
  bool startWriteBack();
  // Writes what is buffered and syncs the content; staged() then tells the outcome. Once only.
  const WriteResult& stage();

  // ok when the content is on the disk, waiting for its name.
  const WriteResult& staged() const { return staged_; }
  // True when the staged content may take a name in `folder` (another than the staging one):
  // the folder is on the same file system (volume), so naming moves no bytes.
  bool nameableIn(const std::string& folder) const;
  // Checks that the content may take the name `path` (in the staging folder) and readies all
  // but the name itself; nothing is named yet. Once only.
  // sweepStale: the named temporaries dead writers left for that name go first; a caller that
  // swept the folder of every dead writer's temporaries itself, and holds it, leaves it out.
  WriteResult prepare(const std::string& path, bool sweepStale = true);
  // Gives the prepared content its name (replacing any file there). Without syncFolder the
  // new name reaches the disk with the folder's next sync (a later name's).
  WriteResult name(bool syncFolder = true);
  // prepare, then name.
  WriteResult commit(const std::string& path, bool syncFolder = true);

 private:
  void discard();
  bool writeOut(std::string_view bytes);
  bool writeAt(std::size_t offset, std::string_view bytes);
  bool finishWriting();
  std::string folder_;
  WriteResult writing_;
  std::string buffer_;
  std::size_t appended_ = 0;
  bool stagedOnce_ = false;
  WriteResult staged_;
  void* handle_ = nullptr;  // Windows: the temporary, while it is written
  int fd_ = -1;           // the unnamed file, while not named (and any temporary while it is written)
  std::string tempPath_;  // the named temporary, while not named
  std::string target_;    // the prepared name (links followed); empty until prepared
  bool prepared_ = false;
  unsigned long targetAttributes_ = 0;  // Windows: the prepared target's attributes
};

// Makes the names given in `folder` (files named, removed or replaced there) reach the disk,
// as a file's own sync does for its content. Names given without a folder sync (StagedFile's
// name(false)) are synced this way before anything that lists them is named. On Windows the
// file system keeps its folders' entries itself: nothing to do.
void syncFolderEntries(const std::string& folder);

// On Windows the new content goes to a named temporary file in the target's folder, is
// flushed (FlushFileBuffers) and replaces the target by ReplaceFileW, which keeps the
// target's attributes and security; a target that does not exist yet is made by
// MoveFileExW (write-through). A read-only target fails with EACCES; a link (symbolic or
// junction) is followed. TempFile::Unnamed is a named file there, and so is a staged file's temporary.

}  // namespace kelvora
