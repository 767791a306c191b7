/*
 * Brings each subsystem to its starting state in a fixed order and stops at the first failure,
 * returning its code. The heap is emptied first, then the filing system, the card, the queues and
 * streams, the display, the serial port and the clock follow. A failure part way leaves the
 * earlier steps done and undoes none of them.
 */
#include "resident/core/init.h"

#include "resident/core/card.h"
#include "resident/core/monitoring.h"
#include "resident/display/devices.h"
#include "resident/display/messages.h"
#include "resident/display/queue.h"
#include "resident/display/screens.h"
#include "resident/display/timer_hook.h"
#include "resident/filing/catalogue.h"
#include "resident/filing/timeset/timeset.h"
#include "resident/heap.h"
#include "resident/layout.h"
#include "resident/oscalls/keyboard.h"
#include "resident/oscalls/r2_parser.h"
#include "resident/zembrin.h"

namespace resident {

int init_all(Zembrin& z) {
  init_monitoring(z);
  // Everything allocated before is gone: each user allocates afresh below.
  m_malloc_init(z, layout::kHeap, layout::kHeapSize, 0);
  // The filing system must be up before the card test, because check_presence opens ARMREG.DAT
  // through it.
  if (const int r = adfs_init(z); r != 0) return r;
  if (check_presence(z) == 0) return kNoCard;
  set_def_keys(z);

  clear_monitoring_flags(z);
  z.core.exitonexit = z.core.exittodos = 0;
  // serve_request reads a new request code only from idle; a kTubeFailed left here would make
  // later connections refuse.
  z.core.tubestate = kTubeIdle;

  init_queues(z);

  z.oscalls.input_stream = 0;
  z.output.output_stream = 0;
  op_change(z);
  z.oscalls.ip_kbrd = 1;
  z.oscalls.ip_rs232 = 0;

  z.output.spool_handle = 0;
  z.oscalls.exec_handle = 0;
  z.devices.lpt_toggle = 0;
  z.output.op_lpt = 1;
  z.devices.lpt_destn = kLptParallel;
  z.devices.lpt_ignore = 0;
  z.oscalls.esc_key_value = 0x1B;
  z.oscalls.tab_key_value = 9;
  z.oscalls.esc_flag = 0;

  if (const int r = init_display(z); r != 0) return r;
  set_control_escape_enable(z, 1);

  z.devices.rs_rate = 7;
  z.devices.cr6850 = 0x14;
  init_rs232(z);

  z.devices.event_mask.fill(0);
  uint8_t stamp[5];
  rd_pc_clock(z, stamp);
  wr_clock(z, stamp);
  z.devices.timer.fill(0);
  ignore_fs_errors(z, 0);
  return 0;
}

}  // namespace resident
