/*
 * Builds a system from one config: the constructor makes the PC on its clock and console, then
 * mounts drives, binds AUX and PRN, registers programs, plugs in the card and attaches the
 * debugger. A step that cannot be done passes a message to fail() and returns, so the later steps
 * still run. Library outcomes go into the notes and do not count as errors.
 */
#include "system/system.h"

#include <filesystem>
#include <utility>

#include "card/plug.h"
#include "pc/dos/default_drive.h"
#include "pc/dos/host_drive.h"
#include "system/library.h"

namespace vantrel {

namespace {

struct QuietConsole final : pc::Console {
  void con_write(int, std::string_view) override {}
};

// Moves the clock out of the config, which holds null afterwards.
std::unique_ptr<pc::Clock> take_clock(Config& c) {
  return c.clock ? std::move(c.clock) : std::make_unique<pc::VirtualClock>();
}

std::unique_ptr<pc::Console> take_console(Config& c) {
  return c.console ? std::move(c.console) : std::make_unique<QuietConsole>();
}

}  // namespace

System::System(Config config) : pc_(take_clock(config), take_console(config)) {
  pc_.bios().video().set_colour_only(config.colour_only);
  for (const DriveConfig& d : config.drives) mount(d);
  bind(pc_.dos().aux(), config.aux, "AUX");
  bind(pc_.dos().prn(), config.prn, "PRN");
  if (config.programs) register_programs(pc_);
  // The card goes before gdb: serve_gdb() refuses while card_ is null, as it stays after a bad
  // base.
  if (config.card) plug_card(*config.card, config);
  if (config.gdb) serve_gdb(*config.gdb);
}

void System::mount(const DriveConfig& d) {
  // The library is written to the host folder before the drive is opened on it.
  if (!d.library.empty()) {
    if (!pc::prepare_default_drive(d.folder)) return fail("cannot make the folder " + d.folder);
    keep_library(d);
  }
  auto drive = std::make_unique<pc::HostDrive>(d.folder);
  if (!drive->valid()) return fail("cannot open the folder " + d.folder);
  pc_.dos().drives().mount(d.drive, std::move(drive));
}

void System::keep_library(const DriveConfig& d) {
  const std::filesystem::path folder(d.folder);
  const LibraryOutcome outcome =
      vantrel::keep_library(folder / "ARM" / "LIBRARY", d.library, library_manifest(folder));
  // Drive 2 gives 'A' + 2, so the notes name C:\ARM\LIBRARY\.
  const std::string where = std::string(1, char('A' + d.drive)) + ":\\ARM\\LIBRARY\\";
  for (const std::string& name : outcome.kept)
    notes_ += "vantrel: " + where + name + " is yours; vantrel's own was not installed\n";
  for (const std::string& name : outcome.failed)
    notes_ += "vantrel: cannot write " + where + name + "\n";
  if (outcome.manifest_failed)
    notes_ += "vantrel: cannot write " + library_manifest(folder).string() + "\n";
}

void System::bind(pc::HostPort& port, const std::string& to, const char* name) {
  if (!to.empty() && !port.bind(to)) fail(std::string("cannot bind ") + name + " to " + to);
}

void System::plug_card(const CardConfig& c, Config& config) {
  if (!card::Card::valid_base(c.base))
    return fail("the card's base is 300 to 3C0 (hexadecimal) in steps of 8");
  card_ = std::make_unique<card::Card>(c.memory_bytes);
  card_->os().set_shortcuts(c.shortcuts);
  pc::PortDevice* front = card_.get();
  if (config.trace) {
    // The trace's lambda holds this reference, so the clock must outlive trace_: pc_ is declared
    // before it and is destroyed after it.
    pc::Clock& clock = pc_.machine().clock();
    trace_ = std::make_unique<card::trace::WireTrace>(std::move(config.trace),
                                                      [&clock] { return clock.now_ns(); });
    tap_ = std::make_unique<card::trace::Tap>(*card_, *trace_);
    front = tap_.get();
  }
  card_ports_ = card::plug(*card_, pc_.machine(), c.base, *front);
  if (!card_ports_.mapped()) fail("the card's ports are taken");
}

void System::serve_gdb(GdbConfig& g) {
  if (!card_) return fail("gdb needs the card");
  std::string error;
  gdb_ = card::gdb::attach(*card_, g.port, g.wait, std::move(g.log), error);
  if (!gdb_) fail("cannot serve gdb on " + error);
}

// Keeps the first message only: after a bad base, gdb's complaint about the absent card does not
// replace it.
void System::fail(const std::string& what) {
  if (error_.empty()) error_ = what;
}

}  // namespace vantrel
