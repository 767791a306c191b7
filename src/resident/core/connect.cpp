#include "resident/core/connect.h"

#include <algorithm>

#include "resident/core/armint.h"
#include "resident/core/keys.h"
#include "resident/display/devices.h"
#include "resident/display/messages.h"
#include "resident/display/screens.h"
#include "resident/display/timer_hook.h"
#include "resident/display/vdu.h"
#include "resident/filing/open_files.h"
#include "resident/filing/timeset/timeset.h"
#include "resident/frame.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/r2_parser.h"
#include "resident/tube/errors.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint16_t kStderr = 2;
// Register-1 bytes shown per step before register 2 gets its turn.
constexpr int kOutputPerStep = 82;
constexpr size_t kKeyText = 256;
// The status of a line under function 7 when the link failed before it ended.
constexpr uint16_t kLineLinkFailed = 1;

bool protocol_alive(const Zembrin& z) {
  return z.core.tubestate == kTubeIdle || z.core.tubestate == kTubeReadPending;
}

void read_pc_clock(Zembrin& z) {
  uint8_t stamp[5];
  rd_pc_clock(z, stamp);
  wr_clock(z, stamp);
}

void refuse(Zembrin& z, Frame& f, int function, const char* line1, const char* line2) {
  z.pc.printf(kStderr, line1, kLabel);
  z.pc.printf(kStderr, line2, kLabel);
  int result = 0;
  connect_refusal(function, &result);
  f.set(kFrameAx, static_cast<uint16_t>(result));
}

void connect(Zembrin& z, Frame& f, int function) {
  if (function != client::ARMKEYS && z.core.using_stdio) {
    refuse(z, f, function, "%s: Inappropriate to connect when using standard I/O.\n",
           "%s: Use 'ARM -E STDIOOFF!M' to cancel standard I/O.\n");
    return;
  }
  if (claim_ints(z) != 0) {
    refuse(z, f, function, "%s: FATAL ERROR:  Attempt to connect after an illegal disconnect.\n",
           "%s: Use 'ARM -I -E' to reinitialise the interface software.\n");
    return;
  }
  if (!protocol_alive(z)) {
    refuse(z, f, function, "%s: FATAL ERROR:  Tube protocol failure.\n",
           "%s: Use 'ARM -R' to reinitialise the Vantrel.\n");
    free_ints(z);
    return;
  }
  read_pc_clock(z);
  swap_in_arm_screen(z);
  adfs_restore_all_open(z);
  z.core.exittodos = 0;
  connect_loop(z, function, f.get(kFrameDs), f.get(kFrameDx));
  adfs_save_all_open(z);
  swap_out_arm_screen(z);
  free_ints(z);
  f.set(kFrameAx, kArmOk);
  if (function == client::ARMRUN) f.set(kFrameBx, z.core.exit_status);
}

bool kb_empty(const Zembrin& z) {
  return z.devices.kb_que.q_data == 0;
}

// Whether the exec file has lines still to give: the line that just ended came from it, or
// started it, and is not the last.
bool exec_has_more(Zembrin& z) {
  const uint16_t h = z.oscalls.exec_handle;
  int at_end = 0;
  return h != 0 && adfs_eof(z, h, at_end) == 0 && !at_end;
}

// Up to a step's worth of the characters waiting on register 1, to the screen; how many.
int show_output(Zembrin& z) {
  return scr_put_all(z, kOutputPerStep, [&z] { return reg1_has_data(z) ? reg1_take(z) : -1; });
}

}  // namespace

void armint_world(Zembrin& z, Frame& f) {
  connect(z, f, client::ARMWORLD);
}
void armint_type(Zembrin& z, Frame& f) {
  connect(z, f, client::ARMTYPE);
}
void armint_keys(Zembrin& z, Frame& f) {
  connect(z, f, client::ARMKEYS);
}
void armint_run(Zembrin& z, Frame& f) {
  connect(z, f, client::ARMRUN);
}

void armint_serve(Zembrin& z, Frame& f) {
  if (claim_ints(z) != 0) {
    f.set(kFrameAx, kArmRequestFailed);
    return;
  }
  read_pc_clock(z);
  z.core.exittodos = 0;
  adfs_restore_all_open(z);
  int result = 0;
  serve_request(z, kServeNoWait, &result);
  f.set(kFrameAx, static_cast<uint16_t>(result));
  adfs_save_all_open(z);
  free_ints(z);
}

