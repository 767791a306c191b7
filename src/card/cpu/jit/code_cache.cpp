#include "card/cpu/jit/code_cache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <stdexcept>

#include "card/cpu/control.h"
#include "card/cpu/data_processing.h"
#include "card/cpu/decode.h"
#include "card/cpu/dispatch.h"
#include "card/cpu/flags.h"

namespace card::cpu::jit {
namespace {

using namespace Xbyak::util;

// Registers held across the translated code (all callee-saved in the host's calling
// convention, so they survive the calls into the interpreter's handlers).
const Xbyak::Reg64 kCore = rbx, kRam = rbp, kBudget = r12, kBlocks = r13, kPages = r14,
                   kShared = r15;

// Host registers that hold guest registers within a block (caller-saved: spilled to Core
// around every call and at every exit).
const Xbyak::Reg32 kCacheRegs[] = {r10d, r11d, edi};

constexpr int reg_offset(uint32_t n) {
  return static_cast<int>(offsetof(Core, r) + 4 * n);
}
constexpr int kFlags = offsetof(Core, flags);
constexpr int kHit = offsetof(Shared, hit);

constexpr uint32_t bits(uint32_t op, int lsb, int width) {
  return (op >> lsb) & ((1u << width) - 1);
}

// Where the carry out of the shifter is: in r8 (0 or 1), a constant, or the C flag as it was.
enum Carry : int { kCarryKept = -1, kCarryZero = 0, kCarryOne = 1, kCarryInR8 = 2 };

// Whether a block ends after op: at a branch or a write to r15 that always happens (one that
// may not is a side exit and the block goes on), and after what always stops.
bool ends_block(const uint32_t op, bool refused) {
  if (refused) return true;
  const uint32_t kind = bits(op, 25, 3);
  if (kind == 7 && (op & (1u << 24))) return true;  // SWI
  if (bits(op, 28, 4) != 14) return false;
  if (kind == 5) return true;                                // B, BL
  if (kind == 4) return (op & (1u << 20)) && (op & 0x8000);  // LDM with r15
  if (kind == 2 || kind == 3) return (op & (1u << 20)) && bits(op, 12, 4) == 15;
  if (kind <= 1) {
    const uint32_t opcode = bits(op, 21, 4);
    const bool compare = opcode >= kTst && opcode <= kCmn;
    return !compare && bits(op, 12, 4) == 15;
  }
  return false;
}

bool is_refused(const Decoded& d) {
  return d.fn == &threaded<&undefined_instruction> || d.fn == &conditional<&undefined_instruction>;
}

}  // namespace

CodeCache::CodeCache(Core& c, size_t bytes)
    : Xbyak::CodeGenerator(bytes), core_(c), maxSize_(bytes) {
  for (uint32_t n = 0; n < 16; ++n) memory_.push_back(dword[kCore + reg_offset(n)]);
  setDefaultJmpNEAR(true);
  emit_trampoline();
}

void CodeCache::retire(void* entry, const void* stale) {
  const auto from = reinterpret_cast<uintptr_t>(entry) + 5;
  const auto offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(stale) - from);
  auto* at = static_cast<uint8_t*>(entry);
  at[0] = 0xE9;  // jmp rel32
  std::memcpy(at + 1, &offset, 4);
}

void CodeCache::clear() {
  setSize(trampoline_size_);
}

CodeCache::Mark CodeCache::mark() {
  marks_.push_back(kUnbound);
  return {static_cast<uint32_t>(marks_.size() - 1)};
}

void CodeCache::bind(Mark m) {
  marks_[m.id] = getSize();
}

// A near jump (rel32) to m, patched by patch_jumps().
void CodeCache::jump(Jump kind, Mark m) {
  if (kind == kJmp) {
    db(0xE9);
  } else {
    db(0x0F);
    db(0x80 | kind);
  }
  fixups_.push_back({m.id, getSize()});
  dd(0);
}

