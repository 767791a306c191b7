/*
 * Wraps the DOS file calls that work by name or by handle. Each function fills a fresh register
 * set, goes through dos_call and reports failure as one code for the operation, not DOS's own
 * error number. Create and open hand out a handle that the caller keeps for the other calls and
 * finally closes. Reads and writes move data through a buffer in the resident's memory and also
 * give the count moved, which still matters when the result is a short transfer. dos_name_arg
 * serves the directory calls as well.
 */
#include "resident/filing/dosfile.h"

#include "resident/layout.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kCreateFailed = -326;
constexpr int kCreateCloseFailed = -327;
constexpr int kCreateReopenFailed = -328;
constexpr int kDeleteFailed = -329;
constexpr int kOpenFailed = -330;
constexpr int kCloseFailed = -331;
constexpr int kLengthWhere = -332;
constexpr int kLengthEnd = -333;
constexpr int kLengthRestore = -334;
constexpr int kReadShort = -335;
constexpr int kReadFailed = -336;
constexpr int kWriteFailed = -337;
constexpr int kWriteShort = -338;
constexpr int kSeekFailed = -339;
constexpr int kDeviceInfoFailed = -325;

constexpr uint16_t kNotWrittenBit = 0x40, kDeviceBit = 0x80;

// `r` is replaced by what DOS returns, so callers read their results from the same registers they
// passed in.
bool dos_call(Zembrin& z, pc::Regs& r) {
  z.pc.int86(0x21, r);
  return !r.cf();
}

// Open (3Dh) or create (3Ch) by name; the handle comes back in AX.
bool dos_name_call(Zembrin& z, uint16_t ax, uint16_t cx, std::string_view name, uint16_t& handle) {
  pc::Regs r = z.pc.regs();
  if (!dos_name_arg(z, name, layout::kDosName1, r.dx)) return false;
  r.ax = ax;
  r.cx = cx;
  if (!dos_call(z, r)) return false;
  handle = r.ax;
  return true;
}

}  // namespace

bool dos_name_arg(Zembrin& z, std::string_view name, uint16_t buffer, uint16_t& reg) {
  // A name must be shorter than the buffer to leave room for the zero that ends it. A zero inside
  // the name would make DOS stop there and act on a different, shorter name. On refusal neither
  // the buffer nor `reg` is changed.
  if (name.size() >= layout::kDosNameSize || name.find('\0') != std::string_view::npos)
    return false;
  z.pc.write_string(buffer, std::string(name));
  reg = buffer;
  return true;
}

int dosfile_create(Zembrin& z, std::string_view name, uint16_t mode, uint16_t& handle) {
  // Creating cuts an existing file of that name to nothing. Only mode 1 goes on to the second
  // open; any other mode keeps the handle DOS made.
  if (!dos_name_call(z, 0x3C00, 0, name, handle)) return kCreateFailed;
  if (mode != 1) return 0;
  // DOS hands back a read/write handle: a write-only file is opened afresh, before the
  // create handle goes, so that the new file replaces the old one only when it is closed.
  const uint16_t created = handle;
  // This call overwrites `handle` on success, so `created` is the only record of the first one.
  // Both error paths below close what is still open, and the caller must not use `handle` after
  // either.
  if (!dos_name_call(z, 0x3D01, 0, name, handle)) {
    dosfile_close(z, created);
    return kCreateReopenFailed;
  }
  if (dosfile_close(z, created) != 0) {
    dosfile_close(z, handle);
    return kCreateCloseFailed;
  }
  return 0;
}

int dosfile_delete(Zembrin& z, std::string_view name) {
  pc::Regs r = z.pc.regs();
  if (!dos_name_arg(z, name, layout::kDosName1, r.dx)) return kDeleteFailed;
  r.ax = 0x4100;
  return dos_call(z, r) ? 0 : kDeleteFailed;
}

