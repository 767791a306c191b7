// Arbitrary coprocessor byte streams through the serve loop's request step: register 2 gets
// the input, register 3 its tail (the data of saves and block writes). Every request must end
// answered, pending or failed, and the heap must stay whole until the coprocessor writes PC
// memory itself.
#include <algorithm>
#include <vector>

#include "fuzz/resident_host.h"
#include "fuzz/targets.h"
#include "resident/core/connect.h"
#include "resident/heap.h"
#include "resident/oscalls/r2_parser.h"
#include "resident/tube/registers.h"

namespace fuzz {

namespace {

// OSWORD 6 stores a byte anywhere in PC memory and OSWORD 128 runs any PC interrupt with the
// coprocessor's registers: a heap either leaves corrupted is the coprocessor's doing, as it
// would be on a real PC, and what the resident does with it is held by the heap target.
bool writes_pc_memory(const card::scripted::Peer& peer) {
  uint8_t next[2];
  return peer.ahead(2, next, 2) == 2 && next[0] == resident::WORDNO &&
         (next[1] == 6 || next[1] == 128);
}

void check_heap(resident::Zembrin& z) {
  if (resident::heap_check(z) != 0) broken("a request left the heap corrupted");
}

}  // namespace

void fuzz_r2_parser(const uint8_t* data, size_t size) {
  if (size == 0) return;
  static ResidentHost host(ScratchDrive::Seed::Files);
  host.input([&] {
    resident::Zembrin& z = host.z();
    const size_t tail = std::min<size_t>(data[0], size - 1);
    host.peer().send(2, std::vector<uint8_t>(data + 1, data + size - tail));
    host.peer().send(3, std::vector<uint8_t>(data + size - tail, data + size));
    bool poked = false;
    // Each step takes at least one byte, so the input bounds the steps.
    for (size_t step = 0; step <= size; ++step) {
      if (!poked && writes_pc_memory(host.peer())) {
        check_heap(z);
        poked = true;
      }
      int result = 0;
      if (!host.run([&] { resident::serve_request(z, resident::kServeNoWait, &result); })) break;
      // A failed link serves nothing more; a read waits for a key that never comes.
      if (z.core.tubestate == resident::kTubeFailed ||
          z.core.tubestate == resident::kTubeReadPending)
        break;
      if (host.peer().pending(2) == 0 && !resident::reg_has_data(z, z.tube.reg2_status)) break;
    }
    if (!poked) check_heap(z);
  });
}

}  // namespace fuzz