// Points every jump written since the marks were last emptied at its mark, and empties them.
void CodeCache::patch_jumps() {
  for (const Fixup& f : fixups_) {
    const size_t to = marks_[f.mark];
    if (to == kUnbound) throw std::logic_error("translated code jumps to an unbound mark");
    rewrite(f.at, static_cast<uint32_t>(to - (f.at + 4)), 4);
  }
  fixups_.clear();
  marks_.clear();
}

// enter(core, entry, shared): saves the host's registers, loads the fixed ones and jumps to
// the block. Every way out comes back through exit_ with the reason in eax.
void CodeCache::emit_trampoline() {
  enter_ = getCurr<uint32_t (*)(Core*, const void*, Shared*)>();
  for (const auto& r : {rbx, rbp, r12, r13, r14, r15}) push(r);
  sub(rsp, 8);
  mov(kCore, rdi);
  mov(kRam, qword[rdi + offsetof(Core, ram)]);
  mov(kPages, qword[rdi + offsetof(Core, code_pages)]);
  mov(kShared, rdx);
  mov(kBudget, qword[rdx + offsetof(Shared, budget)]);
  mov(kBlocks, qword[rdx + offsetof(Shared, blocks)]);
  jmp(rsi);

  // eax: the next pc, the budget already settled. Runs its block when there is one.
  indirect_ = getCurr();
  const Mark exit_pc = mark();
  mov(dword[kCore + reg_offset(15)], eax);
  cmp(eax, core_.code_words * 4);
  jump(kJae, exit_pc);
  shr(eax, 2);
  mov(rax, qword[kBlocks + rax * 8]);
  test(rax, rax);
  jump(kJz, exit_pc);
  jmp(rax);

  bind(exit_pc);
  mov(eax, kExitPc);
  exit_ = getCurr();
  mov(qword[kShared + offsetof(Shared, budget)], kBudget);
  add(rsp, 8);
  for (const auto& r : {r15, r14, r13, r12, rbp, rbx}) pop(r);
  ret();
  patch_jumps();

  // After a handler's call, with ecx the instructions of the block after its own. eax: a pc
  // other than the next (kStopped: the instruction stopped and did not complete either).
  leave_other_ = getCurr();
  add(kBudget, rcx);
  cmp(eax, kStopped);
  jne(indirect_);
  add(kBudget, 1);
  mov(eax, kExitStop);
  jmp(exit_);
  // eax: the next pc, after a store into translated code.
  leave_hit_ = getCurr();
  mov(dword[kShared + kHit], 0);
  add(kBudget, rcx);
  jmp(indirect_);
  trampoline_size_ = getSize();
}

uint32_t CodeCache::scan(uint32_t pc) {
  insns_.clear();
  const uint32_t page_end = (pc | ((1u << kBlockPageShift) - 1)) + 1;
  for (uint32_t at = pc; insns_.size() < kMaxBlock && at != page_end; at += 4) {
    if ((at >> 2) >= core_.code_words) break;
    uint32_t op;
    std::memcpy(&op, core_.ram + at, 4);
    Decoded& d = core_.code[at >> 2];
    if (!d.fn) {
      decode(d, op, at);
      core_.code_pages[at >> kCodePageShift] |= kPageDecoded;
    }
    insns_.push_back({at, op, &d, is_refused(d)});
    if (ends_block(op, insns_.back().refused)) break;
  }
  return static_cast<uint32_t>(insns_.size());
}

