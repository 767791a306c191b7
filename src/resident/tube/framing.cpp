/*
 * Opens and releases data transfers with command bytes on register 4 and control flags written to
 * register 1's status port. A caller opens with an init function, moves its bytes on register 3,
 * then releases with the transfer's status. Once the header is out, the release must follow even
 * if the data failed.
 */
#include "resident/tube/framing.h"

#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

int wr_transfer_header(Zembrin& z, uint8_t type, uint32_t address) {
  uint8_t header[7] = {type, 0, 0, 0, 0, 0, 0};
  // Type 1 with address 8000h goes out as 01 00 00 00 80 00 00.
  qbyte(header, 2, -1, address);
  for (const uint8_t b : header)
    if (const int r = wr_reg4(z, b); r < 0) return r;
  return 0;
}

int init_reg3_transfer(Zembrin& z, uint32_t address) {
  z.pc.outp(z.tube.reg1_status, kCtlSetM);
  return wr_transfer_header(z, kTransferToCopro, address);
}

int init_reg3_receive(Zembrin& z, uint32_t address) {
  z.pc.outp(z.tube.reg1_status, kCtlClearMV);
  if (const int r = wr_transfer_header(z, kTransferFromCopro, address); r < 0) return r;
  // The two bytes register 3 holds from before the header are stale.
  z.pc.inp(z.tube.reg3_data);
  z.pc.inp(z.tube.reg3_data);
  z.pc.outp(z.tube.reg1_status, kCtlSetM);
  return 0;
}

int rc5_send(Zembrin& z, int status) {
  if (status == kTubeTimeout) return status;
  if (wr_reg4(z, kTransferRelease) < 0 || wr_reg4(z, 0) < 0) return kTubeTimeout;
  return status;
}

int term_reg3_transfer(Zembrin& z, int status) {
  return rc5_send(z, status);
}

int release_transfer(Zembrin& z, int status) {
  if (status != kTubeTimeout) return rc5_send(z, status);
  // Passes 0 because rc5_send sends nothing when it is given a time-out.
  rc5_send(z, 0);
  return kTubeTimeout;
}

}  // namespace resident
