#include "resident/core/card.h"

#include <cstdio>
#include <cstdlib>

#include "resident/display/messages.h"
#include "resident/display/timer_hook.h"
#include "resident/filing/open_files.h"
#include "resident/layout.h"
#include "resident/oscalls/osbyte.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint16_t kStdout = 1;
constexpr uint16_t kStderr = 2;
constexpr uint16_t kArmregBytes = 16;
constexpr int kFirstOutputRounds = 4;
constexpr int kFirstOutputReads = 3000;
constexpr uint16_t kBiosTicks = 0x006C;
constexpr int kLongestBanner = 1024;

bool valid_base(uint32_t base) {
  return base >= 0x300 && base <= 0x3C0 && (base & 7) == 0;
}

// The reset pulses must last: the busy loop, then up to one timer tick of the PC's own
// clock, counted on the register-1 status port so that an idle machine still moves on.
void pulse_delay(Zembrin& z) {
  sleep(z, 1);
  pc::Memory& mem = z.pc.mem();
  const uint32_t start = mem.read32(pc::Machine::kBiosDataSeg, kBiosTicks);
  for (uint32_t n = 0; n < kPollLimit; ++n) {
    if (mem.read32(pc::Machine::kBiosDataSeg, kBiosTicks) != start) return;
    read_control(z);
  }
}

// Empties register 1 and then register 2 of whatever the coprocessor left in them.
void drain(Zembrin& z) {
  for (uint32_t n = 0; n < kPollLimit && reg1_has_data(z); ++n) reg1_take(z);
  for (uint32_t n = 0; n < kPollLimit && reg2_has_data(z); ++n) reg2_take(z);
}

// The base ARMREG.DAT gives: 0 with `base` set (left alone without the file), -1 after its
// message when the file is empty or holds no hexadecimal number.
int armreg_base(Zembrin& z, uint32_t& base) {
  uint16_t handle = 0;
  if (adfs_open(z, "ARMREG.DAT", kModeRead, handle) != 0) return 0;
  uint16_t got = 0;
  // A file shorter than the bytes asked for is a short read, and fine.
  adfs_read(z, handle, layout::kIoBuffer, kArmregBytes, got);
  adfs_close(z, handle);
  if (got == 0 || got > kArmregBytes) {
    z.pc.printf(kStderr, "%s: Read of ARMREG.DAT failed.\n", kLabel);
    return -1;
  }
  char text[kArmregBytes + 1];
  z.pc.copy_out(layout::kIoBuffer, text, got);
  text[got] = '\0';
  // As "%x" reads it, but with a value too large for any port kept too large.
  char* end = nullptr;
  const unsigned long v = std::strtoul(text, &end, 16);
  if (end == text) {
    z.pc.printf(kStderr, "%s: Bad ARMREG.DAT file format.\n", kLabel);
    return -1;
  }
  base = v > 0xFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  return 0;
}

// A banner that never ends (an open bus reads FFh for ever) is no answer.
int read_banner(Zembrin& z, bool show) {
  for (int n = 0; n < kLongestBanner; ++n) {
    const int c = rd_reg1(z);
    if (c < 0) return kTubeTimeout;
    if (c == 0) return 0;
    if (show) z.pc.printf(kStdout, "%c", c);
  }
  return kTubeTimeout;
}

int banner_reset(Zembrin& z, int break_type, bool show) {
  if (reset_parasite(z, break_type) != 0) return kTubeTimeout;
  if (read_banner(z, show) != 0) return kTubeTimeout;
  return wr_reg2(z, 0);
}

}  // namespace

int set_base_address(Zembrin& z, uint32_t base) {
  if (!valid_base(base)) return -1;
  set_ports(z, static_cast<uint16_t>(base));
  return 0;
}

int check_presence(Zembrin& z) {
  uint32_t base = kDefaultPortBase;
  if (armreg_base(z, base) != 0) return 0;
  if (set_base_address(z, base) != 0) return 0;
  write_control(z, kCtlClearAll);
  write_control(z, kCtlSetTP);
  for (uint8_t n = 0; n < 32; ++n) {
    write_control(z, static_cast<uint8_t>(0x80 + n));
    const bool echoed = (read_control(z) & 0x1F) == n;
    write_control(z, n);
    if (!echoed) return 0;
  }
  return 1;
}

int reset_parasite(Zembrin& z, int break_type) {
  int x = 0, y = 0, carry = 0;
  osbyte(z, 253, break_type, 0, &x, &y, &carry);
  for (int e = 0; e <= 8; ++e) z.devices.event_mask[e] = 0;

  write_control(z, kCtlSetTP);
  pulse_delay(z);
  write_control(z, kCtlClearTP);
  write_control(z, kCtlClearAll);
  drain(z);
  write_control(z, kCtlSetP);
  pulse_delay(z);
  write_control(z, kCtlClearP);
  write_control(z, kCtlClearAll);
  write_control(z, kCtlSetIJ);
  drain(z);
  z.core.tubestate = kTubeIdle;

  for (int round = 0; round < kFirstOutputRounds; ++round)
    for (int n = 0; n < kFirstOutputReads; ++n)
      if (reg1_has_data(z)) return 0;
  return kTubeTimeout;
}

int silent_reset_parasite(Zembrin& z, int break_type) {
  return banner_reset(z, break_type, false);
}

int noisey_printf_reset_parasite(Zembrin& z, int break_type) {
  return banner_reset(z, break_type, true);
}

}  // namespace resident
