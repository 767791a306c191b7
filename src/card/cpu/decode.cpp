#include "card/cpu/decode.h"

#include <array>
#include <bit>
#include <utility>

#include "card/cpu/block.h"
#include "card/cpu/control.h"
#include "card/cpu/data_processing.h"
#include "card/cpu/dispatch.h"
#include "card/cpu/multiply.h"
#include "card/cpu/transfer.h"

namespace card::cpu {
namespace {

using Decoder = void (*)(Decoded& d, uint32_t op, uint32_t addr);

constexpr uint32_t field(uint32_t op, int lsb) {
  return (op >> lsb) & 15;
}

// Sets B as d's body: AL instructions, most of them, skip the condition test.
template <Body B>
void set(Decoded& d) {
  d.fn = d.cond == 14 ? &threaded<B> : &conditional<B>;
}

void refuse(Decoded& d) {
  set<&undefined_instruction>(d);
}

void decode_undefined(Decoded& d, uint32_t, uint32_t) {
  refuse(d);
}

// The operand of an immediate shift, type 0-3 (LSL LSR ASR ROR) with the amount in d.imm, as
// its Shift kind: LSL #0 is the plain register, LSR and ASR #0 shift by 32, ROR #0 is RRX.
// Calls set.template operator()<K>().
template <int Type, typename Set>
void set_shifted(Decoded& d, Set set) {
  if constexpr (Type == 0) {
    d.imm ? set.template operator()<Shift::LslImm>() : set.template operator()<Shift::Reg>();
  } else if constexpr (Type == 1 || Type == 2) {
    if (d.imm == 0) d.imm = 32;
    set.template operator()<Type == 1 ? Shift::LsrImm : Shift::AsrImm>();
  } else {
    d.imm ? set.template operator()<Shift::RorImm>() : set.template operator()<Shift::Rrx>();
  }
}

// Data processing.

// TST, TEQ, CMP and CMN write no register: r15 in their Rd field is no branch.
template <int Op, bool S, Shift K>
void set_dp(Decoded& d) {
  if (!is_compare(Op) && d.rd == 15) {
    set<&data_processing<Op, S, K, !is_compare(Op)>>(d);
  } else {
    set<&data_processing<Op, S, K, false>>(d);
  }
}

template <int Op, bool S>
void decode_dp_immediate(Decoded& d, uint32_t op, uint32_t) {
  const uint32_t rotate = field(op, 8) * 2;
  d.rd = field(op, 12);
  d.rn = field(op, 16);
  d.imm = std::rotr(op & 0xFF, static_cast<int>(rotate));
  if (rotate) {
    set_dp<Op, S, Shift::ImmRot>(d);
  } else {
    set_dp<Op, S, Shift::Imm>(d);
  }
}

// Shift types 0-3: LSL LSR ASR ROR.
template <int Op, bool S, int Type>
void decode_dp_shift_immediate(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 12);
  d.rn = field(op, 16);
  d.rm = field(op, 0);
  d.imm = (op >> 7) & 31;
  set_shifted<Type>(d, [&]<Shift K>() { set_dp<Op, S, K>(d); });
}

template <int Op, bool S, int Type>
void decode_dp_shift_register(Decoded& d, uint32_t op, uint32_t) {
  constexpr Shift kinds[] = {Shift::LslReg, Shift::LsrReg, Shift::AsrReg, Shift::RorReg};
  d.rd = field(op, 12);
  d.rn = field(op, 16);
  d.rm = field(op, 0);
  d.imm = field(op, 8);
  set_dp<Op, S, kinds[Type]>(d);
}

// Status register transfers: MRS and MSR, with Spsr from bit 22.
template <bool Spsr>
void decode_mrs(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 12);
  const bool exact = field(op, 16) == 15 && (op & 0xFFF) == 0 && d.rd != 15;
  exact ? set<&read_psr<Spsr>>(d) : refuse(d);
}

template <bool Spsr>
void decode_msr_register(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 16);
  d.rm = field(op, 0);
  const bool exact = field(op, 12) == 15 && (op & 0xFF0) == 0 && d.rm != 15;
  exact ? set<&write_psr<Spsr, false>>(d) : refuse(d);
}

template <bool Spsr>
void decode_msr_immediate(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 16);
  d.imm = std::rotr(op & 0xFF, static_cast<int>(field(op, 8) * 2));
  field(op, 12) == 15 ? set<&write_psr<Spsr, true>>(d) : refuse(d);
}