const void* CodeCache::translate(void* const* blocks, const void** stale) {
  blocks_ = blocks;
  loop_budget_ = {kNoMark};
  tails_.clear();
  const uint32_t pc = insns_.front().pc;
  choose_cached();
  const auto n = static_cast<uint32_t>(insns_.size());
  align(16);
  dd(n);
  const void* entry = getCurr();
  const Mark no_budget = mark();
  start_ = pc;
  sub(kBudget, n);
  jump(kJb, no_budget);
  emit_fill();
  body_ = mark();
  bind(body_);
  // Flags packed last by an instruction that ran unconditionally are still in eax when the
  // next one tests its condition.
  bool ready = false;
  for (size_t i = 0; i < insns_.size(); ++i) {
    flags_in_eax_ = ready;
    packed_ = false;
    emit_instruction(i);
    ready = packed_ && insns_[i].d->cond == 14;
  }
  flags_in_eax_ = false;
  emit_goto(insns_.back().pc + 4, n);
  bind(no_budget);
  add(kBudget, n);
  *stale = getCurr();
  mov(dword[kCore + reg_offset(15)], pc);
  mov(eax, kExitPc);
  jmp(exit_);
  if (loop_budget_.id != kNoMark) {
    bind(loop_budget_);
    add(kBudget, n);
    emit_spill();
    mov(dword[kCore + reg_offset(15)], pc);
    mov(eax, kExitPc);
    jmp(exit_);
  }
  // Copied out: a slow path's call adds a tail of its own.
  for (size_t k = 0; k < tails_.size(); ++k) {
    const Tail t = tails_[k];
    if (t.kind == Tail::kLeave) {
      emit_leave(t);
    } else {
      bind(t.a);
      emit_call(t.i, &t.b);
    }
  }
  patch_jumps();
  return entry;
}

// Gives back to the budget what the block took for the instructions after completed ones.
void CodeCache::emit_give_back(size_t completed) {
  const size_t rest = insns_.size() - completed;
  if (rest) add(kBudget, static_cast<uint32_t>(rest));
}

void CodeCache::emit_goto(uint32_t target, size_t completed) {
  if (target == start_) {
    // A loop within the block, its registers kept (whatever drops the block leaves it first).
    if (loop_budget_.id == kNoMark) loop_budget_ = mark();
    sub(kBudget, static_cast<uint32_t>(completed));
    jump(kJb, loop_budget_);
    jump(kJmp, body_);
    return;
  }
  emit_give_back(completed);
  emit_spill();
  if ((target >> 2) < core_.code_words && blocks_[target >> 2]) {
    jmp(blocks_[target >> 2]);  // dropped blocks' entries are made to leave at once
    return;
  }
  if ((target >> 2) < core_.code_words) {
    const Mark miss = mark();
    mov(rax, qword[kBlocks + (target >> 2) * 8]);
    test(rax, rax);
    jump(kJz, miss);
    jmp(rax);
    bind(miss);
  }
  mov(dword[kCore + reg_offset(15)], target);
  mov(eax, kExitPc);
  jmp(exit_);
}

// The target in eax; spill when the registers held in host registers are newer than Core's.
void CodeCache::emit_goto_computed(size_t completed, bool spill) {
  emit_give_back(completed);
  if (spill) emit_spill();
  jmp(indirect_);
}

// The guest registers a block keeps in host registers: the most used, up to one per host
// register, among those named at least twice.
void CodeCache::choose_cached() {
  std::array<int, 16> uses{};
  for (const Insn& in : insns_) {
    const uint32_t op = in.op, kind = bits(op, 25, 3);
    if (kind <= 3) {
      ++uses[bits(op, 16, 4)];
      ++uses[bits(op, 12, 4)];
    }
    if (kind == 0 || kind == 3) ++uses[bits(op, 0, 4)];
    if (kind == 0 && (op & 0x10)) ++uses[bits(op, 8, 4)];
    if (kind == 4) {
      ++uses[bits(op, 16, 4)];
      for (uint32_t n = 0; n < 16; ++n) uses[n] += (op >> n) & 1;
    }
  }
  uses[15] = 0;
  host_of_.fill(-1);
  cached_.clear();
  for (size_t k = 0; k < std::size(kCacheRegs); ++k) {
    const auto most =
        static_cast<uint32_t>(std::max_element(uses.begin(), uses.end()) - uses.begin());
    if (uses[most] < 2) break;
    host_of_[most] = static_cast<int8_t>(k);
    cached_.push_back(most);
    uses[most] = 0;
  }
}

