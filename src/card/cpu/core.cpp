/*
 * Keeps the visible registers in step with the processor mode held in control. A mode change parks
 * the outgoing bank's registers and loads the incoming ones, so handlers can use r directly. An
 * exception return asks can_restore first, then passes spsr to write_cpsr, because neither checks
 * the mode itself.
 */
#include "card/cpu/core.h"

#include <cstdlib>

namespace card::cpu {
namespace {

// Which set of banked registers a mode uses; -1 for the values that name no mode.
int bank_of(uint32_t mode) {
  switch (mode) {
    case kUsr:
    case kSys:
      return 0;
    case kFiq:
      return 1;
    case kIrq:
      return 2;
    case kSvc:
      return 3;
    case kAbt:
      return 4;
    case kUnd:
      return 5;
    default:
      return -1;
  }
}

}  // namespace

Core::~Core() {
  std::free(ram);
  std::free(code);
  std::free(code_pages);
}

bool valid_mode(uint32_t mode) {
  return bank_of(mode) >= 0;
}

bool has_spsr(uint32_t mode) {
  return bank_of(mode) > 0;
}

void Core::switch_mode(uint32_t mode) {
  const int from = bank_of(this->mode());
  const int to = bank_of(mode);
  control = (control & ~kModeBits) | mode;
  if (from == to) return;
  bank_r13_r14[from][0] = r[13];
  bank_r13_r14[from][1] = r[14];
  // Equal banks have already returned, so only one side can be FIQ; a change such as IRQ to SVC
  // leaves r8-r12 alone.
  if (from == 1 || to == 1) {
    uint32_t* save = from == 1 ? fiq_r8_r12 : usr_r8_r12;
    const uint32_t* load = to == 1 ? fiq_r8_r12 : usr_r8_r12;
    for (int i = 0; i < 5; ++i) {
      save[i] = r[8 + i];
      r[8 + i] = load[i];
    }
  }
  r[13] = bank_r13_r14[to][0];
  r[14] = bank_r13_r14[to][1];
}

void Core::write_cpsr(uint32_t v) {
  flags = v & kFlagBits;
  // Must come before control is overwritten, since switch_mode reads the outgoing mode from it.
  switch_mode(v & kModeBits);
  control = v & kControlBits;
}

uint32_t& Core::spsr() {
  return spsr_bank[bank_of(mode())];
}

bool Core::can_restore() const {
  const int bank = bank_of(mode());
  return bank > 0 && valid_mode(spsr_bank[bank] & kModeBits);
}

uint32_t Core::user_reg(int n) const {
  if (n >= 8 && n <= 12 && mode() == kFiq) return usr_r8_r12[n - 8];
  // In USR and SYS the live values are in r, and bank 0's parked copy may be stale.
  if ((n == 13 || n == 14) && bank_of(mode()) != 0) return bank_r13_r14[0][n - 13];
  return r[n];
}

void Core::set_user_reg(int n, uint32_t v) {
  if (n >= 8 && n <= 12 && mode() == kFiq) {
    usr_r8_r12[n - 8] = v;
  } else if ((n == 13 || n == 14) && bank_of(mode()) != 0) {
    bank_r13_r14[0][n - 13] = v;
  } else {
    r[n] = v;
  }
}

}  // namespace card::cpu
