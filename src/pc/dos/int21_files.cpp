// INT 21h handle functions: 3Ch-42h, 44h (00h, 01h, 06h, 07h) and 57h, over the file system.
#include "pc/dos/dos.h"

namespace pc {

using namespace dos_error;

// Returns the first n bytes of one buffer shared by the read and write calls. It only grows, to at
// most 65535 bytes since n is 16 bits, so a later, larger request may move it and leave an earlier
// span dangling.
std::span<uint8_t> Dos::transfer(uint16_t n) {
  if (transfer_.size() < n) transfer_.resize(n);
  return {transfer_.data(), n};
}

void Dos::install_file_functions() {
  // The handlers capture this by copy, because they outlive the local variable they take it from.
  auto with_handle = [](Regs& r, const Result<uint16_t>& h) {
    if (!h.ok()) return dos_fail(r, h.error);
    r.ax = h.value;
    dos_ok(r);
  };
  set_function(0x3C, [this, with_handle](Regs& r) {
    with_handle(r, fs_.create(dos_name_at(m_.mem(), r.ds, r.dx), r.cx));
  });
  set_function(0x3D, [this, with_handle](Regs& r) {
    with_handle(r, fs_.open(dos_name_at(m_.mem(), r.ds, r.dx), r.al()));
  });
  set_function(0x3E, [this](Regs& r) { dos_finish(r, fs_.close(r.bx)); });
  set_function(0x3F, [this](Regs& r) {
    const std::span<uint8_t> buf = transfer(r.cx);
    const auto n = fs_.read(r.bx, buf);
    if (!n.ok()) return dos_fail(r, n.error);
    // Only the bytes read are copied, so after a short read the rest of the program's buffer keeps
    // its contents: with CX = 512 and 100 bytes read, 100 are copied and AX is 100.
    m_.mem().copy_in(r.ds, r.dx, buf.data(), n.value);
    r.ax = static_cast<uint16_t>(n.value);
    dos_ok(r);
  });
  set_function(0x40, [this](Regs& r) {
    const std::span<uint8_t> buf = transfer(r.cx);
    m_.mem().copy_out(r.ds, r.dx, buf.data(), buf.size());
    const auto n = fs_.write(r.bx, buf);
    if (!n.ok()) return dos_fail(r, n.error);
    r.ax = static_cast<uint16_t>(n.value);
    dos_ok(r);
  });
  set_function(0x41,
               [this](Regs& r) { dos_finish(r, fs_.remove(dos_name_at(m_.mem(), r.ds, r.dx))); });
  set_function(0x42, [this](Regs& r) {
    // CX holds the high word: CX = 0001h and DX = 0200h make 00010200h. The new position goes back
    // split the same way, in DX:AX.
    const auto pos = fs_.seek(r.bx, r.al(), (uint32_t{r.cx} << 16) | r.dx);
    if (!pos.ok()) return dos_fail(r, pos.error);
    r.dx = static_cast<uint16_t>(pos.value >> 16);
    r.ax = static_cast<uint16_t>(pos.value);
    dos_ok(r);
  });
  set_function(0x44, [this](Regs& r) {
    if (r.al() == 0x00) {
      const auto info = fs_.device_info(r.bx);
      if (!info.ok()) return dos_fail(r, info.error);
      r.dx = info.value;
      return dos_ok(r);
    }
    if (r.al() == 0x01) return dos_finish(r, fs_.set_device_info(r.bx, r.dx));
    // This check must precede the choice below, which takes every value but 06h as an output
    // status query.
    if (r.al() != 0x06 && r.al() != 0x07) return dos_fail(r, kInvalidFunction);
    const auto s = r.al() == 0x06 ? fs_.input_status(r.bx) : fs_.output_status(r.bx);
    if (!s.ok()) return dos_fail(r, s.error);
    r.set_al(s.value);
    dos_ok(r);
  });
  set_function(0x57, [this](Regs& r) {
    // Time travels in CX and date in DX, both here and in the reply to AL = 00h.
    if (r.al() == 0x01) return dos_finish(r, fs_.set_stamp(r.bx, Stamp{r.cx, r.dx}));
    if (r.al() != 0x00) return dos_fail(r, kInvalidFunction);
    const auto s = fs_.stamp(r.bx);
    if (!s.ok()) return dos_fail(r, s.error);
    r.cx = s.value.time;
    r.dx = s.value.date;
    dos_ok(r);
  });
}

}  // namespace pc
