// Whole runs of the vantrel binary for the end-to-end measures: the PC booted, the resident
// loaded and a coprocessor program run, as a user starts them from a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

struct RunResult {
  double seconds = 0;      // wall time from start to exit
  double cpu_seconds = 0;  // the CPU time it used, user and system (it runs one thread)
  long peak_bytes = 0;     // the process's peak resident memory
  int status = -1;         // exit status; -1 if it did not exit normally
  std::string output;      // what it wrote to standard output
};

// Runs the binary with the arguments, standard input empty, and VANTREL_HOME set to home.
RunResult run_vantrel(const std::filesystem::path& binary, const std::vector<std::string>& args,
                      const std::filesystem::path& home);

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace bench
