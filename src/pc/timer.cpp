// The BIOS side of the timer: INT 08h counts ticks since midnight in the BIOS data area.
#include "pc/machine.h"

namespace pc {

namespace {
constexpr uint16_t kTickCount = 0x006C;
constexpr uint16_t kMidnightFlag = 0x0070;
constexpr uint32_t kTicksPerDay = 0x1800B0;
}  // namespace

void Machine::install_timer() {
  const std::tm t = clock_->start_local();
  const uint64_t secs = uint64_t(t.tm_hour) * 3600 + uint64_t(t.tm_min) * 60 + uint64_t(t.tm_sec);
  mem_.write32(kBiosDataSeg, kTickCount, static_cast<uint32_t>(secs * kPitHz / 65536));
  const FarPtr bios08 = add_rom_handler([this](Regs&) {
    uint32_t ticks = mem_.read32(kBiosDataSeg, kTickCount) + 1;
    if (ticks >= kTicksPerDay) {
      ticks = 0;
      mem_.write8(kBiosDataSeg, kMidnightFlag, 1);
    }
    mem_.write32(kBiosDataSeg, kTickCount, ticks);
    Regs user;
    call_far(vector(0x1C), user);  // the user tick hook, as the BIOS calls it
  });
  set_vector(8, bios08);
}

}  // namespace pc