const Xbyak::Operand& CodeCache::reg(uint32_t n) const {
  return host_of_[n] >= 0 ? static_cast<const Xbyak::Operand&>(kCacheRegs[host_of_[n]])
                          : memory_[n];
}

void CodeCache::emit_spill() {
  for (uint32_t n : cached_) mov(memory_[n], kCacheRegs[host_of_[n]]);
}

void CodeCache::emit_fill() {
  for (uint32_t n : cached_) mov(kCacheRegs[host_of_[n]], memory_[n]);
}

void CodeCache::emit_instruction(size_t i) {
  const Insn& in = insns_[i];
  if (!in.refused) {
    const uint32_t kind = bits(in.op, 25, 3);
    bool done = false;
    if (kind == 5) {
      emit_branch(i);
      return;
    }
    if (kind <= 1) done = emit_multiply(i) || emit_half_transfer(i) || emit_data_processing(i);
    if (kind == 2 || kind == 3) done = emit_single_transfer(i);
    if (kind == 4) done = emit_block_transfer(i);
    if (done) return;
  }
  emit_call(i, nullptr);
}

// The interpreter's handler for instruction i, which tests the condition itself. Its result
// is the next pc: the one after goes on (to resume when given: the slow path of a translated
// instruction), any other leaves the block, and a store into translated code leaves it after
// this instruction.
void CodeCache::emit_call(size_t i, const Mark* resume) {
  const Insn in = insns_[i];
  const Mark other = mark(), hit = mark();
  emit_spill();
  mov(dword[kCore + reg_offset(15)], in.pc + 8);
  mov(rdi, kCore);
  mov(rsi, reinterpret_cast<uintptr_t>(in.d));
  mov(edx, in.pc);
  xor_(ecx, ecx);
  mov(rax, reinterpret_cast<uintptr_t>(in.d->fn));
  call(rax);
  cmp(eax, in.pc + 4);
  jump(kJnz, other);
  cmp(dword[kShared + kHit], 0);
  jump(kJnz, hit);
  emit_fill();
  if (resume) jump(kJmp, *resume);
  tails_.push_back({Tail::kLeave, static_cast<uint32_t>(i), other, hit});
}

void CodeCache::emit_leave(const Tail& t) {
  const auto rest = static_cast<uint32_t>(insns_.size() - t.i - 1);
  bind(t.a);
  mov(ecx, rest);
  jmp(leave_other_);
  bind(t.b);
  mov(ecx, rest);
  jmp(leave_hit_);
}

// Jumps to skip unless cond passes on the flags in Core::flags.
void CodeCache::emit_condition(uint32_t cond, Mark skip) {
  static constexpr uint32_t kBit[] = {kZ, kC, kN, kV};
  const bool in_eax = flags_in_eax_;
  flags_in_eax_ = false;
  if (cond < 8) {
    if (in_eax) {
      test(eax, kBit[cond / 2]);
    } else {
      test(dword[kCore + kFlags], kBit[cond / 2]);
    }
    jump(cond % 2 ? kJnz : kJz, skip);
    return;
  }
  if (!in_eax) mov(eax, dword[kCore + kFlags]);
  shr(eax, 28);
  mov(ecx, kConditions[cond]);
  bt(ecx, eax);
  jump(kJae, skip);
}

void CodeCache::emit_load_reg(const Xbyak::Reg32& r, uint32_t n, uint32_t pc_value) {
  if (n == 15) {
    mov(r, pc_value);
  } else {
    mov(r, reg(n));
  }
}

