// vantrel: boots the emulated PC, runs the command lines given, or shows the DOS prompt.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "frontend/options.h"
#include "frontend/shipped_library.h"
#include "pc/console/plain_console.h"
#include "pc/console/terminal_console.h"
#include "pc/shell.h"
#include "system/system.h"

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The terminal console when a user sits at a terminal, the plain one for pipes and scripts.
std::unique_ptr<pc::ConsoleBase> make_console(const frontend::Options& opt) {
  // Both standard input and standard output must be terminals, so redirecting either one selects
  // the plain console.
  if (!opt.plain && isatty(0) && isatty(1)) {
    auto terminal = std::make_unique<pc::TerminalConsole>(pc::TerminalConsole::Io{});
    // A terminal console that does not start is discarded and the plain one takes its place.
    if (terminal->start()) return terminal;
  }
  return std::make_unique<pc::PlainConsole>(pc::PlainConsole::Io{}, !opt.no_echo);
}

// The system the options describe. C: is the user folder's unless a drive option gives one,
// and PRN appends to PRN.TXT there unless bound elsewhere.
vantrel::Config make_config(const frontend::Options& opt, std::FILE* trace) {
  vantrel::Config c;
  if (opt.virtual_clock)
    c.clock = std::make_unique<pc::VirtualClock>(pc::VirtualClock{}.start_local(), 1000);
  else
    c.clock = std::make_unique<pc::HostClock>();
  const std::filesystem::path home = frontend::user_folder();
  bool have_c = false;
  for (const frontend::DriveOption& d : opt.drives) {
    c.drives.push_back({d.drive, d.folder, {}});
    // Drives count from A: as 0, so 2 is C:.
    have_c = have_c || d.drive == 2;
  }
  // Only this default C: gets the shipped library; folders from drive options are passed with an
  // empty third field.
  if (!have_c) c.drives.push_back({2, (home / "C").string(), frontend::shipped_library()});
  c.aux = opt.aux;
  std::error_code ec;
  // The overload with an error code does not throw when the folder cannot be made.
  if (opt.prn.empty()) std::filesystem::create_directories(home, ec);
  c.prn = opt.prn.empty() ? (home / "PRN.TXT").string() : opt.prn;
  // A base of 0 means no card. The size is widened before the shift, so 4 MiB becomes 4194304
  // bytes.
  if (opt.card_base)
    c.card = vantrel::CardConfig{uint16_t(opt.card_base), size_t{opt.card_memory_mib} << 20,
                                 opt.card_shortcuts};
  // The callback keeps the bare pointer, so the file must stay open for as long as the system may
  // trace.
  if (trace) c.trace = [trace](const std::string& line) { std::fputs(line.c_str(), trace); };
  // A negative port leaves gdb off, while 0 is a valid request for a port the system picks.
  if (opt.gdb_port >= 0) {
    c.gdb = vantrel::GdbConfig{uint16_t(opt.gdb_port), opt.gdb_wait, {}};
    // Its reports only where no terminal console draws.
    if (opt.plain || !isatty(0) || !isatty(1))
      c.gdb->log = [](const std::string& line) {
        std::fprintf(stderr, "vantrel: %s\n", line.c_str());
      };
  }
  c.colour_only = opt.colour_only;
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  frontend::Options opt;
  int status = 0;
  if (!frontend::parse_options(argc, argv, opt, status)) return status;

  // The dump and trace files are opened before the machine is built, so a bad path ends with
  // status 2 before anything boots.
  std::unique_ptr<pc::ScreenDump> dump;
  if (!opt.screen_dump.empty()) {
    std::string error;
    dump = pc::ScreenDump::open(opt.screen_dump, error);
    if (!dump) {
      std::fprintf(stderr, "vantrel: cannot write the screen dump %s\n", error.c_str());
      return 2;
    }
  }
  // Declared ahead of the system so that it is destroyed after it; the trace callback writes to
  // this file.
  File trace(nullptr, std::fclose);
  if (!opt.trace.empty()) {
    trace.reset(std::fopen(opt.trace.c_str(), "w"));
    if (!trace) {
      std::fprintf(stderr, "vantrel: cannot write the trace %s\n", opt.trace.c_str());
      return 2;
    }
  }
  vantrel::Config config = make_config(opt, trace.get());
  auto console = make_console(opt);
  console->set_screen_dump(std::move(dump));
  // make_config leaves the console unset, so it has to be filled in before the config is moved
  // into the system.
  config.console = std::move(console);
  vantrel::System system(std::move(config));
  if (!system.error().empty()) {
    std::fprintf(stderr, "vantrel: %s\n", system.error().c_str());
    return 2;
  }
  if (!system.notes().empty()) system.pc().console().con_write(2, system.notes());

  if (system.gdb())
    std::fprintf(stderr, "vantrel: gdb can connect to 127.0.0.1:%u\n",
                 unsigned(system.gdb()->port()));

  // Without --cpu the card keeps the backend it was built with, and with --card none there is
  // nothing to set.
  if (!opt.cpu.empty() && system.card()) {
    system.card()->cpu().set_backend(opt.cpu == "jit" ? card::cpu::Backend::Jit
                                                      : card::cpu::Backend::Interpreter);
  }
  pc::Shell shell(system.pc());
  try {
    // Boot lines run first, then the -c lines as one batch, then the prompt. A PowerOff thrown at
    // any point skips what is left and carries the exit status.
    for (const std::string& line : opt.autoexec) shell.run_line(line);
    if (!opt.commands.empty()) shell.run_batch(opt.commands);
    shell.interactive();
  } catch (const pc::PowerOff& off) {
    system.flush_trace();
    system.pc().console().power_off(off.status);
    if (!off.why.empty()) std::fprintf(stderr, "vantrel: %s", off.why.c_str());
    return off.status;
  }
}
