// Arbitrary coprocessor output through the VDU driver: every byte stream, whatever sequences
// it opens and leaves unfinished, must draw within the screen.
#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/display/screens.h"
#include "resident/display/vdu.h"

namespace fuzz {

void fuzz_vdu(const uint8_t* data, size_t size) {
  static ResidentHost host(ScratchDrive::Seed::Empty);
  host.input([&] {
    resident::Zembrin& z = host.z();
    host.run([&] {
      resident::swap_in_arm_screen(z);
      for (size_t i = 0; i < size; ++i) resident::scr_putc(z, data[i]);
      resident::swap_out_arm_screen(z);
    });
  });
}

}  // namespace fuzz
