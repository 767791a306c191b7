// The machine a front end owns: the PC with its drives, AUX and PRN, the coprocessor card
// plugged into its ports (behind the wire trace when one is asked for) and the programs it
// runs by name, all built from one config and taken apart in the right order.
//
//   vantrel::Config config;
//   config.card = vantrel::CardConfig{};
//   config.drives.push_back({2, "/tmp/c"});
//   vantrel::System system(std::move(config));
//   if (!system.error().empty()) ...
//   system.pc().run(resident::zembrin_program(), "");
#pragma once

#include <memory>
#include <string>

#include "card/card.h"
#include "card/gdb/server.h"
#include "card/trace/tap.h"
#include "card/trace/wire_trace.h"
#include "pc/dos/host_port.h"
#include "pc/pc.h"
#include "pc/ports.h"
#include "system/config.h"

namespace vantrel {

class System {
 public:
  explicit System(Config config);
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // What could not be set up (a drive, AUX, PRN, the card's ports), as a user reads it; empty
  // when everything was. The rest of the system is there either way.
  const std::string& error() const { return error_; }
  // What the user should be told at start, a line each (a library program left as the user
  // changed it, one that could not be written); empty when there is nothing to say.
  const std::string& notes() const { return notes_; }

  pc::Pc& pc() { return pc_; }
  pc::Machine& machine() { return pc_.machine(); }
  card::Card* card() { return card_.get(); }
  // The debugger's server, when one was asked for.
  card::gdb::Server* gdb() { return gdb_.get(); }
  // Ends the trace's open lines with what has been seen of them (at power off).
  void flush_trace() {
    if (trace_) trace_->flush();
  }

 private:
  void mount(const DriveConfig& d);
  void keep_library(const DriveConfig& d);
  void bind(pc::HostPort& port, const std::string& to, const char* name);
  void plug_card(const CardConfig& c, Config& config);
  void serve_gdb(GdbConfig& g);
  void fail(const std::string& what);

  std::string error_;
  std::string notes_;
  pc::Pc pc_;
  std::unique_ptr<card::Card> card_;
  std::unique_ptr<card::trace::WireTrace> trace_;
  std::unique_ptr<card::trace::Tap> tap_;
  pc::PortMapping card_ports_;
  std::unique_ptr<card::gdb::Server> gdb_;  // goes first: it holds the card
};

// The PC's programs, runnable by name: ZEMBRIN, ARM, KOVAP, LUMEP, NIREP and DHRYSTONE.
void register_programs(pc::Pc& pc);

}  // namespace vantrel