// Multiplies and SWP: r15 anywhere is unpredictable, so refused.
bool uses_pc(std::initializer_list<uint32_t> regs) {
  for (uint32_t r : regs) {
    if (r == 15) return true;
  }
  return false;
}

template <Body H>
void decode_multiply_fields(Decoded& d, uint32_t op) {
  d.rd = field(op, 16);
  d.rn = field(op, 12);
  d.imm = field(op, 8);
  d.rm = field(op, 0);
  uses_pc({d.rd, d.rn, d.imm, d.rm}) ? refuse(d) : set<H>(d);
}

template <bool Accumulate, bool S>
void decode_multiply(Decoded& d, uint32_t op, uint32_t) {
  decode_multiply_fields<&multiply<Accumulate, S>>(d, op);
  if (!Accumulate && d.rn != 0) refuse(d);
}

template <bool Signed, bool Accumulate, bool S>
void decode_multiply_long(Decoded& d, uint32_t op, uint32_t) {
  decode_multiply_fields<&multiply_long<Signed, Accumulate, S>>(d, op);
}

template <bool Byte>
void decode_swap(Decoded& d, uint32_t op, uint32_t) {
  d.rn = field(op, 16);
  d.rd = field(op, 12);
  d.rm = field(op, 0);
  uses_pc({d.rn, d.rd, d.rm}) || field(op, 8) != 0 ? refuse(d) : set<&swap<Byte>>(d);
}

// Single transfers. Write-back into r15 is unpredictable, so refused.

// Rd, Rn and Rm of a transfer; false when it writes back into r15. A byte loaded into r15 is
// unpredictable too, so refused.
bool transfer_registers(Decoded& d, uint32_t op, bool writeback) {
  d.rn = field(op, 16);
  d.rd = field(op, 12);
  d.rm = field(op, 0);
  return !(writeback && d.rn == 15);
}

template <bool Load, bool Byte, bool Pre, bool Up, bool Wb, Shift K>
void set_transfer(Decoded& d, uint32_t op) {
  if (!transfer_registers(d, op, Wb) || (Load && Byte && d.rd == 15)) {
    refuse(d);
  } else if (Load && !Byte && d.rd == 15) {
    set<&single_transfer<Load, Byte, Pre, Up, Wb, K, Load && !Byte>>(d);
  } else {
    set<&single_transfer<Load, Byte, Pre, Up, Wb, K, false>>(d);
  }
}

// P U B W L from bits 24-20; P = 0 always writes back (W = 1 there is the user-mode form,
// the same access on a card without memory protection).
template <bool Pre, bool Up, bool Byte, bool W, bool Load>
void decode_transfer_immediate(Decoded& d, uint32_t op, uint32_t) {
  constexpr bool kWb = W || !Pre;
  d.imm = op & 0xFFF;
  set_transfer<Load, Byte, Pre, Up, kWb, Shift::Imm>(d, op);
}

template <bool Pre, bool Up, bool Byte, bool W, bool Load, int Type>
void decode_transfer_register(Decoded& d, uint32_t op, uint32_t) {
  constexpr bool kWb = W || !Pre;
  d.imm = (op >> 7) & 31;
  set_shifted<Type>(d, [&]<Shift K>() { set_transfer<Load, Byte, Pre, Up, kWb, K>(d, op); });
}

// P U I W L from bits 24-20, SH from bits 6-5. Post-indexed with W set, r15 as Rd or Rm, and
// the signed stores (LDRD/STRD on later cores) are refused.
template <bool Pre, bool Up, bool Imm, bool W, bool Load, int SH>
void decode_half_transfer(Decoded& d, uint32_t op, uint32_t) {
  constexpr Half kTypes[] = {Half::H, Half::H, Half::SB, Half::SH};
  constexpr bool kWb = W || !Pre;
  if constexpr ((!Load && SH != 1) || (!Pre && W)) {
    refuse(d);
  } else {
    d.imm = (field(op, 8) << 4) | field(op, 0);
    const bool sound =
        transfer_registers(d, op, kWb) && d.rd != 15 && (Imm || (d.rm != 15 && field(op, 8) == 0));
    sound ? set<&half_transfer<Load, kTypes[SH], Pre, Up, kWb, Imm>>(d) : refuse(d);
  }
}

