// The register frame of a client call: the caller's nine registers as the entry pushed them
// on the resident stack in PC memory. Inputs are read from it and results written into it;
// the caller gets back whatever it holds when the call ends.
#pragma once

#include <cstdint>

#include "pc/memory.h"
#include "resident/platform.h"

namespace resident {

// Word index from the lowest address: the entry pushes AX first and ES last.
enum FrameReg : uint16_t {
  kFrameEs,
  kFrameDs,
  kFrameBp,
  kFrameDi,
  kFrameSi,
  kFrameDx,
  kFrameCx,
  kFrameBx,
  kFrameAx,
  kFrameWords
};

class Frame {
 public:
  Frame(Platform& pc, pc::FarPtr at) : pc_(&pc), at_(at) {}

  uint16_t get(FrameReg r) const { return pc_->mem().read16(at_.seg, offset(r)); }
  void set(FrameReg r, uint16_t v) { pc_->mem().write16(at_.seg, offset(r), v); }
  uint8_t low(FrameReg r) const { return static_cast<uint8_t>(get(r)); }
  // A 32-bit value in a register pair, high word first (CX:BX, ES:SI).
  uint32_t pair(FrameReg high, FrameReg low) const { return uint32_t{get(high)} << 16 | get(low); }
  void set_pair(FrameReg high, FrameReg low, uint32_t v) {
    set(high, static_cast<uint16_t>(v >> 16));
    set(low, static_cast<uint16_t>(v));
  }
  pc::FarPtr at() const { return at_; }

 private:
  uint16_t offset(FrameReg r) const { return static_cast<uint16_t>(at_.off + 2 * r); }

  Platform* pc_;
  pc::FarPtr at_;
};

}  // namespace resident