// NZCV from the host's flags after an add or a subtract (whose host carry is a borrow).
// Result registers other than eax are kept.
void CodeCache::emit_arith_flags(bool subtract) {
  if (subtract) cmc();
  lahf();
  seto(al);
  // SF ZF at bits 15 14, CF at 8, OF at 0: one multiply moves them to 31 30 29 28.
  and_(eax, 0xC101);
  imul(eax, eax, 0x10210000);
  and_(eax, kFlagBits);
  mov(dword[kCore + kFlags], eax);
  packed_ = true;
}

// N and Z from edx, C as carry says, V kept.
void CodeCache::emit_logical_flags(int carry) {
  mov(eax, dword[kCore + kFlags]);
  and_(eax, carry == kCarryKept ? kC | kV : kV);
  cmp(edx, 1);
  sbb(esi, esi);
  and_(esi, kZ);
  or_(eax, esi);
  mov(esi, edx);
  and_(esi, kN);
  or_(eax, esi);
  if (carry == kCarryOne) or_(eax, kC);
  if (carry == kCarryInR8) {
    movzx(r8d, r8b);
    shl(r8d, 29);
    or_(eax, r8d);
  }
  mov(dword[kCore + kFlags], eax);
  packed_ = true;
}

// The register operand of op shifted by an immediate, into ecx; with want_carry the carry out
// as *carry says.
void CodeCache::emit_shifted(uint32_t op, uint32_t pc, bool want_carry, int* carry) {
  const uint32_t amount = bits(op, 7, 5), type = bits(op, 5, 2);
  emit_load_reg(ecx, bits(op, 0, 4), pc + 8);
  *carry = kCarryKept;
  if (type == 0 && amount == 0) return;
  *carry = kCarryInR8;
  switch (type) {
    case 0:
      shl(ecx, amount);
      break;
    case 1:
      if (amount) {
        shr(ecx, amount);
      } else {
        bt(ecx, 31);
        if (want_carry) setc(r8b);
        mov(ecx, 0);
        return;
      }
      break;
    case 2:
      sar(ecx, amount ? amount : 31);
      if (!amount) {
        if (want_carry) {
          mov(r8d, ecx);
          and_(r8d, 1);
        }
        return;
      }
      break;
    default:
      if (amount) {
        ror(ecx, amount);
      } else {
        bt(dword[kCore + kFlags], 29);
        rcr(ecx, 1);
      }
      break;
  }
  if (want_carry) setc(r8b);
}

