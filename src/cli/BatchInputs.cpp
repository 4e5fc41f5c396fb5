/*
 * Turns the inputs and output options of a command line into jobs, each an input path with an
 * output path, and runs them. Folders are expanded to the files in them, and planOutputs refuses
 * clashing names before a job starts. A plan holds either jobs or an error text, so refusedPlan
 * must be asked before the jobs are used. runJobs then makes the folder, runs the jobs on this
 * thread or on several, and folds their exit codes into one.
 */
#include "cli/BatchInputs.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/platform/UsableCores.h"

namespace kelvora::cli {

namespace {

namespace fs = std::filesystem;

// Paths are UTF-8 texts.
fs::path toPath(const std::string& utf8) {
  // A char8_t string is taken as UTF-8 on every platform, whereas a plain char string is taken in
  // the native narrow encoding, which on Windows can garble Japanese names.
  return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}
std::string fromPath(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string lower(std::string s) {
  // The cast keeps bytes above 0x7F, as in UTF-8 names, from reaching std::tolower as negative
  // values, which is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// A path that is not a folder passes through unchecked, whatever its extension and even if it does
// not exist. Folders are searched one level deep, for .kvx in either case.
InputFiles expandInputs(const std::vector<std::string>& inputs) {
  InputFiles out;
  for (const std::string& in : inputs) {
    std::error_code ec;
    if (!fs::is_directory(toPath(in), ec)) {
      out.files.push_back(in);
      continue;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(toPath(in), ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path p = it->path();
      std::error_code fileEc;
      if (lower(fromPath(p.extension())) == ".kvx" && !fs::is_directory(p, fileEc)) names.push_back(fromPath(p.filename()));
    }
    // Directory order is unspecified, so sorting makes the job order repeatable. It compares
    // bytes: A10.kvx comes before A2.kvx.
    std::sort(names.begin(), names.end());
    if (names.empty()) out.emptyFolders.push_back(in);
    for (const std::string& n : names) out.files.push_back(fromPath(toPath(in) / toPath(n)));
  }
  return out;
}

std::string baseNameOf(const std::string& path) { return fromPath(toPath(path).stem()); }

// A path that does not exist yet gives an error or false, so an output still to be created never
// counts as an input.
bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  const bool same = fs::equivalent(toPath(a), toPath(b), ec);
  return !ec && same;
}

OutputPlan planOutputs(const Args& args, const std::string& extension) {
  OutputPlan plan;
  auto out = args.option("-o");
  if (!out) out = args.option("--output");
  const auto dir = args.option("--out-dir");
  // The comma operator sets the error and then returns the plan with it.
  if (args.positional().empty()) return plan.error = "no input given", plan;
  if (out && dir) return plan.error = "give either -o OUT or --out-dir DIR", plan;
  if (!out && !dir) return plan.error = "an output is needed: -o OUT for one input, --out-dir DIR for several", plan;
  if (out) {
    if (args.positional().size() != 1) return plan.error = "several inputs need --out-dir DIR instead of -o", plan;
    if (fs::is_directory(toPath(args.positional()[0]))) return plan.error = "a folder input needs --out-dir DIR", plan;
    if (sameFile(args.positional()[0], *out)) return plan.error = "the output " + *out + " is the input", plan;
    plan.jobs.push_back({args.positional()[0], *out});
    return plan;
  }
  if (dir->empty()) return plan.error = "--out-dir needs a folder", plan;
  plan.toFolder = true;
  plan.folder = *dir;
  const InputFiles inputs = expandInputs(args.positional());
  for (const std::string& f : inputs.emptyFolders) std::cerr << "kelvora-cli: " << f << ": no measurement files (*.KVX)\n";
  std::vector<std::string> seen;
  for (const std::string& in : inputs.files) {
    const std::string base = baseNameOf(in);
    // Names are compared without case, because a/Well1.kvx and b/WELL1.KVX would land on one file
    // where the file system ignores case.
    const std::string key = lower(base);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
      plan.jobs.clear();
      return plan.error = "two inputs would both be written as " + base + extension, plan;
    }
    seen.push_back(key);
    plan.jobs.push_back({in, fromPath(toPath(*dir) / toPath(base + extension))});
  }
  // Each output is checked against all inputs, not just its own, since one job could otherwise
  // overwrite a file that a later job has yet to read.
  for (const OutputJob& job : plan.jobs)
    for (const std::string& in : inputs.files)
      if (sameFile(in, job.output)) {
        plan.jobs.clear();
        return plan.error = "the output " + job.output + " is one of the inputs", plan;
      }
  if (plan.jobs.empty()) {
    plan.error = "no measurement files in the inputs";
    // Lets refusedPlan report an input failure instead of a usage error, as the arguments
    // themselves were well formed.
    plan.noFiles = true;
  }
  return plan;
}

// nullopt means the plan can run; otherwise the message has been given and the value is the exit
// code to return.
std::optional<int> refusedPlan(const OutputPlan& plan, const std::string& synopsis) {
  if (plan.error.empty()) return std::nullopt;
  if (plan.noFiles) {
    std::cerr << "kelvora-cli: " << plan.error << "\n";
    return kExitInput;
  }
  return usageError(synopsis + ": " + plan.error);
}

// Gives the extension with its dot, so PNG becomes ".png". On a refusal it fills error, which the
// caller must pass in empty.
std::string pageExtensionOption(const Args& args, std::string& error) {
  const auto f = args.option("--format");
  if (!f) return ".pdf";
  if (!args.option("--out-dir")) {
    error = "--format goes with --out-dir (with -o the name gives the format)";
    return {};
  }
  const std::string e = lower(*f);
  if (e != "pdf" && e != "png" && e != "svg") {
    error = "--format takes pdf, png or svg";
    return {};
  }
  return "." + e;
}

std::optional<int> planPageOutputs(const Args& args, const std::string& synopsis, PagePlan& out) {
  std::string error;
  const std::string extension = pageExtensionOption(args, error);
  if (!error.empty()) return usageError(error);
  out.plan = planOutputs(args, extension);
  if (const auto refused = refusedPlan(out.plan, synopsis)) return refused;
  // A plan without an error has at least one job, so front() exists. Jobs for a folder share one
  // extension, so the first stands for all.
  const auto format = pageFormatForPath(out.plan.jobs.front().output);
  if (!format) return usageError("the output must end in .pdf, .png or .svg");
  out.format = *format;
  return std::nullopt;
}

namespace {

// Runs the jobs on the cores the process may use. Each job's messages are collected and
// printed in the order of the jobs, each as soon as every job before it is done, so the run
// prints what one job after the other prints. A job whose document needs the painter (which
// only this thread may start) gives nothing on its worker and is run again here in its turn.
int runSideBySide(const std::vector<OutputJob>& jobs, const std::function<int(const OutputJob&)>& job,
                  std::size_t threadCount) {
  // Written by one worker and then taken by the calling thread, both under the mutex; ready marks
  // the handover.
  struct Done {
    bool ready = false;
    bool deferred = false;
    int exit = kExitOk;
    std::string messages;
  };
  // Sized before any thread starts and never resized, so each job keeps its own slot.
  std::vector<Done> done(jobs.size());
  std::mutex mutex;
  std::condition_variable readied;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    // fetch_add gives each index to exactly one worker. With 3 jobs and 2 threads, whichever
    // finishes first takes index 2, and a worker leaves once its index reaches jobs.size().
    for (std::size_t k; (k = next.fetch_add(1)) < jobs.size();) {
      Done result;
      {
        // The capture and the deferral last only for this block, so their results are read out
        // before it ends.
        const MessageCapture capture;
        const PainterDeferral noPainterHere;
        result.exit = job(jobs[k]);
        result.deferred = noPainterHere.deferredAny();
        result.messages = capture.text();
      }
      result.ready = true;
      {
        const std::lock_guard<std::mutex> lock(mutex);
        done[k] = std::move(result);
      }
      readied.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < threadCount; ++t) threads.emplace_back(worker);
  int exit = kExitOk;
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    // The result is moved out under the lock, so that printing or rerunning the job does not hold
    // up workers storing theirs.
    Done d;
    {
      std::unique_lock<std::mutex> lock(mutex);
      readied.wait(lock, [&] { return done[k].ready; });
      d = std::move(done[k]);
    }
    // The worker's exit code and messages are dropped here, and the rerun's take their place.
    if (d.deferred) {
      exit = combineExit(exit, job(jobs[k]));
      continue;
    }
    std::cerr << d.messages;
    exit = combineExit(exit, d.exit);
  }
  // The workers use this function's locals by reference, so they must end before it returns;
  // destroying an unjoined thread would also terminate the program.
  for (std::thread& t : threads) t.join();
  return exit;
}

}  // namespace

// With sideBySide the job is called from several threads at once and must allow that.
int runJobs(const OutputPlan& plan, const std::function<int(const OutputJob&)>& job, bool sideBySide) {
  // Built before make(), because the constructor notes whether the folder was already there.
  OutputFolder folder(plan.folder);
  if (plan.toFolder && !folder.make()) return kExitWriteFailed;
  int exit = kExitOk;
  // Never more threads than jobs: 3 jobs on 8 cores use 3, and a single job stays on this thread.
  const std::size_t threads =
      sideBySide ? std::min(plan.jobs.size(), static_cast<std::size_t>(usableCores())) : std::size_t{1};
  if (threads > 1) {
    exit = runSideBySide(plan.jobs, job, threads);
  } else {
    for (const OutputJob& j : plan.jobs) exit = combineExit(exit, job(j));
  }
  if (plan.toFolder) folder.dropIfUnused();
  return exit;
}

bool makeFolder(const std::string& path, std::string& reason) {
  std::error_code ec;
  fs::create_directories(toPath(path), ec);
  if (ec) {
    reason = ec.message();
    return false;
  }
  // Catches a path that exists but is something other than a folder.
  if (!fs::is_directory(toPath(path), ec)) {
    reason = "not a folder";
    return false;
  }
  return true;
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(toPath(path), ec);
}

void removeQuietly(const std::string& path) {
  std::error_code ec;
  fs::remove(toPath(path), ec);
}

OutputFolder::OutputFolder(std::string path) : path_(std::move(path)) {
  std::error_code ec;
  existed_ = fs::exists(toPath(path_), ec);
}

bool OutputFolder::make() {
  std::string reason;
  if (makeFolder(path_, reason)) return true;
  std::cerr << "kelvora-cli: cannot make the folder " << path_ << ": " << reason << "\n";
  return false;
}

void OutputFolder::dropIfUnused() {
  std::error_code ec;
  // A folder that existed before the run stays even when empty, and a new one stays as soon as it
  // holds anything.
  if (!existed_ && fs::is_directory(toPath(path_), ec) && fs::is_empty(toPath(path_), ec)) fs::remove(toPath(path_), ec);
}

// Keeps the graver code, and the earlier one on a tie. An input failure followed by kExitOk stays
// kExitInput, and a later failed write replaces it.
int combineExit(int soFar, int part) {
  auto rank = [](int code) {
    switch (code) {
      case kExitOk: return 0;
      case kExitUsage: return 1;
      case kExitInput: return 2;
      default: return 3;  // a failed write
    }
  };
  return rank(part) > rank(soFar) ? part : soFar;
}

}  // namespace kelvora::cli
