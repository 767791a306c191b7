// Arbitrary coprocessor output through the VDU driver: every byte stream, whatever sequences
// it opens and leaves unfinished, must draw within the screen. The printer's bytes go to the
// driver's sink (as *FX 5,0 sends them): what VDU 1, 2 and 3 do with the printer queue is the
// driver's, and a DOS write to the printer for every byte shown only costs time here (the cli
// and r2_parser targets drive the printer itself).
#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/display/devices_state.h"
#include "resident/display/screens.h"
#include "resident/display/vdu.h"

namespace fuzz {

void fuzz_vdu(const uint8_t* data, size_t size) {
  static ResidentHost host(ScratchDrive::Seed::Empty);
  host.input([&] {
    resident::Zembrin& z = host.z();
    z.devices.lpt_destn = resident::kLptSink;
    host.run([&] {
      resident::swap_in_arm_screen(z);
      for (size_t i = 0; i < size; ++i) resident::scr_putc(z, data[i]);
      resident::swap_out_arm_screen(z);
    });
  });
}

}  // namespace fuzz
