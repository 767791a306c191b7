// The `vantrel` command line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace frontend {

// A drive letter (0 = A) on a host folder.
struct DriveOption {
  int drive;
  std::string folder;
};

struct Options {
  std::vector<std::string> commands;  // -c lines, run in order, then power off
  std::vector<std::string> autoexec;  // lines run at boot before the prompt
  bool plain = false;                 // plain console even on a terminal
  bool virtual_clock = false;         // repeatable time instead of the host's
  unsigned card_base = 0x300;         // the coprocessor card's port base; 0: no card
  unsigned card_memory_mib = 4;       // the card's memory
  std::string cpu;                    // "jit" or "interpreter"; empty: the card CPU's default
  std::string screen_dump;            // file that gets a snapshot at each mode set and power off
  std::string trace;                  // file that gets the card's wire traffic, decoded
  bool no_echo = false;               // plain console: no echo of BIOS-drawn text
  bool colour_only = false;           // the display adapter refuses mode 7
  bool card_shortcuts = true;         // the card's speed shortcuts (off: the general path only)
  std::vector<DriveOption> drives;    // --drive X=DIR; C: defaults to the user folder's
  std::string aux;                    // what AUX is bound to; empty: unconnected
  std::string prn;                    // what PRN is bound to; empty: the user folder's file
  int gdb_port = -1;                  // serve gdb's remote protocol on 127.0.0.1 here; -1: no
  bool gdb_wait = false;              // a program start holds the card until gdb is connected
};

// $VANTREL_HOME, else $XDG_DATA_HOME/vantrel, else ~/.local/share/vantrel.
std::filesystem::path user_folder();

// Parses argv; on --help or an error prints and returns false with `exit_status` set.
bool parse_options(int argc, char** argv, Options& out, int& exit_status);

}  // namespace frontend
