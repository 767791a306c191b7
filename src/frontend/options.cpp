/*
 * Turns the command line into an Options value and finds the user folder. Each option is bound to
 * a field of the caller's Options or to a local string or list, and its check runs while CLI11
 * parses. Drives and the card base need converting, so they are gathered as text and translated
 * only after the whole parse has succeeded. A false return means the program should end with the
 * exit status that was set.
 */
#include "frontend/options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdlib>

#include "card/card.h"
#include "pc/console/terminal_console.h"

namespace frontend {

std::filesystem::path user_folder() {
  const char* home = std::getenv("VANTREL_HOME");
  // A variable that is set but empty counts as unset. This one names the folder itself, while the
  // other two only give a parent for it.
  if (home && *home) return home;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return std::filesystem::path(data) / "vantrel";
  const char* user = std::getenv("HOME");
  // With no usable HOME the path is relative to the current directory: ./.local/share/vantrel.
  return std::filesystem::path(user && *user ? user : ".") / ".local" / "share" / "vantrel";
}

bool parse_options(int argc, char** argv, Options& out, int& exit_status) {
  CLI::App app{"vantrel: an IBM PC with an ARM coprocessor card, emulated"};
  app.add_option("-c,--command", out.commands,
                 "Run this command line at the DOS prompt (repeatable, in order), then power off "
                 "with the last program's exit status");
  app.add_option("-a,--autoexec", out.autoexec,
                 "Run this command line at boot (repeatable, in order), then show the DOS prompt");
  app.add_flag("--plain", out.plain,
               "Plain console: DOS standard input and output on the host's, even on a terminal");
  app.add_option("--screen-dump", out.screen_dump,
                 "Write a text snapshot of the PC screen (25 rows, then a line ----) to this file "
                 "before each video mode set and at power off");
  app.add_option("--trace", out.trace,
                 "Write every exchange with the coprocessor card to this file, decoded into "
                 "requests, replies, transfers and errors, one line each with the machine's time");
  app.add_flag("--no-echo", out.no_echo,
               "Plain console: do not echo to standard output the text programs draw through "
               "the BIOS");
  app.add_flag("--colour-only", out.colour_only,
               "A colour-only display adapter: the BIOS refuses monochrome mode 7");
  app.footer(pc::TerminalConsole::kPrefixHelp);
  app.add_flag("--virtual-clock", out.virtual_clock,
               "Run on a virtual clock (starts 2026-01-01 12:00, moves with the work done) so that "
               "runs repeat exactly");
  // Kept as text because "none" is allowed too. The default goes through the same conversion after
  // the parse as a value the user gives.
  std::string card = "300";
  app.add_option("--card", card,
                 "Plug the coprocessor card at this port base (hexadecimal, 300 to 3C0 in steps of "
                 "8), or none")
      ->check([](const std::string& v) -> std::string {
        if (v == "none") return "";
        size_t end = 0;
        unsigned long base = 0;
        try {
          // stoul throws when there are no digits or the number is too large, and an exception of
          // that kind must not leave the check.
          base = std::stoul(v, &end, 16);
        } catch (const std::exception&) {
          end = 0;
        }
        // end is where the conversion stopped, so trailing characters are refused: "30g" stops at
        // 2 while its length is 3.
        if (end != v.size() || !card::Card::valid_base(unsigned(base)))
          return "the card's base is 300 to 3C0 (hexadecimal) in steps of 8, or none";
        return "";
      });
  // The leading ! makes the flag store false, so giving it turns card_shortcuts off.
  app.add_flag("!--no-card-shortcuts", out.card_shortcuts,
               "Run the card without its speed shortcuts: every port access runs the card's OS "
               "and takes the general path (slower; the wire traffic is the same)");
  // The upper bound also limits the shift to bytes in make_config: 64 MiB is 67108864.
  app.add_option("--card-memory", out.card_memory_mib,
                 "The coprocessor card's memory in MiB (1 to 64; 4 as the card is shipped)")
      ->check(CLI::Range(1u, 64u));
  app.add_option("--cpu", out.cpu,
                 "How the card's ARM runs code: jit (translated to host code, the default where "
                 "the host has it: x86-64) or interpreter")
      ->check(CLI::IsMember({"jit", "interpreter"}));
  std::vector<std::string> drives;
  app.add_option("--drive", drives,
                 "Map a drive letter to a host folder, as C=DIR (repeatable, letters A to Z). "
                 "Without C=, drive C: is the folder C in the user folder ($VANTREL_HOME, else "
                 "$XDG_DATA_HOME/vantrel, else ~/.local/share/vantrel), made on first run with "
                 "the coprocessor programs in C:\\ARM\\LIBRARY\\")
      ->check([](const std::string& v) -> std::string {
        // At least three characters are needed, so "C=" with no folder gives letter 0 and is
        // refused below. The cast is there because toupper is undefined for negative char values.
        const char letter = v.size() > 2 ? char(std::toupper((unsigned char)v[0])) : 0;
        if (letter < 'A' || letter > 'Z' || v[1] != '=') return "a drive is LETTER=FOLDER";
        // The folder must already exist; unlike the default C:, a folder given here is not made.
        if (!std::filesystem::is_directory(v.substr(2))) return "no such folder: " + v.substr(2);
        return "";
      });
  app.add_option("--aux", out.aux,
                 "Bind AUX (DOS handle 3) to a host device such as a serial line or a FIFO, read "
                 "and written, or to a file that receives what is sent; unconnected by default");
  app.add_option("--prn", out.prn,
                 "Bind PRN (DOS handle 4) to a host device or file; by default printing appends "
                 "to PRN.TXT in the user folder");
  app.add_option("--gdb", out.gdb_port,
                 "Serve gdb's remote protocol for the card's ARM on 127.0.0.1 at this TCP port "
                 "(0: one the system picks, shown at start), for gdb-multiarch's target remote")
      ->check(CLI::Range(0, 65535));
  app.add_flag("--gdb-wait", out.gdb_wait,
               "With --gdb: a program that starts on the card waits at its first instruction "
               "until gdb is connected")
      ->needs("--gdb");
  try {
    app.parse(argc, argv);
    // The check has already vouched for the shape, so "c=/tmp" becomes drive 2 with folder "/tmp".
    for (const std::string& d : drives)
      out.drives.push_back({std::toupper((unsigned char)d[0]) - 'A', d.substr(2)});
    // "none" becomes 0, which make_config takes as no card; "300" is read as hexadecimal and gives
    // 768.
    out.card_base = card == "none" ? 0 : unsigned(std::stoul(card, nullptr, 16));
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a request for help as a ParseError too. exit prints the help or the error
    // message and returns the matching status, 0 for help.
    exit_status = app.exit(e);
    return false;
  }
  return true;
}

}  // namespace frontend
