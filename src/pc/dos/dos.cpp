#include "pc/dos/dos.h"

#include <algorithm>

namespace pc {

namespace {
constexpr uint16_t kInvalidFunction = 1;
}

Dos::Dos(Machine& m, Console& console) : m_(m), console_(console), functions_(256) {
  m_.set_vector(0x21, m_.add_rom_handler([this](Regs& r) { dispatch(r); }));
  install_process_functions();
  install_handle_functions(*this);
}

void Dos::set_function(uint8_t ah, Function f) {
  functions_[ah] = std::move(f);
}

void Dos::dispatch(Regs& r) {
  const Function& f = functions_[r.ah()];
  if (!f) {
    dos_fail(r, kInvalidFunction);
    return;
  }
  f(r);
}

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