void connect_loop(Zembrin& z, int function, uint16_t seg, uint16_t off) {
  Core& c = z.core;
  char keys[kKeyText] = {};
  if (function != client::ARMWORLD) copy_far_string(z, keys, sizeof keys, seg, off);
  switch (function) {
    case client::ARMTYPE:
      set_control_escape_enable(z, 1);
      put_keys(z, keys);
      [[fallthrough]];
    case client::ARMWORLD:
      set_control_escape_enable(z, 1);
      while (protocol_alive(z) && c.exittodos == 0 && c.using_stdio == 0) connected_step(z);
      break;
    case client::ARMRUN: {
      uint16_t held = 0;
      set_control_escape_enable(z, 0);
      put_keys(z, keys);
      c.exitonexit = 0;
      c.exit_status = 0;
      do {
        c.exittodos = 0;
        connected_step(z);
        if (c.exitonexit == 0) continue;
        // An exit that comes while the typed keys still wait ends an earlier line: the one
        // typed here has not been read in full yet. One that comes while an exec file has
        // lines left ends one of the lines the typed one set going; the worst of them counts.
        if (!kb_empty(z)) {
          c.exitonexit = 0;
        } else if (exec_has_more(z)) {
          c.exitonexit = 0;
          held = std::max(held, c.exit_status);
        }
      } while (protocol_alive(z) && c.exitonexit == 0 && c.using_stdio == 0);
      c.exit_status = std::max(held, c.exit_status);
      // The card put everything the program printed on register 1 before its exit request,
      // and register 1 holds less than a step's worth: show it before leaving.
      if (c.exitonexit != 0)
        show_output(z);
      else if (!protocol_alive(z))
        c.exit_status = kLineLinkFailed;
      c.exitonexit = 0;
      break;
    }
    case client::ARMKEYS:
      set_control_escape_enable(z, 0);
      put_keys(z, keys);
      do {
        c.exittodos = 0;
        connected_step(z);
      } while (protocol_alive(z) && !kb_empty(z));
      break;
    default:
      break;
  }
}

void connected_step(Zembrin& z) {
  io_check(z);
  if (show_output(z) < kOutputPerStep) {
    int result = 0;
    serve_request(z, kServeMayWait, &result);
  }
}

void serve_request(Zembrin& z, int mode, int* result) {
  Core& c = z.core;
  int code = RDCHNO;
  if (c.tubestate == kTubeIdle) {
    if (!reg2_has_data(z)) {
      *result = kArmNothingPending;
      return;
    }
    code = reg2_take(z);
    c.tubestate = kTubeServing;
  } else if (c.tubestate != kTubeReadPending) {
    output_error_string(z, "Tube protocols left part way through.\n");
    c.tubestate = report_error(z, kErrProtocol) != 0 ? kTubeFailed : kTubeIdle;
    *result = kArmRequestFailed;
    return;
  }
  const int outcome =
      mode == kServeNoWait && code == RDCHNO && kb_empty(z) ? kErrPending : r2_parser(z, code);
  if (outcome == kErrPending) {
    c.tubestate = kTubeReadPending;
    *result = kArmWaitsForKey;
  } else if (outcome == 0) {
    c.tubestate = kTubeIdle;
    *result = kArmOk;
  } else {
    c.tubestate = report_error(z, outcome) != 0 ? kTubeFailed : kTubeIdle;
    *result = kArmRequestFailed;
  }
}

int claim_ints(Zembrin& z) {
  if (z.core.ints_grabbed) return -1;
  grab_ints(z);
  z.core.ints_grabbed = 1;
  return 0;
}

int free_ints(Zembrin& z) {
  if (!z.core.ints_grabbed) return -1;
  rlse_ints(z);
  z.core.ints_grabbed = 0;
  return 0;
}

void connect_refusal(int function, int* result) {
  switch (function) {
    case client::ARMWORLD:
      *result = kArmRefusedWorld;
      break;
    case client::ARMTYPE:
      *result = kArmRefusedType;
      break;
    case client::ARMKEYS:
      *result = kArmRefusedKeys;
      break;
    case client::ARMRUN:
      *result = kArmRefusedRun;
      break;
    default:
      break;
  }
}

}  // namespace resident
