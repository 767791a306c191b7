#include "card/cpu/decode.h"

#include <array>
#include <bit>
#include <utility>

#include "card/cpu/block.h"
#include "card/cpu/control.h"
#include "card/cpu/data_processing.h"
#include "card/cpu/multiply.h"
#include "card/cpu/transfer.h"

namespace card::cpu {
namespace {

using Decoder = void (*)(Decoded& d, uint32_t op, uint32_t addr);

constexpr uint32_t field(uint32_t op, int lsb) {
  return (op >> lsb) & 15;
}

void decode_undefined(Decoded& d, uint32_t, uint32_t) {
  d.fn = &undefined_instruction;
}

// Data processing.

template <int Op, bool S, Shift K>
Handler dp_handler(bool to_pc) {
  if constexpr (is_compare(Op)) return &data_processing<Op, S, K, false>;
  return to_pc ? &data_processing<Op, S, K, true> : &data_processing<Op, S, K, false>;
}

template <int Op, bool S>
void decode_dp_immediate(Decoded& d, uint32_t op, uint32_t) {
  const uint32_t rotate = field(op, 8) * 2;
  d.rd = field(op, 12);
  d.rn = field(op, 16);
  d.imm = std::rotr(op & 0xFF, static_cast<int>(rotate));
  const bool to_pc = d.rd == 15;
  d.fn = rotate ? dp_handler<Op, S, Shift::ImmRot>(to_pc) : dp_handler<Op, S, Shift::Imm>(to_pc);
}

// Shift types 0-3: LSL LSR ASR ROR.
template <int Op, bool S, int Type>
void decode_dp_shift_immediate(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 12);
  d.rn = field(op, 16);
  d.rm = field(op, 0);
  d.imm = (op >> 7) & 31;
  const bool to_pc = d.rd == 15;
  if constexpr (Type == 0) {
    d.fn = d.imm ? dp_handler<Op, S, Shift::LslImm>(to_pc) : dp_handler<Op, S, Shift::Reg>(to_pc);
  } else if constexpr (Type == 1 || Type == 2) {
    if (d.imm == 0) d.imm = 32;
    d.fn = dp_handler < Op, S, Type == 1 ? Shift::LsrImm : Shift::AsrImm > (to_pc);
  } else {
    d.fn = d.imm ? dp_handler<Op, S, Shift::RorImm>(to_pc) : dp_handler<Op, S, Shift::Rrx>(to_pc);
  }
}

template <int Op, bool S, int Type>
void decode_dp_shift_register(Decoded& d, uint32_t op, uint32_t) {
  constexpr Shift kinds[] = {Shift::LslReg, Shift::LsrReg, Shift::AsrReg, Shift::RorReg};
  d.rd = field(op, 12);
  d.rn = field(op, 16);
  d.rm = field(op, 0);
  d.imm = field(op, 8);
  d.fn = dp_handler<Op, S, kinds[Type]>(d.rd == 15);
}

// Status register transfers: MRS and MSR, with Spsr from bit 22.
template <bool Spsr>
void decode_mrs(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 12);
  const bool exact = field(op, 16) == 15 && (op & 0xFFF) == 0 && d.rd != 15;
  d.fn = exact ? &read_psr<Spsr> : &undefined_instruction;
}

template <bool Spsr>
void decode_msr_register(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 16);
  d.rm = field(op, 0);
  const bool exact = field(op, 12) == 15 && (op & 0xFF0) == 0 && d.rm != 15;
  d.fn = exact ? &write_psr<Spsr, false> : &undefined_instruction;
}

template <bool Spsr>
void decode_msr_immediate(Decoded& d, uint32_t op, uint32_t) {
  d.rd = field(op, 16);
  d.imm = std::rotr(op & 0xFF, static_cast<int>(field(op, 8) * 2));
  d.fn = field(op, 12) == 15 ? &write_psr<Spsr, true> : &undefined_instruction;
}

// Multiplies and SWP: r15 anywhere is unpredictable, so refused.
bool uses_pc(std::initializer_list<uint32_t> regs) {
  for (uint32_t r : regs) {
    if (r == 15) return true;
  }
  return false;
}

template <Handler H>
void decode_multiply_fields(Decoded& d, uint32_t op) {
  d.rd = field(op, 16);
  d.rn = field(op, 12);
  d.imm = field(op, 8);
  d.rm = field(op, 0);
  d.fn = uses_pc({d.rd, d.rn, d.imm, d.rm}) ? &undefined_instruction : H;
}

template <bool Accumulate, bool S>
void decode_multiply(Decoded& d, uint32_t op, uint32_t) {
  decode_multiply_fields<&multiply<Accumulate, S>>(d, op);
  if (!Accumulate && d.rn != 0) d.fn = &undefined_instruction;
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
  d.fn = uses_pc({d.rn, d.rd, d.rm}) || field(op, 8) != 0 ? &undefined_instruction : &swap<Byte>;
}

