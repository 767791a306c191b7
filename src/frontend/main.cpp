// vantrel: boots the emulated PC, runs the command lines given, or shows the DOS prompt.
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "card/card.h"
#include "frontend/options.h"
#include "frontend/programs.h"
#include "pc/console/plain_console.h"
#include "pc/console/terminal_console.h"
#include "pc/pc.h"
#include "pc/shell.h"

namespace {

// The terminal console when a user sits at a terminal, the plain one for pipes and scripts.
std::unique_ptr<pc::ConsoleBase> make_console(const frontend::Options& opt) {
  if (!opt.plain && isatty(0) && isatty(1)) {
    auto terminal = std::make_unique<pc::TerminalConsole>(pc::TerminalConsole::Io{});
    if (terminal->start()) return terminal;
  }
  return std::make_unique<pc::PlainConsole>(pc::PlainConsole::Io{}, !opt.no_echo);
}

}  // namespace

int main(int argc, char** argv) {
  frontend::Options opt;
  int status = 0;
  if (!frontend::parse_options(argc, argv, opt, status)) return status;

  std::unique_ptr<pc::Clock> clock;
  if (opt.virtual_clock)
    clock = std::make_unique<pc::VirtualClock>(pc::VirtualClock{}.start_local(), 1000);
  else
    clock = std::make_unique<pc::HostClock>();
  std::unique_ptr<pc::ScreenDump> dump;
  if (!opt.screen_dump.empty()) {
    std::string error;
    dump = pc::ScreenDump::open(opt.screen_dump, error);
    if (!dump) {
      std::fprintf(stderr, "vantrel: cannot write the screen dump %s\n", error.c_str());
      return 2;
    }
  }
  auto console = make_console(opt);
  console->set_screen_dump(std::move(dump));
  pc::Pc machine(std::move(clock), std::move(console));
  machine.bios().video().set_colour_only(opt.colour_only);
  frontend::register_programs(machine);

  card::Card card;
  if (opt.card_base) {
    card.set_activity([&machine] { machine.machine().note_activity(); });
    machine.machine().ports().map(uint16_t(opt.card_base), 8, &card);
  }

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
