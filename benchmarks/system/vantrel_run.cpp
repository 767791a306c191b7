/*
 * Starts the binary as a child process, waits for it and collects its measurements; TempFolder
 * supplies a scratch directory. Standard output goes to a file in the home folder, which must
 * already exist. It is read back after the exit, so no pipe can fill and stall the child.
 */
#include "vantrel_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace bench {

RunResult run_vantrel(const std::filesystem::path& binary, const std::vector<std::string>& args,
                      const std::filesystem::path& home) {
  const std::filesystem::path out_file = home / "stdout.txt";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);

  std::vector<std::string> env_strings;
  // Drops an inherited VANTREL_HOME so that the one added below is the only one.
  for (char** e = environ; *e; ++e)
    if (std::string_view(*e).substr(0, 13) != "VANTREL_HOME=") env_strings.emplace_back(*e);
  env_strings.push_back("VANTREL_HOME=" + home.string());
  std::vector<char*> env;
  // These pointers borrow the strings' buffers, so env_strings must not change from here until the
  // spawn.
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);
  std::vector<std::string> argv_strings{binary.string()};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);

  RunResult r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, binary.c_str(), &files, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) throw std::runtime_error("cannot start " + binary.string());
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this child alone, not a total over earlier runs.
  wait4(pid, &status, 0, &usage);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto to_seconds = [](const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
  };
  r.cpu_seconds = to_seconds(usage.ru_utime) + to_seconds(usage.ru_stime);
  // Linux reports ru_maxrss in KiB.
  r.peak_bytes = usage.ru_maxrss * 1024L;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(out_file, std::ios::binary);
  r.output.assign(std::istreambuf_iterator<char>(in), {});
  return r;
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace bench
