// OSFIND: open, create and close files by handle.
#include "resident/filing/filing_calls.h"
#include "resident/filing/open_files.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {
// Opens, creates or closes a file for the coprocessor, according to the mode byte. Mode 0 reads a
// handle and closes it; other modes read a name, cut it at the first unusable character and answer
// with a handle.
constexpr int kUnknownOsfind = -454;
}

// Shortens the name in place at the first space, control character or byte from 0x7F up, so "PROG
// 1" becomes "PROG". An empty name stays empty.
void cut_filing_name(char* name) {
  for (char* p = name; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c <= ' ' || c >= 0x7F) {
      *p = '\0';
      return;
    }
  }
}

int r2_find(Zembrin& z, uint8_t a) {
  r2_monitor(z, "r2_find:\t(mode) = (%d)\n", a);
  if (a == 0) {
    const int handle = rd_reg2(z);
    if (handle < 0) return handle;
    r2_monitor(z, "r2_find:\t(handle) = (%d)\n", handle);
    const int rc = adfs_close(z, static_cast<uint16_t>(handle));
    return rc != 0 ? rc : wr_reg2(z, 0);
  }
  // The name is taken in before the mode is checked, so an illegal mode does not leave it unread
  // in the register.
  char name[128];
  if (const int rc = rdstr_reg2(z, name, sizeof name); rc != 0) return rc;
  cut_filing_name(name);
  r2_monitor(z, "r2_find:\t(name) = (%s)\n", name);
  uint16_t handle = 0;
  int rc = 0;
  switch (a) {
    case 0x40:
      rc = adfs_open(z, name, kModeRead, handle);
      break;
    case 0x80:
      rc =
          adfs_mk_trunc(z, name, kModeUpdate, z.filing.default_load, z.filing.default_exec, handle);
      break;
    case 0xC0:
      rc = adfs_open(z, name, kModeUpdate, handle);
      break;
    default:
      rc = kUnknownOsfind;
      r2_monitor(z, "r2_find:\tIllegal open mode (%d)\n", a);
  }
  if (rc != 0) {
    // Zero tells the coprocessor that nothing was opened.
    handle = 0;
    r2_monitor(z, "r2_find:\tCannot open %s (%d)\n", name, rc);
  } else {
    r2_monitor(z, "r2_find:\tFile %s opened with handle %d\n", name, handle);
  }
  if (const int sent = wr_reg2(z, handle); sent != 0) return sent;
  return rc;
}

}  // namespace resident
