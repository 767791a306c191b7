#include "card/cpu/disassemble.h"

#include <array>
#include <bit>
#include <cstdio>
#include <utility>

#include "card/cpu/decode.h"

namespace card::cpu {
namespace {

using Formatter = std::string (*)(uint32_t op, uint32_t addr);

constexpr const char* kRegisters[16] = {"r0", "r1", "r2", "r3", "r4", "r5", "r6", "r7",
                                        "r8", "r9", "sl", "fp", "ip", "sp", "lr", "pc"};
constexpr const char* kConditions[16] = {"eq", "ne", "cs", "cc", "mi", "pl", "vs", "vc",
                                         "hi", "ls", "ge", "lt", "gt", "le", "",   ""};
constexpr const char* kOpcodes[16] = {"and", "eor", "sub", "rsb", "add", "adc", "sbc", "rsc",
                                      "tst", "teq", "cmp", "cmn", "orr", "mov", "bic", "mvn"};
constexpr const char* kShifts[4] = {"lsl", "lsr", "asr", "ror"};

constexpr uint32_t field(uint32_t op, int lsb) {
  return (op >> lsb) & 15;
}
constexpr bool bit(uint32_t op, int n) {
  return (op >> n) & 1;
}

std::string reg(uint32_t n) {
  return kRegisters[n & 15];
}

std::string cond(uint32_t op) {
  return kConditions[op >> 28];
}

std::string hex(uint32_t v, int digits = 0) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%0*x", digits, v);
  return buf;
}

// A value in a comment once it is large, as objdump adds one.
void note_value(int32_t v, std::string& comment) {
  if (v > 32 || v < -16) comment = hex(static_cast<uint32_t>(v));
}

// A rotated immediate, as signed decimal; a value encoded with more rotation than it needs
// shows its encoding, so that it reassembles to the same word.
std::string rotated_immediate(uint32_t op, std::string& comment) {
  const uint32_t rotate = field(op, 8) * 2, immed = op & 0xFF;
  const uint32_t value = std::rotr(immed, static_cast<int>(rotate));
  uint32_t least = 0;
  while (least < 32 && std::rotl(value, static_cast<int>(least)) > 0xFF) least += 2;
  note_value(static_cast<int32_t>(value), comment);
  if (least != rotate) return "#" + std::to_string(immed) + ", " + std::to_string(rotate);
  return "#" + std::to_string(static_cast<int32_t>(value));
}

// A transfer's immediate offset, with its sign.
std::string offset_immediate(uint32_t imm, bool up, std::string& comment) {
  note_value(up ? static_cast<int32_t>(imm) : -static_cast<int32_t>(imm), comment);
  return std::string("#") + (up ? "" : "-") + std::to_string(imm);
}

std::string with_comment(std::string text, const std::string& comment) {
  return comment.empty() ? text : text + "\t@ " + comment;
}

std::string instruction(const std::string& mnemonic, const std::string& operands) {
  return operands.empty() ? mnemonic : mnemonic + "\t" + operands;
}

// The shifted register of a data-processing or transfer operand, without the register itself
// when it is not shifted: ", lsl #3", ", lsr r3", ", rrx", "".
std::string shift_suffix(uint32_t op, bool by_register) {
  const uint32_t type = (op >> 5) & 3;
  if (by_register) return std::string(", ") + kShifts[type] + " " + reg(field(op, 8));
  uint32_t amount = (op >> 7) & 31;
  if (amount == 0) {
    if (type == 0) return "";
    if (type == 3) return ", rrx";
    amount = 32;
  }
  return std::string(", ") + kShifts[type] + " #" + std::to_string(amount);
}

std::string format_undefined(uint32_t op, uint32_t) {
  return "undefined\t" + hex(op, 8);
}

// Data processing. MOV of a shifted register reads as the shift itself (lsl r0, r1, #2).
std::string format_data_processing(uint32_t op, uint32_t) {
  const uint32_t opcode = (op >> 21) & 15;
  const bool compare = opcode >= 8 && opcode <= 11;
  const bool s = bit(op, 20) && !compare;
  const std::string suffix = std::string(s ? "s" : "") + cond(op);
  std::string comment;
  if (op == 0xE1A00000) return "nop\t\t\t@ (mov r0, r0)";
  const std::string rd = reg(field(op, 12)), rn = reg(field(op, 16)), rm = reg(field(op, 0));
  if (!bit(op, 25) && opcode == 13 && (op & 0xFF0) != 0) {
    const bool by_register = bit(op, 4);
    const uint32_t type = (op >> 5) & 3;
    const uint32_t amount = (op >> 7) & 31;
    if (!by_register && type == 3 && amount == 0)
      return instruction("rrx" + suffix, rd + ", " + rm);
    const std::string shift = shift_suffix(op, by_register);
    const std::string by = by_register ? reg(field(op, 8)) : shift.substr(shift.rfind(' ') + 1);
    return instruction(kShifts[type] + suffix, rd + ", " + rm + ", " + by);
  }
  std::string operand;
  if (bit(op, 25)) {
    operand = rotated_immediate(op, comment);
  } else {
    operand = rm + shift_suffix(op, bit(op, 4));
  }
  std::string operands;
  if (compare) {
    operands = rn + ", " + operand;
  } else if (opcode == 13 || opcode == 15) {
    operands = rd + ", " + operand;
  } else {
    operands = rd + ", " + rn + ", " + operand;
  }
  return with_comment(instruction(kOpcodes[opcode] + suffix, operands), comment);
}

std::string psr_name(uint32_t op) {
  return bit(op, 22) ? "SPSR" : "CPSR";
}

std::string format_mrs(uint32_t op, uint32_t) {
  return instruction("mrs" + cond(op), reg(field(op, 12)) + ", " + psr_name(op));
}

std::string psr_fields(uint32_t op) {
  std::string name = psr_name(op) + "_";
  constexpr char kLetters[] = {'c', 'x', 's', 'f'};
  for (int i = 3; i >= 0; --i) {
    if (bit(op, 16 + i)) name += kLetters[i];
  }
  return name;
}

std::string format_msr(uint32_t op, uint32_t) {
  std::string comment;
  const std::string source = bit(op, 25) ? rotated_immediate(op, comment) : reg(field(op, 0));
  return with_comment(instruction("msr" + cond(op), psr_fields(op) + ", " + source), comment);
}

std::string format_multiply(uint32_t op, uint32_t) {
  const bool accumulate = bit(op, 21);
  const std::string suffix = std::string(bit(op, 20) ? "s" : "") + cond(op);
  std::string operands = reg(field(op, 16)) + ", " + reg(field(op, 0)) + ", " + reg(field(op, 8));
  if (accumulate) operands += ", " + reg(field(op, 12));
  return instruction((accumulate ? "mla" : "mul") + suffix, operands);
}

std::string format_multiply_long(uint32_t op, uint32_t) {
  const std::string name = std::string(bit(op, 22) ? "s" : "u") + (bit(op, 21) ? "mlal" : "mull");
  const std::string suffix = std::string(bit(op, 20) ? "s" : "") + cond(op);
  return instruction(name + suffix, reg(field(op, 12)) + ", " + reg(field(op, 16)) + ", " +
                                        reg(field(op, 0)) + ", " + reg(field(op, 8)));
}

std::string format_swap(uint32_t op, uint32_t) {
  return instruction(
      std::string("swp") + (bit(op, 22) ? "b" : "") + cond(op),
      reg(field(op, 12)) + ", " + reg(field(op, 0)) + ", [" + reg(field(op, 16)) + "]");
}

// The address of a transfer from its base and offset text: [rn, off], [rn, off]!, [rn], off.
std::string address(uint32_t op, const std::string& offset, bool zero_offset) {
  const std::string base = "[" + reg(field(op, 16));
  const bool pre = bit(op, 24), up = bit(op, 23);
  if (!pre) return base + "], " + offset;
  if (zero_offset && up && !bit(op, 21)) return base + "]";
  return base + ", " + offset + "]" + (bit(op, 21) ? "!" : "");
}

std::string format_single_transfer(uint32_t op, uint32_t addr) {
  const bool load = bit(op, 20), byte = bit(op, 22), pre = bit(op, 24), up = bit(op, 23);
  const bool user = !pre && bit(op, 21);
  const uint32_t rn = field(op, 16), rd = field(op, 12);
  const std::string sign = up ? "" : "-";
  const uint32_t imm = op & 0xFFF;
  if (!bit(op, 25) && rn == 13 && !byte && imm == 4) {
    const std::string one = "{" + reg(rd) + "}\t\t@ (";
    if (!load && pre && !up && bit(op, 21))
      return instruction("push" + cond(op),
                         one + "str" + cond(op) + " " + reg(rd) + ", [sp, #-4]!)");
    if (load && !pre && up && !bit(op, 21))
      return instruction("pop" + cond(op), one + "ldr" + cond(op) + " " + reg(rd) + ", [sp], #4)");
  }
  const std::string name =
      std::string(load ? "ldr" : "str") + (byte ? "b" : "") + (user ? "t" : "") + cond(op);
  std::string comment;
  std::string offset;
  if (bit(op, 25)) {
    offset = sign + reg(field(op, 0)) + shift_suffix(op, false);
  } else {
    offset = offset_immediate(imm, up, comment);
    if (rn == 15 && pre && !bit(op, 21)) comment = hex(addr + 8 + (up ? imm : 0u - imm));
  }
  return with_comment(
      instruction(name, reg(rd) + ", " + address(op, offset, !bit(op, 25) && imm == 0)), comment);
}

std::string format_half_transfer(uint32_t op, uint32_t addr) {
  constexpr const char* kTypes[] = {"", "h", "sb", "sh"};
  const bool load = bit(op, 20), pre = bit(op, 24), up = bit(op, 23), imm_form = bit(op, 22);
  const std::string name = std::string(load ? "ldr" : "str") + kTypes[(op >> 5) & 3] + cond(op);
  const std::string sign = up ? "" : "-";
  const uint32_t imm = (field(op, 8) << 4) | field(op, 0);
  std::string comment;
  std::string offset;
  if (imm_form) {
    offset = offset_immediate(imm, up, comment);
    if (field(op, 16) == 15 && pre && !bit(op, 21)) comment = hex(addr + 8 + (up ? imm : 0u - imm));
  } else {
    offset = sign + reg(field(op, 0));
  }
  return with_comment(
      instruction(name, reg(field(op, 12)) + ", " + address(op, offset, imm_form && imm == 0)),
      comment);
}

std::string register_list(uint32_t list) {
  std::string text = "{";
  for (uint32_t n = 0; n < 16; ++n) {
    if (!(list & (1u << n))) continue;
    if (text.size() > 1) text += ", ";
    text += reg(n);
  }
  return text + "}";
}

std::string format_block(uint32_t op, uint32_t) {
  constexpr const char* kModes[] = {"da", "ia", "db", "ib"};  // P U
  const bool load = bit(op, 20), writeback = bit(op, 21), user = bit(op, 22);
  const uint32_t rn = field(op, 16), mode = (op >> 23) & 3;
  const std::string list = register_list(op & 0xFFFF) + (user ? "^" : "");
  // The stack forms: pop and push, or the full-descending names for a single register.
  const bool stack = rn == 13 && writeback && !user;
  const bool single = std::popcount(op & 0xFFFF) == 1;
  if (stack && load && mode == 1) {
    return single ? instruction("ldmfd" + cond(op), "sp!, " + list)
                  : instruction("pop" + cond(op), list);
  }
  if (stack && !load && mode == 2) {
    return single ? instruction("stmfd" + cond(op), "sp!, " + list)
                  : instruction("push" + cond(op), list);
  }
  // Increment-after is named on stores with write-back or the user bank only, as objdump
  // names it.
  const std::string kind = mode == 1 && (load || !(writeback || user)) ? "" : kModes[mode];
  return instruction(std::string(load ? "ldm" : "stm") + kind + cond(op),
                     reg(rn) + (writeback ? "!" : "") + ", " + list);
}

std::string format_branch(uint32_t op, uint32_t addr) {
  const int32_t offset = static_cast<int32_t>(op << 8) >> 6;
  return instruction(std::string(bit(op, 24) ? "bl" : "b") + cond(op),
                     hex(addr + 8 + static_cast<uint32_t>(offset)));
}

std::string format_swi(uint32_t op, uint32_t) {
  return instruction("svc" + cond(op), hex(op & 0xFFFFFF, 8));
}

// The formatter for index I = bits 27-20 : bits 7-4, chosen as the decode table chooses.
template <uint32_t I>
constexpr Formatter pick() {
  constexpr uint32_t hi = I >> 4, lo = I & 15;
  constexpr bool b20 = hi & 1;
  constexpr int opcode = (hi >> 1) & 15;
  constexpr bool compare = opcode >= 8 && opcode <= 11;
  switch (hi >> 5) {
    case 0:
      if constexpr (lo == 9) {
        if constexpr ((hi & 0xFC) == 0x00) return &format_multiply;
        if constexpr ((hi & 0xF8) == 0x08) return &format_multiply_long;
        if constexpr ((hi & 0xFB) == 0x10) return &format_swap;
        return &format_undefined;
      } else if constexpr ((lo & 9) == 9) {
        return &format_half_transfer;
      } else if constexpr (compare && !b20) {
        if constexpr (lo == 0 && (hi & 0xFB) == 0x10) return &format_mrs;
        if constexpr (lo == 0 && (hi & 0xFB) == 0x12) return &format_msr;
        return &format_undefined;
      } else {
        return &format_data_processing;
      }
    case 1:
      if constexpr (compare && !b20) {
        if constexpr ((hi & 0xFB) == 0x32) return &format_msr;
        return &format_undefined;
      } else {
        return &format_data_processing;
      }
    case 2:
      return &format_single_transfer;
    case 3:
      if constexpr (lo & 1) return &format_undefined;
      return &format_single_transfer;
    case 4:
      return &format_block;
    case 5:
      return &format_branch;
    case 7:
      if constexpr (hi & 16) return &format_swi;
      return &format_undefined;
    default:
      return &format_undefined;
  }
}

template <size_t... I>
constexpr std::array<Formatter, sizeof...(I)> make_table(std::index_sequence<I...>) {
  return {pick<I>()...};
}

constexpr std::array<Formatter, 4096> kFormatters = make_table(std::make_index_sequence<4096>{});

}  // namespace

std::string disassemble(uint32_t op, uint32_t addr) {
  if (!defined(op)) return format_undefined(op, addr);
  return kFormatters[((op >> 16) & 0xFF0) | ((op >> 4) & 15)](op, addr);
}

}  // namespace card::cpu
