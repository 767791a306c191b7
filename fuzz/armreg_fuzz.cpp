// Arbitrary contents of ARMREG.DAT, the file that names the card's port base, through the
// presence test that reads it: a card is found only where one answers (the scripted card at
// 300h), and the eight ports are always one valid base's, the default when the file names
// none.
#include <string_view>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/core/card.h"
#include "resident/tube/tube_state.h"

namespace fuzz {

void fuzz_armreg(const uint8_t* data, size_t size) {
  static ResidentHost host(ScratchDrive::Seed::Empty);
  host.input([&] {
    host.drive().put("ARMREG.DAT", std::string_view(reinterpret_cast<const char*>(data), size));
    resident::Zembrin& z = host.z();
    host.run([&] {
      const int found = resident::check_presence(z);
      const resident::Tube& t = z.tube;
      const uint16_t base = t.reg1_status;
      if (base < 0x300 || base > 0x3C0 || base % 8 != 0) broken("ports set from a bad base");
      const uint16_t ports[] = {t.reg1_status, t.reg1_data, t.reg2_status, t.reg2_data,
                                t.reg3_status, t.reg3_data, t.reg4_status, t.reg4_data};
      for (uint16_t i = 0; i < 8; ++i)
        if (ports[i] != base + i) broken("the eight ports are not one base's");
      if (found != 0 && found != 1) broken("the presence test answered neither yes nor no");
      if (found == 1 && base != resident::kDefaultPortBase)
        broken("a card found where none answers");
    });
  });
}

}  // namespace fuzz
