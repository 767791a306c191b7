// The register-4 sequences that open and close a data transfer on register 3.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// Register-4 transfer types.
enum : uint8_t {
  kTransferFromCopro = 0,
  kTransferToCopro = 1,
  kTransferRelease = 5,
};

// The header: type, 0, the coprocessor address most significant byte first, 0; each byte
// only while none timed out. 0, or -526.
int wr_transfer_header(Zembrin& z, uint8_t type, uint32_t address);
// Opens a transfer from the PC into coprocessor memory at `address`.
int init_reg3_transfer(Zembrin& z, uint32_t address);
// Opens a transfer from coprocessor memory at `address` to the PC.
int init_reg3_receive(Zembrin& z, uint32_t address);
// The release: the status unchanged (so a failure met during the transfer still reaches the
// caller), or -526 when the release itself timed out. Nothing is sent after a time-out.
int rc5_send(Zembrin& z, int status);
int term_reg3_transfer(Zembrin& z, int status);
// The release once a transfer is open: sent even when register 3 timed out in the middle of
// the data, since the card waits for it whatever became of the bytes. The status unchanged,
// or -526.
int release_transfer(Zembrin& z, int status);

}  // namespace resident
