#include "frontend/options.h"

#include <CLI/CLI.hpp>

#include "card/card.h"
#include "pc/console/terminal_console.h"

namespace frontend {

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
  app.add_flag("--no-echo", out.no_echo,
               "Plain console: do not echo to standard output the text programs draw through "
               "the BIOS");
  app.add_flag("--colour-only", out.colour_only,
               "A colour-only display adapter: the BIOS refuses monochrome mode 7");
  app.footer(pc::TerminalConsole::kPrefixHelp);
  app.add_flag("--virtual-clock", out.virtual_clock,
               "Run on a virtual clock (starts 2026-01-01 12:00, moves with the work done) so that "
               "runs repeat exactly");
  std::string card = "300";
  app.add_option("--card", card,
                 "Plug the coprocessor card at this port base (hexadecimal, 300 to 3C0 in steps of "
                 "8), or none")
      ->check([](const std::string& v) -> std::string {
        if (v == "none") return "";
        size_t end = 0;
        unsigned long base = 0;
        try {
          base = std::stoul(v, &end, 16);
        } catch (const std::exception&) {
          end = 0;
        }
        if (end != v.size() || !card::Card::valid_base(unsigned(base)))
          return "the card's base is 300 to 3C0 (hexadecimal) in steps of 8, or none";
        return "";
      });
  try {
    app.parse(argc, argv);
    out.card_base = card == "none" ? 0 : unsigned(std::stoul(card, nullptr, 16));
  } catch (const CLI::ParseError& e) {
    exit_status = app.exit(e);
    return false;
  }
  return true;
}

}  // namespace frontend
