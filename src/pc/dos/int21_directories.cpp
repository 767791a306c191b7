// INT 21h drive and directory functions: 0Dh, 19h, 1Ah, 2Fh, 39h, 3Ah, 43h, 47h, 4Eh,
// 4Fh and 56h.
#include "pc/dos/dos.h"

namespace pc {

using namespace dos_error;

void Dos::install_directory_functions() {
  Memory& mem = m_.mem();
  // Writes reach the host as they are made; files made afresh are put in place.
  set_function(0x0D, [this](Regs&) {
    for (int d = 0; d < Drives::kCount; ++d)
      if (Drive* drive = drives_.get(d)) drive->flush();
  });
  set_function(0x19, [this](Regs& r) { r.set_al(static_cast<uint8_t>(drives_.current())); });
  // Only the address is stored; the searches read and write whatever lies there when they are
  // called.
  set_function(0x1A, [this](Regs& r) { dta_ = {r.ds, r.dx}; });
  set_function(0x2F, [this](Regs& r) {
    r.es = dta_.seg;
    r.bx = dta_.off;
  });
  set_function(
      0x39, [this, &mem](Regs& r) { dos_finish(r, fs_.make_dir(dos_name_at(mem, r.ds, r.dx))); });
  set_function(
      0x3A, [this, &mem](Regs& r) { dos_finish(r, fs_.remove_dir(dos_name_at(mem, r.ds, r.dx))); });
  // AL chooses: 00h reads the attributes, 01h sets them from CX, and anything else fails. A read
  // returns them in AX as well as CX.
  set_function(0x43, [this, &mem](Regs& r) {
    const std::string name = dos_name_at(mem, r.ds, r.dx);
    if (r.al() == 0x01) return dos_finish(r, fs_.set_attributes(name, r.cx));
    if (r.al() != 0x00) return dos_fail(r, kInvalidFunction);
    const auto a = fs_.attributes(name);
    if (!a.ok()) return dos_fail(r, a.error);
    r.cx = a.value;
    r.ax = a.value;
    dos_ok(r);
  });
  // The program's buffer at DS:SI is written only once the drive has given its directory.
  set_function(0x47, [this, &mem](Regs& r) {
    const auto dir = fs_.current_dir(r.dl());
    if (!dir.ok()) return dos_fail(r, dir.error);
    mem.write_string(r.ds, r.si, dir.value);
    r.ax = 0x0100;
    dos_ok(r);
  });
  // A path not found leaves the program's area untouched; with any other result, errors included,
  // the area is copied back. `area` comes by reference, so the copy holds what the search put
  // there.
  auto finish_search = [this, &mem](Regs& r, uint16_t error, const Dta& area) {
    if (error != kPathNotFound) mem.copy_in(dta_.seg, dta_.off, area.data(), area.size());
    dos_finish(r, error);
  };
  set_function(0x4E, [this, &mem, finish_search](Regs& r) {
    Dta area{};
    finish_search(r, search_.first(dos_name_at(mem, r.ds, r.dx), r.cx, area), area);
  });
  // The search goes on from what the program's area holds now, so a program that moves its DTA
  // between calls must bring the contents along.
  set_function(0x4F, [this, &mem, finish_search](Regs& r) {
    Dta area{};
    mem.copy_out(dta_.seg, dta_.off, area.data(), area.size());
    finish_search(r, search_.next(area), area);
  });
  // The old name is at DS:DX and the new one at ES:DI.
  set_function(0x56, [this, &mem](Regs& r) {
    dos_finish(r, fs_.rename(dos_name_at(mem, r.ds, r.dx), dos_name_at(mem, r.es, r.di)));
  });
}

}  // namespace pc
