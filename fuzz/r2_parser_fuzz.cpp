// Arbitrary coprocessor byte streams through the serve loop's request step: register 2 gets
// the input, register 3 its tail (the data of saves and block writes). Every request must end
// answered, pending or failed, and the heap must stay whole.
#include <algorithm>
#include <vector>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/core/connect.h"
#include "resident/heap.h"
#include "resident/tube/registers.h"

namespace fuzz {

void fuzz_r2_parser(const uint8_t* data, size_t size) {
  if (size == 0) return;
  static ResidentHost host(ScratchDrive::Seed::Files);
  host.input([&] {
    resident::Zembrin& z = host.z();
    const size_t tail = std::min<size_t>(data[0], size - 1);
    host.peer().send(2, std::vector<uint8_t>(data + 1, data + size - tail));
    host.peer().send(3, std::vector<uint8_t>(data + size - tail, data + size));
    // Each step takes at least one byte, so the input bounds the steps.
    for (size_t step = 0; step <= size; ++step) {
      int result = 0;
      if (!host.run([&] { resident::serve_request(z, resident::kServeNoWait, &result); })) break;
      // A failed link serves nothing more; a read waits for a key that never comes.
      if (z.core.tubestate == resident::kTubeFailed ||
          z.core.tubestate == resident::kTubeReadPending)
        break;
      if (host.peer().pending(2) == 0 && !resident::reg_has_data(z, z.tube.reg2_status)) break;
    }
    if (resident::heap_check(z) != 0) broken("a request left the heap corrupted");
  });
}

}  // namespace fuzz
