// OSARGS: a file's sequential pointer and extent, and flushing.
#include "resident/filing/catalogue.h"
#include "resident/filing/filing_calls.h"
#include "resident/filing/open_files.h"
#include "resident/tube/parameters.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// Serves the coprocessor's requests to read or set an open file's position, read its length, or
// flush. r2_args decodes a block of handle, four-byte value and function code. args_call carries
// the function out, changing code and value through its references, and both go back in a
// five-byte reply.
constexpr int kUnknownArg = -451;
constexpr int kOutsideFile = -153;
constexpr uint8_t kFilingSystemNumber = 8;

int args_call(Zembrin& z, uint8_t& a, uint8_t handle, uint32_t& arg) {
  uint32_t value = 0;
  int rc = 0;
  switch (a) {
    case 0:
      if (handle == 0) {
        a = kFilingSystemNumber;
        return 0;
      }
      rc = adfs_lseek(z, handle, 0, 1, value);
      break;
    case 1:
      if (handle == 0) return kUnknownArg;
      rc = adfs_lseek(z, handle, arg, 0, value);
      break;
    case 2:
      rc = adfs_len(z, handle, value);
      break;
    case 0xFF:
      // The flush takes no handle, so a non-zero one only adds a trace message.
      if (handle != 0) r2_monitor(z, "r2_args:\tunable to flush single file");
      return adfs_flush(z);
    default:
      return kUnknownArg;
  }
  // kOutsideFile still hands back the value along with the error; any other failure leaves the
  // caller's parameter as it came.
  if (rc == 0 || rc == kOutsideFile) arg = value;
  return rc;
}

}  // namespace

int r2_args(Zembrin& z, const uint8_t* parms) {
  const uint8_t handle = parms[0];
  uint8_t a = parms[5];
  uint32_t arg = 0;
  get_qbyte(parms, 1, -1, &arg);
  r2_monitor(z, "r2_args:\tentered (function, handle, parameter) = (%u, %u, 0x%lx)\n", a, handle,
             static_cast<unsigned long>(arg));
  const int rc = args_call(z, a, handle, arg);
  if (rc == 0)
    r2_monitor(z, "r2_args:\treturned (A, parameter) = (%u, 0x%lx)\n", a,
               static_cast<unsigned long>(arg));
  uint8_t reply[5] = {a};
  qbyte(reply, 1, -1, arg);
  // The reply goes out on failure too, before the error is returned.
  if (const int sent = wr_parms_reg2(z, reply, 5); sent != 0) return sent;
  if (rc != 0) r2_monitor(z, "r2_args:\tFailed, error = %u\n", static_cast<unsigned>(rc));
  return rc;
}

}  // namespace resident