bool CodeCache::emit_data_processing(size_t i) {
  const Insn in = insns_[i];
  const uint32_t op = in.op;
  const bool imm = op & (1u << 25), s = op & (1u << 20);
  const uint32_t opcode = bits(op, 21, 4), rd = bits(op, 12, 4), rn = bits(op, 16, 4);
  const bool compare = opcode >= kTst && opcode <= kCmn;
  if (!imm && (op & 0x10)) return false;  // shift by a register
  if (compare && !s) return false;        // status transfers
  if (rd == 15 && !compare && s) return false;
  const bool logical = is_logical(static_cast<int>(opcode));
  const Mark skip = mark();
  if (in.d->cond != 14) emit_condition(in.d->cond, skip);

  int carry = kCarryKept;
  if (imm && rn != 15 && (opcode == kCmp || opcode == kCmn)) {
    const uint32_t value = std::rotr(op & 0xFF, static_cast<int>(bits(op, 8, 4) * 2));
    if (opcode == kCmp) {
      cmp(reg(rn), value);
    } else {
      mov(edx, reg(rn));
      add(edx, value);
    }
    emit_arith_flags(opcode == kCmp);
    bind(skip);
    return true;
  }
  if (imm) {
    const uint32_t rotate = bits(op, 8, 4) * 2;
    const uint32_t value = std::rotr(op & 0xFF, static_cast<int>(rotate));
    mov(ecx, value);
    if (rotate) carry = static_cast<int>(value >> 31);
  } else {
    emit_shifted(op, in.pc, s && logical, &carry);
  }
  if (opcode != kMov && opcode != kMvn) emit_load_reg(edx, rn, in.pc + 8);
  switch (opcode) {
    case kAnd:
    case kTst:
      and_(edx, ecx);
      break;
    case kEor:
    case kTeq:
      xor_(edx, ecx);
      break;
    case kOrr:
      or_(edx, ecx);
      break;
    case kBic:
      not_(ecx);
      and_(edx, ecx);
      break;
    case kMov:
      mov(edx, ecx);
      break;
    case kMvn:
      mov(edx, ecx);
      not_(edx);
      break;
    case kSub:
    case kCmp:
      sub(edx, ecx);
      break;
    case kRsb:
      sub(ecx, edx);
      mov(edx, ecx);
      break;
    case kAdd:
    case kCmn:
      add(edx, ecx);
      break;
    case kAdc:
      bt(dword[kCore + kFlags], 29);
      adc(edx, ecx);
      break;
    case kSbc:
      bt(dword[kCore + kFlags], 29);
      cmc();
      sbb(edx, ecx);
      break;
    default:  // kRsc
      bt(dword[kCore + kFlags], 29);
      cmc();
      sbb(ecx, edx);
      mov(edx, ecx);
      break;
  }
  if (s) {
    if (logical) {
      emit_logical_flags(carry);
    } else {
      emit_arith_flags(opcode == kSub || opcode == kCmp || opcode == kRsb || opcode == kSbc ||
                       opcode == kRsc);
    }
  }
  if (!compare) {
    if (rd == 15) {
      mov(eax, edx);
      and_(eax, ~3u);
      emit_goto_computed(i + 1, true);
    } else {
      mov(reg(rd), edx);
    }
  }
  bind(skip);
  return true;
}

// MUL, MLA and the long multiplies without S (the interpreter has refused r15 already).
bool CodeCache::emit_multiply(size_t i) {
  const Insn in = insns_[i];
  const uint32_t op = in.op;
  if ((op & 0x0E0000F0) != 0x00000090 || bits(op, 24, 1)) return false;
  const bool wide = op & (1u << 23), accumulate = op & (1u << 21), s = op & (1u << 20);
  const uint32_t rd = bits(op, 16, 4), rn = bits(op, 12, 4), rs = bits(op, 8, 4),
                 rm = bits(op, 0, 4);
  if (wide && s) return false;
  const Mark skip = mark();
  if (in.d->cond != 14) emit_condition(in.d->cond, skip);
  if (wide) {
    mov(eax, reg(rm));
    if (op & (1u << 22)) {
      imul(reg(rs));
    } else {
      mul(reg(rs));
    }
    if (accumulate) {
      add(eax, reg(rn));
      adc(edx, reg(rd));
    }
    mov(reg(rn), eax);
    mov(reg(rd), edx);
  } else {
    mov(edx, reg(rm));
    imul(edx, reg(rs));
    if (accumulate) add(edx, reg(rn));
    if (s) emit_logical_flags(kCarryKept);
    mov(reg(rd), edx);
  }
  bind(skip);
  return true;
}

// Jumps to instruction i's slow path (the interpreter's handler, resuming after it) unless
// address is in RAM below end, aligned to align, and for a store on a page holding no code.
CodeCache::Mark CodeCache::emit_checked_access(size_t i, const Xbyak::Reg32& address, uint32_t end,
                                               uint32_t align, bool store) {
  const Mark slow = mark(), resume = mark();
  cmp(address, end);
  jump(kJae, slow);
  if (align > 1) {
    test(address, align - 1);
    jump(kJnz, slow);
  }
  if (store) {
    mov(eax, address);
    shr(eax, kCodePageShift);
    cmp(byte[kPages + rax], 0);
    jump(kJnz, slow);
  }
  tails_.push_back({Tail::kSlow, static_cast<uint32_t>(i), slow, resume});
  return resume;
}

