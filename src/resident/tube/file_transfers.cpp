#include "resident/tube/file_transfers.h"

#include <algorithm>

#include "resident/display/messages.h"
#include "resident/filing/open_files.h"
#include "resident/heap.h"
#include "resident/tube/framing.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kReadShort = -132;
constexpr int kNoBufferToCopro = -529;
constexpr int kNoBufferFromCopro = -528;

// Whether length bytes from the coprocessor address lie in its memory, as far as it is known.
bool fits_copro(const Zembrin& z, uint32_t address, uint32_t length) {
  const uint64_t top = z.core.arm_memory_top != 0 ? z.core.arm_memory_top : uint64_t{1} << 32;
  return length == 0 || uint64_t{address} + length <= top;
}

}  // namespace

int wraf_tube(Zembrin& z, uint16_t handle, uint32_t offset, uint32_t length, uint32_t address) {
  if (!fits_copro(z, address, length)) return kErrDoesNotFit;
  if (const int rc = init_reg3_transfer(z, address); rc != 0) return rc;
  const uint16_t buf = m_malloc(z, kFileTransferBuffer);
  if (buf == 0) {
    output_error_string(z, "wraf_tube:    Insufficient memory\n");
    // The header went out: the card is released all the same, or it waits for ever.
    return rc5_send(z, kNoBufferToCopro);
  }
  uint32_t at = 0;
  int status = adfs_lseek(z, handle, offset, 0, at);
  while (status == 0 && length != 0) {
    const auto want = static_cast<uint16_t>(std::min<uint32_t>(length, kFileTransferBuffer));
    uint16_t done = 0;
    status = adfs_read(z, handle, buf, want, done);
    if ((status == 0 || status == kReadShort) && done != 0) {
      if (const int sent = wrablk(z, z.tube.reg3_status, z.pc.ds(), buf, done); sent != 0)
        status = sent;
      length -= done;
    }
  }
  m_free(z, buf);
  return release_transfer(z, status);
}

int rdaf_tube(Zembrin& z, uint16_t handle, uint32_t offset, uint32_t length, uint32_t address) {
  if (!fits_copro(z, address, length)) return kErrDoesNotFit;
  if (const int rc = init_reg3_receive(z, address); rc != 0) return rc;
  const uint16_t buf = m_malloc(z, kFileTransferBuffer);
  if (buf == 0) {
    output_error_string(z, "rdaf_tube:    Insufficient memory\n");
    return rc5_send(z, kNoBufferFromCopro);
  }
  uint32_t at = 0;
  int status = adfs_lseek(z, handle, offset, 0, at);
  while (status == 0 && length != 0) {
    const auto want = static_cast<uint16_t>(std::min<uint32_t>(length, kFileTransferBuffer));
    // What came before a card stopped in the middle is dropped with the rest of the save.
    status = rdablk(z, z.tube.reg3_status, z.pc.ds(), buf, want);
    if (status != 0) break;
    uint16_t done = 0;
    status = adfs_write(z, handle, buf, want, done);
    length -= done;
  }
  m_free(z, buf);
  return release_transfer(z, status);
}

}  // namespace resident
