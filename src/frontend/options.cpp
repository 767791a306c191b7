#include "frontend/options.h"

#include <CLI/CLI.hpp>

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
  app.add_flag("--virtual-clock", out.virtual_clock,
               "Run on a virtual clock (starts 2026-01-01 12:00, moves with the work done) so that "
               "runs repeat exactly");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    exit_status = app.exit(e);
    return false;
  }
  return true;
}

}  // namespace frontend
