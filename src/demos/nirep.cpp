// NIREP: the coprocessor's world at its simplest. It re-initialises the interface, types
// "stdioon" into the coprocessor, then polls: characters the coprocessor writes are shown,
// requests are served one at a time, and a key is read whenever the coprocessor waits for one.
#include "client/client.h"
#include "demos/client_call.h"
#include "demos/demos.h"

namespace demos {

namespace {

constexpr const char* kStartKeys = "stdioon\n";
constexpr uint8_t kCtrlC = 0x03;

// ARMSERVE and ARMPOLL results that the loop acts on.
constexpr uint16_t kWaitsForKey = 0x44;
constexpr uint16_t kRequestPending = 0x42;
constexpr uint16_t kCharWaiting = 0x46;

constexpr const char* kHelp[] = {
    "nirep:  Requires no arguments.\n\n",
    "This program is a simple demonstration program of how to use ARMPOLL, \n",
    "ARMSERVE, ARMRDCH and ARMWRCH.  It simulates (in a very simple way) being\n",
    "connected.  The most obious deficiency of this demonstration is the lack\n",
    "of the VDU drivers.\n",
};

// Only text reaches the screen: no VDU driver stands behind it to take control codes.
bool shown(uint8_t c) {
  return (c >= 0x20 && c <= 0x7E) || (c >= 0x09 && c <= 0x0D);
}

uint16_t rdch(pc::Process& p, uint8_t c) {
  pc::Regs r = p.regs();
  r.bx = c;
  return armint(p, client::ARMRDCH, r).ax;
}

// DOS direct console input: no echo, no wait for Return; asked again until a key comes.
uint8_t read_key(pc::Process& p) {
  for (;;) {
    pc::Regs r = p.regs();
    r.ax = 0x0600;
    r.dx = 0x00FF;
    p.int86(0x21, r);
    if (!r.zf()) return r.al();
  }
}

int nirep_main(pc::Process& p) {
  if (!p.args().empty()) {
    p.printf("%s%s%s%s%s", kHelp[0], kHelp[1], kHelp[2], kHelp[3], kHelp[4]);
    return 1;
  }
  if (client::chkrrsig(p.machine()) == 0) {
    p.printf("nirep:  ARM interface sortware is not loaded.  Use zembrin.\n");
    return 1;
  }
  uint16_t ax = armint(p, client::ZEMBRIN).ax;
  if (ax != 0) {
    p.printf("nirep:  ZEMBRIN failed:  error number = 0x%x\n", ax);
    return 1;
  }
  for (const char* k = kStartKeys; *k != '\0'; ++k) {
    if ((ax = rdch(p, static_cast<uint8_t>(*k))) != 0) {
      p.printf("\nnirep:  ARMRDCH failed.  Error = %x\n", ax);
      return 1;
    }
  }
  if ((ax = armint(p, client::ARMSERVE).ax) != 0) {
    p.printf("\nnirep:  ARMSERVE failed.  Error = %x\n", ax);
    return 1;
  }
  for (;;) {
    const uint16_t poll = armint(p, client::ARMPOLL).ax;
    if (poll == 0) continue;
    if (poll == kCharWaiting) {
      const pc::Regs r = armint(p, client::ARMWRCH);
      if (r.ax != 0) {
        p.printf("\nnirep:  ARMWRCH failed.  Error = %x\n", r.ax);
        return 1;
      }
      const auto c = static_cast<uint8_t>(r.bx);
      if (shown(c)) p.printf("%c", c);
    } else if (poll == kRequestPending) {
      if (armint(p, client::ARMSERVE).ax != kWaitsForKey) continue;
      const uint8_t key = read_key(p);
      if (key == kCtrlC) return 1;
      if ((ax = rdch(p, key)) != 0) {
        p.printf("\nnirep:  ARMRDCH failed. Error = %x\n", ax);
        return 1;
      }
    } else {
      p.printf("\nnirep:  Unknown return from ARMPOLL = %x\n", poll);
      return 1;
    }
  }
}

}  // namespace

pc::ProgramSpec nirep_program() {
  return {"NIREP", 0x2000, 0x1000, nirep_main};
}

}  // namespace demos
