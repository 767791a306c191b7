// The whole emulated PC: the machine, DOS, the BIOS, the console and the programs it can run.
// A front end owns one and plugs cards into its ports.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pc/bios/bios.h"
#include "pc/console.h"
#include "pc/dos/dos.h"
#include "pc/machine.h"
#include "pc/program.h"

namespace pc {

class Pc {
 public:
  // How often the machine serves the console whatever its programs do: the screen is redrawn
  // and the prefix keys are honoured well within a tenth of a second.
  static constexpr uint64_t kHostServiceNs = 10'000'000;

  Pc(std::unique_ptr<Clock> clock, std::unique_ptr<Console> console);
  ~Pc();

  Machine& machine() { return machine_; }
  Console& console() { return *console_; }
  Dos& dos() { return dos_; }
  Bios& bios() { return bios_; }
  Programs& programs() { return programs_; }

  // Loads and runs a program as DOS would; returns its exit status. A program that stays
  // resident keeps its memory, its handlers and its native state.
  int run(const ProgramSpec& spec, const std::string& tail);

 private:
  void serve_host();

  Machine machine_;
  std::unique_ptr<Console> console_;
  Dos dos_;
  Bios bios_;
  Programs programs_;
  std::vector<std::shared_ptr<void>> residents_;
};

}  // namespace pc
