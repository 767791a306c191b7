// What a system is built from: the clock, the console, the card, the drives, AUX and PRN, the
// wire trace. A front end fills it from its options; tests, benchmarks and fuzzers fill only
// what they need, and a field left alone means what a bare machine has. A new choice (the
// card's CPU back end, a debugger's port) is one field here, read in system.cpp where the part
// it concerns is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/console.h"

namespace vantrel {

struct CardConfig {
  uint16_t base = 0x300;                  // 300h to 3C0h in steps of 8
  size_t memory_bytes = size_t{4} << 20;  // as the card is shipped
  bool shortcuts = true;                  // the card's speed shortcuts; off: the general path only
};

// A coprocessor program for a drive's \ARM\LIBRARY\: its DOS name and its bytes.
struct LibraryFile {
  std::string name;
  std::span<const uint8_t> data;
};

// A drive letter (0 = A) on a host folder. With a `library`, the folder is made on first use
// and its \ARM\LIBRARY\ is brought up to date with those programs at every start, never over
// a file the user put or changed there (see system/library.h).
struct DriveConfig {
  int drive = 2;
  std::string folder;
  std::vector<LibraryFile> library;
};

// gdb's remote protocol for the card's ARM, on 127.0.0.1.
struct GdbConfig {
  uint16_t port = 0;  // 0: one the system picks
  bool wait = false;  // a program start holds the card until gdb is connected
  std::function<void(const std::string& line)> log;  // what the server reports; empty: nothing
};

struct Config {
  std::unique_ptr<pc::Clock> clock;      // null: a virtual clock from 2026-01-01 12:00
  std::unique_ptr<pc::Console> console;  // null: a console that shows nothing
  std::optional<CardConfig> card;        // none: the PC has no card
  std::vector<DriveConfig> drives;
  std::string aux;  // the host file or device AUX is bound to; empty: unconnected
  std::string prn;  // the same for PRN
  // Receives the card's wire traffic decoded, line by line; empty: no trace.
  std::function<void(const std::string& line)> trace;
  std::optional<GdbConfig> gdb;  // none: no debugger; it needs the card
  bool colour_only = false;      // the display adapter refuses mode 7
  bool programs = true;          // ZEMBRIN, ARM, the demos and DHRYSTONE runnable by name
};

}  // namespace vantrel