bool CodeCache::emit_single_transfer(size_t i) {
  const Insn in = insns_[i];
  const uint32_t op = in.op;
  const bool reg_offset_form = op & (1u << 25), pre = op & (1u << 24), up = op & (1u << 23),
             byte_wide = op & (1u << 22), load = op & (1u << 20);
  const bool writeback = (op & (1u << 21)) || !pre;
  const uint32_t rn = bits(op, 16, 4), rd = bits(op, 12, 4);
  if (load && rd == 15 && byte_wide) return false;
  const Mark skip = mark();
  if (in.d->cond != 14) emit_condition(in.d->cond, skip);
  emit_load_reg(edx, rn, in.pc + 8);
  if (reg_offset_form) {
    int carry;
    emit_shifted(op, in.pc, false, &carry);
    mov(r9d, edx);
    if (up) {
      add(r9d, ecx);
    } else {
      sub(r9d, ecx);
    }
  } else {
    const uint32_t offset = op & 0xFFF;
    lea(r9d, ptr[rdx + static_cast<int32_t>(up ? offset : 0u - offset)]);
  }
  const Xbyak::Reg32 address = pre ? r9d : edx;
  const Xbyak::Reg64 at = pre ? r9 : rdx;
  const uint32_t end = static_cast<uint32_t>(byte_wide ? core_.ram_size : core_.word_end);
  const Mark resume = emit_checked_access(i, address, end, byte_wide ? 1 : 4, !load);
  if (load) {
    if (byte_wide) {
      movzx(eax, byte[kRam + at]);
    } else {
      mov(eax, dword[kRam + at]);
    }
    if (writeback) mov(reg(rn), r9d);
    if (rd == 15) {
      and_(eax, ~3u);
      emit_goto_computed(i + 1, true);
    } else {
      mov(reg(rd), eax);
    }
  } else {
    emit_load_reg(eax, rd, in.pc + 12);
    if (byte_wide) {
      mov(byte[kRam + at], al);
    } else {
      mov(dword[kRam + at], eax);
    }
    if (writeback) mov(reg(rn), r9d);
  }
  bind(resume);
  bind(skip);
  return true;
}

// LDRH, STRH, LDRSB, LDRSH.
bool CodeCache::emit_half_transfer(size_t i) {
  const Insn in = insns_[i];
  const uint32_t op = in.op;
  if ((op & 0x0E000090) != 0x00000090 || bits(op, 5, 2) == 0) return false;
  const bool pre = op & (1u << 24), up = op & (1u << 23), imm = op & (1u << 22),
             load = op & (1u << 20);
  const bool writeback = (op & (1u << 21)) || !pre;
  const uint32_t rn = bits(op, 16, 4), rd = bits(op, 12, 4), sh = bits(op, 5, 2);
  const Mark skip = mark();
  if (in.d->cond != 14) emit_condition(in.d->cond, skip);
  emit_load_reg(edx, rn, in.pc + 8);
  if (imm) {
    const uint32_t offset = (bits(op, 8, 4) << 4) | bits(op, 0, 4);
    lea(r9d, ptr[rdx + static_cast<int32_t>(up ? offset : 0u - offset)]);
  } else {
    mov(ecx, reg(bits(op, 0, 4)));
    mov(r9d, edx);
    if (up) {
      add(r9d, ecx);
    } else {
      sub(r9d, ecx);
    }
  }
  const Xbyak::Reg32 address = pre ? r9d : edx;
  const Xbyak::Reg64 at = pre ? r9 : rdx;
  const bool signed_byte = sh == 2;
  const uint32_t end = static_cast<uint32_t>(signed_byte ? core_.ram_size : core_.half_end);
  const Mark resume = emit_checked_access(i, address, end, signed_byte ? 1 : 2, !load);
  if (load) {
    if (sh == 1) movzx(eax, word[kRam + at]);
    if (sh == 2) movsx(eax, byte[kRam + at]);
    if (sh == 3) movsx(eax, word[kRam + at]);
    if (writeback) mov(reg(rn), r9d);
    mov(reg(rd), eax);
  } else {
    mov(eax, reg(rd));
    mov(word[kRam + at], ax);
    if (writeback) mov(reg(rn), r9d);
  }
  bind(resume);
  bind(skip);
  return true;
}

