// vantrel: boots the emulated PC, runs the command lines given, or shows the DOS prompt.
#include <memory>

#include "frontend/options.h"
#include "frontend/programs.h"
#include "pc/pc.h"
#include "pc/shell.h"

int main(int argc, char** argv) {
  frontend::Options opt;
  int status = 0;
  if (!frontend::parse_options(argc, argv, opt, status)) return status;

  std::unique_ptr<pc::Clock> clock;
  if (opt.virtual_clock)
    clock = std::make_unique<pc::VirtualClock>(pc::VirtualClock{}.start_local(), 1000);
  else
    clock = std::make_unique<pc::HostClock>();
  pc::Pc machine(std::move(clock), std::make_unique<pc::StreamConsole>());
  frontend::register_programs(machine);

  pc::Shell shell(machine);
  try {
    for (const std::string& line : opt.autoexec) shell.run_line(line);
    if (!opt.commands.empty()) shell.run_batch(opt.commands);
    shell.interactive();
  } catch (const pc::PowerOff& off) {
    machine.console().power_off(off.status);
    return off.status;
  }
}
