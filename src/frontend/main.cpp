// vantrel: boots the emulated PC, runs the command lines given, or shows the DOS prompt.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "card/card.h"
#include "card/trace/tap.h"
#include "frontend/options.h"
#include "frontend/programs.h"
#include "pc/console/plain_console.h"
#include "pc/console/terminal_console.h"
#include "pc/dos/default_drive.h"
#include "pc/dos/host_drive.h"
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

// The drives, C: on the user folder unless the options give one, and AUX and PRN.
bool attach_host(pc::Pc& machine, const frontend::Options& opt) {
  const std::filesystem::path home = frontend::user_folder();
  pc::Dos& dos = machine.dos();
  bool have_c = false;
  for (const frontend::DriveOption& d : opt.drives) {
    auto drive = std::make_unique<pc::HostDrive>(d.folder);
    if (!drive->valid()) {
      std::fprintf(stderr, "vantrel: cannot open the folder %s\n", d.folder.c_str());
      return false;
    }
    dos.drives().mount(d.drive, std::move(drive));
    have_c = have_c || d.drive == 2;
  }
  if (!have_c) {
    const std::filesystem::path root = home / "C";
    if (!pc::prepare_default_drive(root, VANTREL_COPRO_LIBRARY)) {
      std::fprintf(stderr, "vantrel: cannot make the folder %s\n", root.c_str());
      return false;
    }
    dos.drives().mount(2, std::make_unique<pc::HostDrive>(root.string()));
  }
  if (!opt.aux.empty() && !dos.aux().bind(opt.aux)) {
    std::fprintf(stderr, "vantrel: cannot bind AUX to %s\n", opt.aux.c_str());
    return false;
  }
  std::error_code ec;
  if (opt.prn.empty()) std::filesystem::create_directories(home, ec);
  const std::string prn = opt.prn.empty() ? (home / "PRN.TXT").string() : opt.prn;
  if (!dos.prn().bind(prn)) {
    std::fprintf(stderr, "vantrel: cannot bind PRN to %s\n", prn.c_str());
    return false;
  }
  return true;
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
  if (!attach_host(machine, opt)) return 2;
  frontend::register_programs(machine);

  card::Card card(size_t{opt.card_memory_mib} << 20);
  if (!opt.cpu.empty()) {
    card.cpu().set_backend(opt.cpu == "jit" ? card::cpu::Backend::Jit
                                            : card::cpu::Backend::Interpreter);
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace_file(nullptr, std::fclose);
  if (!opt.trace.empty()) {
    trace_file.reset(std::fopen(opt.trace.c_str(), "w"));
    if (!trace_file) {
      std::fprintf(stderr, "vantrel: cannot write the trace %s\n", opt.trace.c_str());
      return 2;
    }
  }
  pc::Clock& clock_ref = machine.machine().clock();
  card::trace::WireTrace trace(
      [&trace_file](const std::string& line) { std::fputs(line.c_str(), trace_file.get()); },
      [&clock_ref] { return clock_ref.now_ns(); });
  card::trace::Tap tap(card, trace);
  if (opt.card_base) {
    card.attach_to(machine.machine());
    pc::PortDevice* device = trace_file ? static_cast<pc::PortDevice*>(&tap) : &card;
    machine.machine().ports().map(uint16_t(opt.card_base), 8, device);
  }

  pc::Shell shell(machine);
  try {
    for (const std::string& line : opt.autoexec) shell.run_line(line);
    if (!opt.commands.empty()) shell.run_batch(opt.commands);
    shell.interactive();
  } catch (const pc::PowerOff& off) {
    if (trace_file) trace.flush();
    machine.console().power_off(off.status);
    return off.status;
  }
}
