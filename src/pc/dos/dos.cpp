/*
 * Routes INT 21h through a table of 256 handlers indexed by AH and keeps the arena of memory
 * blocks that programs are loaded into. The constructor hooks the vector, builds the system PSP,
 * then lets each group of functions fill its slots; a slot left empty answers error 1. Only
 * allocated blocks are recorded, sorted by segment, so free memory is whatever lies between them,
 * from kFirstFreeSeg up to kTopSeg.
 */
#include "pc/dos/dos.h"

#include <algorithm>

#include "pc/psp.h"

namespace pc {

namespace {
// The longest name DOS reads, its NUL not counted.
constexpr size_t kNameMax = 128;
}  // namespace

Dos::Dos(Machine& m, Console& console)
    : m_(m),
      console_(console),
      functions_(256),
      con_(m, console),
      clock_(m),
      handles_(m.mem(), con_, aux_, prn_, [this] { return clock_.stamp(); }),
      fs_(drives_, handles_, Devices{con_, aux_, prn_, nul_}, [this] { return handle_psp(); }),
      search_(drives_) {
  m_.set_vector(0x21, m_.add_rom_handler([this](Regs& r) { dispatch(r); }));
  on_process_start = [this](uint16_t psp) { handles_.give_standard_handles(psp); };
  on_process_end = [this](uint16_t psp) { handles_.close_all(psp); };
  make_system_psp();
  install_process_functions();
  install_file_functions();
  install_directory_functions();
  install_clock_functions();
  install_console_functions();
}

void Dos::make_system_psp() {
  Memory& mem = m_.mem();
  mem.fill(kSystemPsp, 0, 0, psp::kSize);
  mem.write8(kSystemPsp, psp::kInt20, 0xCD);
  mem.write8(kSystemPsp, psp::kInt20 + 1, 0x20);
  mem.fill(kSystemPsp, psp::kHandles, FileTable::kClosed, 20);
  mem.write16(kSystemPsp, psp::kHandleCount, 20);
  mem.write16(kSystemPsp, psp::kHandlePtr, psp::kHandles);
  mem.write16(kSystemPsp, psp::kHandlePtr + 2, kSystemPsp);
  handles_.give_standard_handles(kSystemPsp);
  dta_ = {kSystemPsp, psp::kTailLength};
}

// One character over the limit is read so that Drives::parse can see an overlong name and refuse
// it, where a cut one would pass for a valid name.
std::string dos_name_at(const Memory& mem, uint16_t seg, uint16_t off) {
  return mem.read_string(seg, off, kNameMax + 1);
}

void Dos::set_function(uint8_t ah, Function f) {
  functions_[ah] = std::move(f);
}

void Dos::dispatch(Regs& r) {
  const Function& f = functions_[r.ah()];
  if (!f) {
    dos_fail(r, dos_error::kInvalidFunction);
    return;
  }
  // Ends the drives' call in its destructor, so a handler that leaves by throwing ProcessExit ends
  // it too.
  const Drives::Call call(drives_);
  f(r);
}

// First fit: the scan stops at the first gap that is large enough. With one block of 0x100
// paragraphs at 0x0800, a request for 0x200 gets segment 0x0900.
std::optional<uint16_t> Dos::allocate(uint16_t paragraphs, uint16_t owner) {
  uint32_t at = kFirstFreeSeg;
  for (const Block& b : blocks_) {
    if (b.seg - at >= paragraphs) break;
    at = uint32_t{b.seg} + b.paragraphs;
  }
  if (at + paragraphs > kTopSeg) return std::nullopt;
  const Block nb{static_cast<uint16_t>(at), paragraphs, owner};
  blocks_.insert(std::upper_bound(blocks_.begin(), blocks_.end(), nb,
                                  [](const Block& a, const Block& b) { return a.seg < b.seg; }),
                 nb);
  return nb.seg;
}

// Never moves a block: it can grow only up to the next block or kTopSeg, and a refusal leaves its
// size as it was.
bool Dos::resize(uint16_t seg, uint16_t paragraphs) {
  auto it =
      std::find_if(blocks_.begin(), blocks_.end(), [&](const Block& b) { return b.seg == seg; });
  if (it == blocks_.end()) return false;
  const uint32_t limit = std::next(it) == blocks_.end() ? kTopSeg : std::next(it)->seg;
  if (uint32_t{seg} + paragraphs > limit) return false;
  it->paragraphs = paragraphs;
  return true;
}

void Dos::set_owner(uint16_t seg, uint16_t owner) {
  for (Block& b : blocks_)
    if (b.seg == seg) b.owner = owner;
}

void Dos::free_owned_by(uint16_t owner) {
  std::erase_if(blocks_, [&](const Block& b) { return b.owner == owner; });
}

uint16_t Dos::largest_free() const {
  uint32_t at = kFirstFreeSeg, best = 0;
  for (const Block& b : blocks_) {
    best = std::max<uint32_t>(best, b.seg - at);
    at = uint32_t{b.seg} + b.paragraphs;
  }
  return static_cast<uint16_t>(std::max<uint32_t>(best, kTopSeg - at));
}

}  // namespace pc
