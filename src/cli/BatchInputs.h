#pragma once
// Several surveys in one run: inputs that name files or folders, and the output of each input
// named after its base name in an output folder.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "core/pdf/PageDocument.h"

namespace kelvora::cli {

// The measurement files the inputs stand for, in order: a file (or a path that names nothing)
// as given, a folder every *.KVX file in it (the extension in any letter case) sorted by name.
// Folders holding no measurement file are listed in emptyFolders.
struct InputFiles {
  std::vector<std::string> files;
  std::vector<std::string> emptyFolders;
};
InputFiles expandInputs(const std::vector<std::string>& inputs);

// The file name of a path without its folder and its last extension ("a/b/S01.KVX" → "S01").
std::string baseNameOf(const std::string& path);

// Whether two paths name one existing file (through links or another spelling of its path):
// an output that is also an input would replace the survey it is made from.
bool sameFile(const std::string& a, const std::string& b);

// One input and the file written for it.
struct OutputJob {
  std::string input;
  std::string output;
};

// The jobs of a command that takes one input with -o OUT, or several (files or folders) with
// --out-dir DIR, each written to DIR/<base name><extension>. On a usage fault (no input, both
// or neither of -o and --out-dir, several inputs with -o, two inputs of one base name in any
// letter case, an output that is one of the inputs) the jobs are empty and error says why.
struct OutputPlan {
  std::vector<OutputJob> jobs;
  bool toFolder = false;  // --out-dir was given
  std::string folder;
  std::string error;
  bool noFiles = false;   // the inputs were only folders without measurement files (an input fault)
};
OutputPlan planOutputs(const Args& args, const std::string& extension);

// The exit code for a plan that cannot run, with its message on stderr (kExitInput when the
// inputs held no measurement file, else a usage error naming the command's synopsis); nothing
// when the plan is sound.
std::optional<int> refusedPlan(const OutputPlan& plan, const std::string& synopsis);

// The extension of the page files written into --out-dir: ".pdf", or ".png" / ".svg" from
// --format. A usage fault (--format without --out-dir, an unknown format) sets error.
std::string pageExtensionOption(const Args& args, std::string& error);

// The jobs of a command writing page files (PDF, PNG, SVG) and their format, or the exit code
// of a usage or input fault (with its message on stderr). synopsis names the command's forms.
struct PagePlan {
  OutputPlan plan;
  PageFileFormat format = PageFileFormat::Pdf;
};
std::optional<int> planPageOutputs(const Args& args, const std::string& synopsis, PagePlan& out);

// Runs every job of the plan (making --out-dir first, and taking it away again when the run
// made it and wrote nothing) and combines their exit codes. sideBySide: the jobs may run on
// several threads at once (they print through errOut() and write only their own output);
// messages, exit code and files are still those of one job after the other.
int runJobs(const OutputPlan& plan, const std::function<int(const OutputJob&)>& job, bool sideBySide = false);

// Makes the folder and any missing parents; false with the system's reason when it cannot.
bool makeFolder(const std::string& path, std::string& reason);

// True when the path names a folder.
bool isFolder(const std::string& path);

// Removes a file or an empty folder; nothing when it cannot.
void removeQuietly(const std::string& path);

// An output folder that a run may make: when the run made it and wrote nothing into it, it is
// taken away again, so a run that writes nothing leaves nothing.
class OutputFolder {
 public:
  explicit OutputFolder(std::string path);
  const std::string& path() const { return path_; }
  // Makes it (and its parents); false with a message on stderr when it cannot be made.
  bool make();
  // Removes it when this run made it and it is empty.
  void dropIfUnused();

 private:
  std::string path_;
  bool existed_ = false;
};

// The exit code of a run of several parts: a failed write (1) before an input fault (3), an
// input fault before a usage fault (2), and 0 only when every part was done.
int combineExit(int soFar, int part);

}  // namespace kelvora::cli
