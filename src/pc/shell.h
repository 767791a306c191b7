// The PC's command prompt: runs programs by name and a few commands of its own.
#pragma once

#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {

class Shell {
 public:
  // The status the PC switches off with when the input ends while a program still runs.
  static constexpr int kInputEndedInProgram = 3;

  explicit Shell(Pc& pc) : pc_(pc) {}

  // Runs one command line; returns its exit status (EXIT switches the PC off).
  int run_line(const std::string& line);
  // Runs the lines in order, then switches the PC off with the last status.
  [[noreturn]] void run_batch(const std::vector<std::string>& lines);
  // Prompts and runs lines read from DOS standard input until EXIT or the end of input.
  [[noreturn]] void interactive();
  // The prompt text, e.g. "C:\>".
  std::string prompt();

 private:
  void say(const std::string& text);
  bool read_line(std::string& line);
  // The built-in commands that act on drives: CD (CHDIR), DIR and a bare drive letter.
  bool builtin(const std::string& name, const std::string& tail);
  void cd(const std::string& arg);
  void dir(const std::string& arg);
  // INT 21h with the text at the shell's name buffer in DS:DX.
  Regs call_with_name(uint16_t ax, const std::string& name, uint16_t cx = 0);
  std::string current_dir(uint8_t drive);
  bool is_directory(const std::string& name);

  Pc& pc_;
  int last_status_ = 0;
};

}  // namespace pc