// Single transfers. Write-back into r15 is unpredictable, so refused.

template <bool Load, bool Byte, bool Pre, bool Up, bool Wb, Shift K>
Handler transfer_handler(uint32_t rd) {
  if constexpr (Load && !Byte) {
    if (rd == 15) return &single_transfer<Load, Byte, Pre, Up, Wb, K, true>;
  }
  return &single_transfer<Load, Byte, Pre, Up, Wb, K, false>;
}

void transfer_registers(Decoded& d, uint32_t op, bool writeback) {
  d.rn = field(op, 16);
  d.rd = field(op, 12);
  d.rm = field(op, 0);
  if (writeback && d.rn == 15) d.fn = &undefined_instruction;
}

// P U B W L from bits 24-20; P = 0 always writes back (W = 1 there is the user-mode form,
// the same access on a card without memory protection).
template <bool Pre, bool Up, bool Byte, bool W, bool Load>
void decode_transfer_immediate(Decoded& d, uint32_t op, uint32_t) {
  constexpr bool kWb = W || !Pre;
  d.imm = op & 0xFFF;
  d.fn = transfer_handler<Load, Byte, Pre, Up, kWb, Shift::Imm>(field(op, 12));
  transfer_registers(d, op, kWb);
}

template <bool Pre, bool Up, bool Byte, bool W, bool Load, int Type>
void decode_transfer_register(Decoded& d, uint32_t op, uint32_t) {
  constexpr bool kWb = W || !Pre;
  const uint32_t rd = field(op, 12);
  d.imm = (op >> 7) & 31;
  if constexpr (Type == 0) {
    d.fn = d.imm ? transfer_handler<Load, Byte, Pre, Up, kWb, Shift::LslImm>(rd)
                 : transfer_handler<Load, Byte, Pre, Up, kWb, Shift::Reg>(rd);
  } else if constexpr (Type == 1 || Type == 2) {
    if (d.imm == 0) d.imm = 32;
    d.fn = transfer_handler < Load, Byte, Pre, Up, kWb,
    Type == 1 ? Shift::LsrImm : Shift::AsrImm > (rd);
  } else {
    d.fn = d.imm ? transfer_handler<Load, Byte, Pre, Up, kWb, Shift::RorImm>(rd)
                 : transfer_handler<Load, Byte, Pre, Up, kWb, Shift::Rrx>(rd);
  }
  transfer_registers(d, op, kWb);
}

// P U I W L from bits 24-20, SH from bits 6-5. Post-indexed with W set, r15 as Rd or Rm, and
// the signed stores (LDRD/STRD on later cores) are refused.
template <bool Pre, bool Up, bool Imm, bool W, bool Load, int SH>
void decode_half_transfer(Decoded& d, uint32_t op, uint32_t) {
  constexpr Half kTypes[] = {Half::H, Half::H, Half::SB, Half::SH};
  constexpr bool kWb = W || !Pre;
  if constexpr ((!Load && SH != 1) || (!Pre && W)) {
    d.fn = &undefined_instruction;
  } else {
    d.imm = (field(op, 8) << 4) | field(op, 0);
    d.fn = &half_transfer<Load, kTypes[SH], Pre, Up, kWb, Imm>;
    transfer_registers(d, op, kWb);
    if (d.rd == 15 || (!Imm && (d.rm == 15 || field(op, 8) != 0))) d.fn = &undefined_instruction;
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
  if constexpr (!S) {
    d.fn = Load ? &load_multiple<Pre, Up, W> : &store_multiple<Pre, Up, W>;
  } else {
    if (pc_loaded) {
      d.fn = &load_multiple_restore<Pre, Up, W>;
    } else {
      d.fn = W ? &undefined_instruction : &transfer_user_bank<Load, Pre, Up>;
    }
  }
  if (d.imm == 0 || (W && d.rn == 15)) d.fn = &undefined_instruction;
}

template <bool Link>
void decode_branch(Decoded& d, uint32_t op, uint32_t addr) {
  const int32_t offset = static_cast<int32_t>(op << 8) >> 6;
  d.imm = addr + 8 + static_cast<uint32_t>(offset);
  d.fn = &branch<Link>;
}

void decode_swi(Decoded& d, uint32_t op, uint32_t) {
  d.imm = op & 0xFFFFFF;
  d.fn = &software_interrupt;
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
    d.fn = &undefined_instruction;
    return;
  }
  kDecoders[((op >> 16) & 0xFF0) | ((op >> 4) & 15)](d, op, addr);
}

}  // namespace card::cpu
