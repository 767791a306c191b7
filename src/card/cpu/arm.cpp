/*
 * Owns the ARM's state and RAM and runs its instructions through a translator or an interpreter.
 * run() picks the debugger's path first, then the translator if there is one, then the
 * interpreter. Decoded instructions are cached per word of RAM, so writes through the block
 * functions also invalidate the words they cover. Between runs r15 holds the address of the next
 * instruction, and take_exception relies on that.
 */
#include "card/cpu/arm.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "card/cpu/bus.h"
#include "card/cpu/core.h"
#include "card/cpu/decode.h"
#include "card/cpu/dispatch.h"
#include "card/cpu/interpreter.h"
#include "card/cpu/jit/translator.h"

namespace card::cpu {
namespace {

// calloc'd so that untouched RAM and code entries cost no pages.
template <typename T>
T* zeroed(size_t n) {
  void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
  if (!p) throw std::bad_alloc();
  return static_cast<T*>(p);
}

bool in_ram(const Core& c, uint32_t a, size_t n) {
  // Subtracting instead of adding a and n keeps a huge n from wrapping past the check.
  return a <= c.ram_size && n <= c.ram_size - a;
}

void invalidate_range(Core& c, uint32_t a, size_t n) {
  // An empty range must leave here, since a + n - 1 would wrap when a is 0. Two bytes at 0x1003
  // invalidate the words at 0x1000 and 0x1004.
  if (n == 0) return;
  for (uint64_t w = a >> 2; w <= (a + n - 1) >> 2; ++w)
    invalidate(c, static_cast<uint32_t>(w << 2));
}

}  // namespace

bool jit_available() {
#ifdef VANTREL_JIT
  return true;
#else
  return false;
#endif
}

// Another value of the variable is ignored. Asking for the translator in a build without it still
// ends in the interpreter, because set_backend falls back.
Backend default_backend() {
  const char* chosen = std::getenv("VANTREL_CPU");
  if (chosen && std::strcmp(chosen, "interpreter") == 0) return Backend::Interpreter;
  if (chosen && std::strcmp(chosen, "jit") == 0) return Backend::Jit;
  return jit_available() ? Backend::Jit : Backend::Interpreter;
}

Arm::Arm(size_t ram_bytes, Backend backend) : core_(std::make_unique<Core>()) {
  if (ram_bytes > (size_t{1} << 32)) throw std::invalid_argument("ARM RAM above 4 GiB");
  Core& c = *core_;
  c.ram = zeroed<uint8_t>(ram_bytes);
  // The entries round up but code_words rounds down, so a partial last word is never run: 10 bytes
  // give 3 entries, a word_end of 8 and 2 code words.
  c.code = zeroed<Decoded>((ram_bytes + 3) / 4);
  c.code_pages = zeroed<uint8_t>((ram_bytes >> kCodePageShift) + 1);
  c.ram_size = ram_bytes;
  c.half_end = ram_bytes & ~size_t{1};
  c.word_end = ram_bytes & ~size_t{3};
  c.code_words = static_cast<uint32_t>(ram_bytes / 4);
  // Copies of the core's values, which move assignment must carry over along with the core.
  ram_ = c.ram;
  ram_bytes_ = c.ram_size;
  code_lines_ = c.code_pages;
  reset();
  set_backend(backend);
}

Arm::~Arm() = default;
Arm::Arm(Arm&&) noexcept = default;
Arm& Arm::operator=(Arm&& other) noexcept {
  jit_.reset();  // before the core it works on
  core_ = std::move(other.core_);
  ram_ = other.ram_;
  ram_bytes_ = other.ram_bytes_;
  code_lines_ = other.code_lines_;
  jit_ = std::move(other.jit_);
  debug_ = std::move(other.debug_);
  return *this;
}

// Clears the registers, banks and flags but leaves RAM and decoded code alone. Execution restarts
// at address 0 in supervisor mode with both interrupts masked.
void Arm::reset() {
  Core& c = *core_;
  std::memset(c.r, 0, sizeof c.r);
  std::memset(c.bank_r13_r14, 0, sizeof c.bank_r13_r14);
  std::memset(c.usr_r8_r12, 0, sizeof c.usr_r8_r12);
  std::memset(c.fiq_r8_r12, 0, sizeof c.fiq_r8_r12);
  std::memset(c.spsr_bank, 0, sizeof c.spsr_bank);
  c.flags = 0;
  c.control = kI | kF | kSvc;
}

uint32_t Arm::reg(int n) const {
  return core_->r[n & 15];
}

void Arm::set_reg(int n, uint32_t v) {
  core_->r[n & 15] = (n & 15) == 15 ? v & ~3u : v;
}

uint32_t Arm::cpsr() const {
  return core_->cpsr();
}

void Arm::set_cpsr(uint32_t v) {
  Core& c = *core_;
  // An invalid mode keeps the current one while the other bits of v still apply.
  if (!valid_mode(v & kModeBits)) v = (v & ~kModeBits) | c.mode();
  c.write_cpsr(v);
}

uint32_t Arm::spsr() const {
  Core& c = *core_;
  return has_spsr(c.mode()) ? c.spsr() : 0;
}

void Arm::set_spsr(uint32_t v) {
  Core& c = *core_;
  if (has_spsr(c.mode())) c.spsr() = v;
}

// Call it with r15 at the next instruction. A SWI at 0x8000 has already left r15 at 0x8004, so its
// offset is 0; an IRQ there gets 0x8008, from which a handler returns by subtracting 4.
void Arm::take_exception(Exception e) {
  struct Entry {
    uint32_t mode, vector, lr_offset, mask;
  };
  static constexpr Entry kEntries[] = {
      {kSvc, 0x00, 0, kI | kF},  // Reset
      {kUnd, 0x04, 4, kI},       // Undefined
      {kSvc, 0x08, 0, kI},       // Swi
      {kAbt, 0x0C, 4, kI},       // PrefetchAbort
      {kAbt, 0x10, 8, kI},       // DataAbort
      {kIrq, 0x18, 4, kI},       // Irq
      {kFiq, 0x1C, 4, kI | kF},  // Fiq
  };
  Core& c = *core_;
  const Entry& entry = kEntries[static_cast<int>(e)];
  const uint32_t old_cpsr = c.cpsr();
  const uint32_t lr = c.r[15] + entry.lr_offset;
  // The mode must change before the SPSR and r14 are written, since both are banked, while the old
  // CPSR and the return address are taken beforehand.
  c.switch_mode(entry.mode);
  c.control |= entry.mask;
  c.spsr() = old_cpsr;
  c.r[14] = lr;
  c.r[15] = entry.vector;
}

bool Arm::read16(uint32_t a, uint16_t& v) const {
  uint8_t b[2];
  if (!read_block(a, b, 2)) return false;
  v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool Arm::read32(uint32_t a, uint32_t& v) const {
  uint8_t b[4];
  if (!read_block(a, b, 4)) return false;
  v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return true;
}

// Gives the length of the stretch from a, at most max bytes, whose pages have no code mark, so 0
// if the first page has one. Outside RAM the pointer is left unset.
size_t Arm::plain_run(uint32_t a, size_t max, uint8_t*& at) const {
  if (a >= ram_bytes_) return 0;
  const size_t stop = std::min(ram_bytes_, size_t{a} + max);
  size_t end = a;
  while (end < stop && !code_lines_[end >> kCodePageShift])
    end = ((end >> kCodePageShift) + 1) << kCodePageShift;
  at = ram_ + a;
  // The loop steps by whole pages and can pass the limit, hence the clamp.
  return std::min(end, stop) - a;
}

void Arm::code_stored(uint32_t a) {
  invalidate(*core_, a);
}

bool Arm::write16(uint32_t a, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return write_block(a, b, 2);
}

bool Arm::write32(uint32_t a, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
  return write_block(a, b, 4);
}

bool Arm::read_block(uint32_t a, void* dst, size_t n) const {
  const Core& c = *core_;
  if (!in_ram(c, a, n)) return false;
  if (n) std::memcpy(dst, c.ram + a, n);
  return true;
}

bool Arm::write_block(uint32_t a, const void* src, size_t n) {
  Core& c = *core_;
  if (!in_ram(c, a, n)) return false;
  // The bytes go in before the old decodings are dropped; a range outside RAM changes neither.
  if (n) std::memcpy(c.ram + a, src, n);
  invalidate_range(c, a, n);
  return true;
}

size_t Arm::ram_size() const {
  return core_->ram_size;
}

RunResult Arm::run(uint64_t max_instructions) {
  // The debugger's points and steps are served by the interpreter: while any is set, every run
  // is interpreted whatever the back end.
  if (debug_.active()) [[unlikely]]
    return run_debug(max_instructions);
  if (jit_) return jit_->run(max_instructions);
  return interpret(max_instructions);
}

RunResult Arm::interpret(uint64_t max_instructions) {
  return card::cpu::interpret(*core_, max_instructions);
}

void Arm::forget_translations() {
#ifdef VANTREL_JIT
  if (jit_) jit_->flush();
#endif
}

size_t Arm::translated_blocks() const {
#ifdef VANTREL_JIT
  if (jit_) return jit_->blocks();
#endif
  return 0;
}

void Arm::set_backend(Backend b) {
#ifdef VANTREL_JIT
  if (b == Backend::Jit && jit::Translator::fits(*core_)) {
    // An existing translator is kept, with the blocks it has.
    if (!jit_) jit_ = std::make_unique<jit::Translator>(*core_);
    return;
  }
#endif
  (void)b;
  jit_.reset();
}

Backend Arm::backend() const {
  return jit_ ? Backend::Jit : Backend::Interpreter;
}

// Runs chains of handlers until the budget is spent or something stops them. A fetch beyond the
// last whole word stops with a prefetch abort and counts no instruction.
RunResult interpret(Core& c, uint64_t max_instructions) {
  RunResult result{Stop::Budget, 0};
  uint32_t pc = c.r[15];
  uint64_t executed = 0;
  while (executed < max_instructions) {
    if ((pc >> 2) >= c.code_words) {
      result.reason = Stop::PrefetchAbort;
      result.fault_address = pc;
      break;
    }
    Decoded& d = c.code[pc >> 2];
    // Decoding waits until a word is first reached; the page mark then makes plain_run stop short
    // of that page.
    if (!d.fn) {
      decode(d, word_at(c, pc), pc);
      c.code_pages[pc >> kCodePageShift] |= kPageDecoded;
    }
    // A chain of up to kChain instructions; c.left tells how far it went.
    const auto chain =
        static_cast<uint32_t>(std::min<uint64_t>(kChain, max_instructions - executed));
    // Running code sees r15 two instructions ahead.
    c.r[15] = pc + 8;
    c.left = chain - 1;
    const uint32_t end = d.fn(c, d, pc, chain - 1);
    if (end == kStopped) [[unlikely]] {
      // Leaves out the instruction that stopped: a chain of 8 with 5 left had completed 2. A SWI
      // counts as executed, so it adds one and moves on, and the next run resumes after it.
      executed += chain - 1 - c.left;
      pc = c.stop_pc;
      result.reason = c.stop;
      if (c.stop == Stop::DataAbort) result.fault_address = c.fault;
      if (c.stop == Stop::Swi) {
        result.swi = c.swi;
        pc += 4;
        ++executed;
      }
      break;
    }
    // A chain that ends normally includes its last instruction: 8 with 5 left means 3.
    executed += chain - c.left;
    pc = end;
  }
  c.r[15] = pc;
  result.executed = executed;
  return result;
}

}  // namespace card::cpu
