// Client function 10, ARMEXEC: a command line run on a freshly reset coprocessor. The card's
// supervisor is fed the line as keys, then its OSBYTE, its OSCLI and its OSWORD are served
// here in that order, and the client's own text is what runs in place of the line read.
#include <cstring>

#include "resident/cli/cli.h"
#include "resident/core/armint.h"
#include "resident/core/card.h"
#include "resident/core/connect.h"
#include "resident/core/keys.h"
#include "resident/display/queue.h"
#include "resident/filing/open_files.h"
#include "resident/frame.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/r2_parser.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr size_t kExecText = 128;

// The text up to its first control or top-bit byte, and a carriage return.
void queue_command(Zembrin& z, const char* text) {
  Queue& kb = z.devices.kb_que;
  for (const char* p = text; *p >= 0x20 && kb.q_free > 1; ++p) fill_queue(z, kb, *p);
  fill_queue(z, kb, '\r');
}

// Serves the supervisor until it has read every queued key; coprocessor output meanwhile is
// dropped. A card that stops asking fails the call instead of holding the PC for ever.
bool drain_keys(Zembrin& z) {
  uint32_t idle = 0;
  while (z.devices.kb_que.q_count != 0) {
    if (reg1_has_data(z)) {
      reg1_take(z);
      idle = 0;
      continue;
    }
    int result = 0;
    serve_request(z, kServeMayWait, &result);
    if (z.core.tubestate == kTubeFailed) return false;
    idle = result == kArmNothingPending ? idle + 1 : 0;
    if (idle > kPollLimit) return false;
  }
  return true;
}

// The next request must be `code`, served by the parser without an error.
bool serve_expected(Zembrin& z, int code) {
  return rd_reg2(z) == code && r2_parser(z, code) == 0;
}

// Steps after the keys: 0, the command's own failure, or the link's.
uint16_t run_supervisor_requests(Zembrin& z, const char* text) {
  if (!drain_keys(z) || !serve_expected(z, BYTENO) || rd_reg2(z) != CLINO) return kArmExecFailed;
  char line[kExecText];
  if (rdstr_reg2(z, line, sizeof line) != 0) return kArmExecFailed;
  const int ran = run_or_exec_command(z, text, 1);
  if (ran == kTubeTimeout || !serve_expected(z, WORDNO)) return kArmExecFailed;
  return ran != 0 ? kArmCommandFailed : kArmOk;
}

}  // namespace

void armint_exec(Zembrin& z, Frame& f) {
  set_control_escape_enable(z, 0);
  if (silent_reset_parasite(z, kSoftReset) != 0 || claim_ints(z) != 0) {
    f.set(kFrameAx, kArmExecFailed);
    return;
  }
  adfs_restore_all_open(z);
  char text[kExecText];
  copy_far_string(z, text, sizeof text, f.get(kFrameDs), f.get(kFrameDx));
  queue_command(z, text);
  z.core.exittodos = 0;
  const uint16_t ax = run_supervisor_requests(z, text);
  if (ax == kArmExecFailed) z.core.tubestate = kTubeFailed;
  f.set(kFrameAx, ax);
  adfs_save_all_open(z);
  free_ints(z);
}

}  // namespace resident