// LDM and STM without the S bit, in the interpreter's order: the whole range checked first
// (and for a store, that no page of it holds code), LDM's write-back before the loads so
// that a loaded base wins, STM's after the first store so that only a base lowest in the list
// is stored as it was.
bool CodeCache::emit_block_transfer(size_t i) {
  const Insn in = insns_[i];
  const uint32_t op = in.op;
  const bool pre = op & (1u << 24), up = op & (1u << 23), s = op & (1u << 22),
             writeback = op & (1u << 21), load = op & (1u << 20);
  const uint32_t rn = bits(op, 16, 4), list = op & 0xFFFF;
  const auto bytes = static_cast<uint32_t>(4 * std::popcount(list));
  if (s || bytes > core_.word_end) return false;
  const Mark skip = mark();
  if (in.d->cond != 14) emit_condition(in.d->cond, skip);
  const uint32_t start = up ? (pre ? 4 : 0) : (pre ? 0 : 4) - bytes;
  emit_load_reg(edx, rn, in.pc + 8);
  lea(esi, ptr[rdx + static_cast<int32_t>(start)]);
  and_(esi, ~3u);
  const Mark slow = mark(), resume = mark();
  cmp(esi, static_cast<uint32_t>(core_.word_end) - bytes);
  jump(kJa, slow);
  const int32_t moved = static_cast<int32_t>(up ? bytes : 0u - bytes);
  if (load) {
    if (writeback) {
      lea(r9d, ptr[rdx + moved]);
      mov(reg(rn), r9d);
    }
    int at = 0;
    for (uint32_t rest = list; rest; rest &= rest - 1, at += 4) {
      const auto n = static_cast<uint32_t>(std::countr_zero(rest));
      if (n == 15) {
        mov(ecx, dword[kRam + rsi + at]);
      } else {
        mov(eax, dword[kRam + rsi + at]);
        mov(reg(n), eax);
      }
    }
    if (list & 0x8000) {
      mov(eax, ecx);
      and_(eax, ~3u);
      emit_goto_computed(i + 1, true);
    }
  } else {
    for (int end : {0, static_cast<int>(bytes) - 1}) {
      lea(eax, ptr[rsi + end]);
      shr(eax, kCodePageShift);
      cmp(byte[kPages + rax], 0);
      jump(kJnz, slow);
    }
    lea(r9d, ptr[rdx + moved]);
    int at = 0;
    for (uint32_t rest = list; rest; rest &= rest - 1, at += 4) {
      const auto n = static_cast<uint32_t>(std::countr_zero(rest));
      if (n == 15) {
        mov(eax, in.pc + 12);
      } else if (n == rn && writeback && at > 0) {
        mov(eax, r9d);
      } else {
        mov(eax, reg(n));
      }
      mov(dword[kRam + rsi + at], eax);
    }
    if (writeback) mov(reg(rn), r9d);
  }
  bind(resume);
  tails_.push_back({Tail::kSlow, static_cast<uint32_t>(i), slow, resume});
  bind(skip);
  return true;
}

void CodeCache::emit_branch(size_t i) {
  const Insn in = insns_[i];
  const Mark skip = mark();
  if (in.d->cond != 14) emit_condition(in.d->cond, skip);
  if (in.op & (1u << 24)) mov(reg(14), in.pc + 4);
  emit_goto(in.d->imm, i + 1);
  bind(skip);
}

}  // namespace card::cpu::jit