// Block transfers: P U S W L from bits 24-20. An empty list is refused; so is write-back with
// the user bank, and write-back into r15.
template <bool Pre, bool Up, bool S, bool W, bool Load>
void decode_block(Decoded& d, uint32_t op, uint32_t) {
  d.rn = field(op, 16);
  d.imm = op & 0xFFFF;
  d.rm = static_cast<uint8_t>(std::popcount(d.imm));
  const bool pc_loaded = Load && (d.imm & 0x8000);
  if (d.imm == 0 || (W && d.rn == 15)) {
    refuse(d);
  } else if constexpr (!S) {
    Load ? set<&load_multiple<Pre, Up, W>>(d) : set<&store_multiple<Pre, Up, W>>(d);
  } else if (pc_loaded) {
    set<&load_multiple_restore<Pre, Up, W>>(d);
  } else {
    W ? refuse(d) : set<&transfer_user_bank<Load, Pre, Up>>(d);
  }
}

template <bool Link>
void decode_branch(Decoded& d, uint32_t op, uint32_t addr) {
  const int32_t offset = static_cast<int32_t>(op << 8) >> 6;
  d.imm = addr + 8 + static_cast<uint32_t>(offset);
  set<&branch<Link>>(d);
}

void decode_swi(Decoded& d, uint32_t op, uint32_t) {
  d.imm = op & 0xFFFFFF;
  set<&software_interrupt>(d);
}

// The decoder for index I = bits 27-20 : bits 7-4 of the instruction.
template <uint32_t I>
constexpr Decoder pick() {
  constexpr uint32_t hi = I >> 4, lo = I & 15;
  constexpr bool b24 = hi & 16, b23 = hi & 8, b22 = hi & 4, b21 = hi & 2, b20 = hi & 1;
  constexpr int opcode = (hi >> 1) & 15;
  switch (hi >> 5) {
    case 0:
      if constexpr (lo == 9) {
        if constexpr ((hi & 0xFC) == 0x00) return &decode_multiply<b21, b20>;
        if constexpr ((hi & 0xF8) == 0x08) return &decode_multiply_long<b22, b21, b20>;
        if constexpr ((hi & 0xFB) == 0x10) return &decode_swap<b22>;
        return &decode_undefined;
      } else if constexpr ((lo & 9) == 9) {
        return &decode_half_transfer<b24, b23, b22, b21, b20, (lo >> 1) & 3>;
      } else if constexpr (is_compare(opcode) && !b20) {
        if constexpr (lo == 0 && (hi & 0xFB) == 0x10) return &decode_mrs<b22>;
        if constexpr (lo == 0 && (hi & 0xFB) == 0x12) return &decode_msr_register<b22>;
        return &decode_undefined;
      } else if constexpr (lo & 1) {
        return &decode_dp_shift_register<opcode, b20, (lo >> 1) & 3>;
      } else {
        return &decode_dp_shift_immediate<opcode, b20, (lo >> 1) & 3>;
      }
    case 1:
      if constexpr (is_compare(opcode) && !b20) {
        if constexpr ((hi & 0xFB) == 0x32) return &decode_msr_immediate<b22>;
        return &decode_undefined;
      } else {
        return &decode_dp_immediate<opcode, b20>;
      }
    case 2:
      return &decode_transfer_immediate<b24, b23, b22, b21, b20>;
    case 3:
      if constexpr (lo & 1) return &decode_undefined;
      return &decode_transfer_register<b24, b23, b22, b21, b20, (lo >> 1) & 3>;
    case 4:
      return &decode_block<b24, b23, b22, b21, b20>;
    case 5:
      return &decode_branch<b24>;
    case 7:
      if constexpr (b24) return &decode_swi;
      return &decode_undefined;
    default:
      return &decode_undefined;  // coprocessor transfers: the card has no coprocessor
  }
}

template <size_t... I>
constexpr std::array<Decoder, sizeof...(I)> make_table(std::index_sequence<I...>) {
  return {pick<I>()...};
}

constexpr std::array<Decoder, 4096> kDecoders = make_table(std::make_index_sequence<4096>{});

}  // namespace

void decode(Decoded& d, uint32_t op, uint32_t addr) {
  d = Decoded{};
  d.cond = static_cast<uint8_t>(op >> 28);
  if (d.cond == 15) {
    // ARMv4 leaves the NV condition unpredictable; later cores give it other instructions.
    d.cond = 14;
    refuse(d);
    return;
  }
  kDecoders[((op >> 16) & 0xFF0) | ((op >> 4) & 15)](d, op, addr);
}

bool defined(uint32_t op) {
  Decoded d;
  decode(d, op, 0);
  return d.fn != &threaded<&undefined_instruction> && d.fn != &conditional<&undefined_instruction>;
}

}  // namespace card::cpu
