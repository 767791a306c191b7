#include "arm/arm.h"

#include <cctype>
#include <string>
#include <vector>

#include "client/client.h"

namespace arm {

namespace {

constexpr const char* vrsn_id = "Version 0.4k 14th August 1987";
constexpr uint16_t kCmdsBytes = 256;

constexpr const char* kUsage[] = {
    "Usage:\n",
    "ARM {-[rexh]} {cmds}\n",
    "    No args      - enter arm world.\n",
    "    cmds         - enter arm world placing 'cmds' in the keyboard buffer.\n",
    "    -i           - initialise interface software.\n",
    "    -r           - reset arm.\n",
    "    -e           - exit immediatly command line has been read.\n",
    "    -x           - exit to DOS when arm application finishes.\n",
    "    -h           - print this information.\n",
    "    -help        - synonym for -h.\n",
    "*   All options may be entered in upper or lower case.  All options\n"
    "    must come before any 'cmds'\n",
    "*   The ! character is used to enter control characters,  eg !M can\n"
    "    be used to enter multiple line commands.  (!! passes a !)\n",
    "*   When in the ARM world pressing <ctrl esc> will cause an exit to dos.\n",
};

void usage(pc::Process& p) {
  p.printf("ARM-PC Interface Software: %s\n\n", vrsn_id);
  for (const char* line : kUsage) p.printf("%s", line);
}

struct Flags {
  bool init = false, reset = false, exit_read = false, exit_app = false;
};

// The client call with AX and DS:DX; the registers that come back.
pc::Regs call(pc::Process& p, uint16_t function, uint16_t cmds) {
  pc::Regs r = p.regs();
  r.ax = function;
  r.dx = cmds;
  p.int86(client::kArmInt, r);
  return r;
}

// The exit status: 0 when every call succeeded; for -X the status the coprocessor reported for
// the line (0 when it succeeded, its program's return code, or 1 for an error); 1 for a call
// that failed or was refused.
constexpr int kFailed = 1;

int status_of(const pc::Regs& r, bool line_status = false) {
  if (r.ax != 0) return kFailed;
  return line_status ? r.bx & 0xFF : 0;
}

}  // namespace

int arm_main(pc::Process& p) {
  if (client::chkrrsig(p.machine()) == 0) {
    p.eprintf("The ram resident part of the software has not been loaded.\n");
    p.eprintf("Type ZEMBRIN to load it.\n");
    return kFailed;
  }
  const std::vector<std::string> args = p.args();
  Flags flags;
  size_t i = 0;
  for (; i < args.size() && args[i].starts_with("-"); ++i) {
    std::string opt = args[i];
    for (char& c : opt) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (opt == "-HELP" || opt == "-H") {
      usage(p);
      return 0;
    }
    if (opt == "-I") {
      flags.init = true;
    } else if (opt == "-R") {
      flags.reset = true;
    } else if (opt == "-E") {
      flags.exit_read = true;
    } else if (opt == "-X") {
      flags.exit_app = true;
    } else {
      p.eprintf("Unknown option.\n\n");
      usage(p);
      return kFailed;
    }
  }
  // The joined arguments, each followed by a space, the last space turned into a line feed.
  std::string cmds;
  for (; i < args.size(); ++i) cmds += args[i] + " ";
  if (!cmds.empty()) cmds.back() = '\n';
  cmds.resize(std::min<size_t>(cmds.size(), kCmdsBytes - 1));
  const uint16_t text = p.alloc(kCmdsBytes);
  p.mem().write_string(p.ds(), text, cmds);

  if (flags.init && call(p, client::ZEMBRIN, text).ax != 0) return kFailed;
  if (flags.reset && call(p, client::ARMRESET, text).ax != 0) return kFailed;
  if (flags.exit_app) return status_of(call(p, client::ARMRUN, text), true);
  if (cmds.empty()) return flags.exit_read ? 0 : status_of(call(p, client::ARMWORLD, text));
  return status_of(call(p, flags.exit_read ? client::ARMKEYS : client::ARMTYPE, text));
}

pc::ProgramSpec arm_program() {
  return {"ARM", 0x4000, 0x1000, arm_main};
}

}  // namespace arm