int dosfile_open(Zembrin& z, std::string_view name, uint16_t mode, uint16_t& handle) {
  // The mode is merged into AL, so 2 gives 3D02h. A larger value would spill into the sharing bits
  // of the same byte.
  if (mode > 2) return kOpenFailed;
  return dos_name_call(z, static_cast<uint16_t>(0x3D00 | mode), 0, name, handle) ? 0 : kOpenFailed;
}

int dosfile_close(Zembrin& z, uint16_t handle) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x3E00;
  r.bx = handle;
  return dos_call(z, r) ? 0 : kCloseFailed;
}

int dosfile_device_info(Zembrin& z, uint16_t handle, uint16_t& info) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x4400;
  r.bx = handle;
  if (!dos_call(z, r)) return kDeviceInfoFailed;
  info = r.dx;
  return 0;
}

void dosfile_mark_unwritten(Zembrin& z, uint16_t handle) {
  uint16_t info = 0;
  // Bit 6 has this meaning only for disk files, so devices are left alone. There is no result: if
  // DOS refuses, the file simply stays as it was.
  if (dosfile_device_info(z, handle, info) != 0 || (info & kDeviceBit) != 0) return;
  pc::Regs r = z.pc.regs();
  r.ax = 0x4401;
  r.bx = handle;
  // DOS wants DH zero when the word is set, so the high byte is dropped: 0x0802 goes back as
  // 0x0042.
  r.dx = static_cast<uint16_t>((info & 0xFF) | kNotWrittenBit);
  dos_call(z, r);
}

int dosfile_seek(Zembrin& z, uint16_t handle, uint32_t position, uint8_t whence,
                 uint32_t& new_position) {
  pc::Regs r = z.pc.regs();
  r.ax = static_cast<uint16_t>(0x4200 | whence);
  r.bx = handle;
  // The position travels in two halves: 0x00012345 goes as CX = 1 and DX = 0x2345. The new one
  // returns in DX:AX.
  r.cx = static_cast<uint16_t>(position >> 16);
  r.dx = static_cast<uint16_t>(position);
  if (!dos_call(z, r)) return kSeekFailed;
  new_position = uint32_t{r.dx} << 16 | r.ax;
  return 0;
}

int dosfile_length(Zembrin& z, uint16_t handle, uint32_t& length) {
  uint32_t kept = 0, back = 0;
  // Moving by 0 from the current place just reports it. For a 1000-byte file standing at 200,
  // `kept` is 200, the move to the end gives 1000, and the last seek must land on 200 again. If
  // that one fails, `length` is already filled in but the file is no longer where the caller left
  // it.
  if (dosfile_seek(z, handle, 0, 1, kept) != 0) return kLengthWhere;
  if (dosfile_seek(z, handle, 0, 2, length) != 0) return kLengthEnd;
  if (dosfile_seek(z, handle, kept, 0, back) != 0 || back != kept) return kLengthRestore;
  return 0;
}

int dosfile_read(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done) {
  pc::Regs r = z.pc.regs();
  r.ax = 0x3F00;
  r.bx = handle;
  r.cx = count;
  r.dx = buffer;
  done = 0;
  if (!dos_call(z, r)) return kReadFailed;
  done = r.ax;
  // End of file shows up as a short count, not as a DOS error. Asking for 512 with 100 left gives
  // kReadShort with `done` at 100, and those bytes are valid.
  return done < count ? kReadShort : 0;
}

int dosfile_write(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done) {
  done = 0;
  // DOS takes a write of no bytes as "cut the file here": never ask it for one.
  if (count == 0) return 0;
  pc::Regs r = z.pc.regs();
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = count;
  r.dx = buffer;
  if (!dos_call(z, r)) return kWriteFailed;
  done = r.ax;
  // DOS reports a full disk with carry clear and a smaller count, so only this comparison catches
  // it.
  return done < count ? kWriteShort : 0;
}

}  // namespace resident
