/*
 * Resets the monitoring fields in z.core; clear_monitoring_flags leaves the output handle alone,
 * while init_monitoring also sets it to 1.
 */
#include "resident/core/monitoring.h"

#include "resident/zembrin.h"

namespace resident {

void clear_monitoring_flags(Zembrin& z) {
  Core& c = z.core;
  c.dbug = c.r2_monitor_debug_flag = c.r2cli_debug_flag = c.adfs_debug_flag = 0;
  c.malloc_debug_flag = c.tuber_debug = c.tubew_debug = c.armint_debug_flag = 0;
}

void init_monitoring(Zembrin& z) {
  clear_monitoring_flags(z);
  z.core.stddebug = 1;
}

}  // namespace resident
