// Differential tests: the same instruction streams on our core and on unicorn (QEMU's ARM,
// CPU model arm926), comparing registers, flags and memory afterwards.
//
// arm926 is ARMv5TE. The streams keep to what ARMv4 and ARMv5TE define alike; where the
// architecture leaves a choice to the core, ours follows the ARMv4 cores and unicorn differs,
// and the generator avoids the case:
// - STR or STM of r15 stores the instruction + 12 here (ARM7TDMI, StrongARM); unicorn stores + 8.
// - A register-specified shift reads r15 as the instruction + 12 here; unicorn reads + 8.
// - STM with write-back and the base in the list but not lowest stores the new base here, the
//   original on unicorn.
// - Loads into r15 with bit 0 set switch unicorn to Thumb (ARMv5); ARMv4 ignores bits 1-0.
// - Rd of TST/TEQ/CMP/CMN and Rn of MOV/MVN should be zero: ignored here, refused by unicorn.
// - Unaligned words and halfwords: ARMv4 rotates a loaded word and aligns stores and halfwords;
//   unicorn accesses the unaligned bytes (and faults SWP). The hand-checked cases cover these.
// - The Q flag (CPSR bit 27) is ARMv5's; here bits 27-8 read as zero.
// - ARMv5 instructions (BLX, CLZ, LDRD, QADD, ...), the NV condition and the coprocessor
//   space are undefined here.
#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "card/cpu/arm.h"
#include "card/cpu/disassemble.h"

namespace card::cpu::test {
namespace {

constexpr uint32_t kRam = 64 * 1024;
constexpr uint32_t kCode = 0x1000;
constexpr uint32_t kDataStart = 0x4000, kDataEnd = 0xC000;
constexpr uint32_t kBase11 = 0x6000, kBase12 = 0xA000;  // r11, r12: the transfers' bases
constexpr uint32_t kSwiEnd = 0xef000000;

// The privileged modes the streams switch between, all with an SPSR and r13/r14 of their own
// (FIQ's banked r8-r12 are checked by hand in modes_test.cpp).
constexpr uint32_t kBankModes[] = {kIrq, kSvc, kAbt, kUnd};

struct Machine {
  std::array<uint32_t, 15> r;
  uint32_t cpsr;
  std::array<std::array<uint32_t, 3>, 4> banks;  // r13, r14, SPSR of each of kBankModes
  std::vector<uint8_t> data;
  bool operator==(const Machine&) const = default;
};

// Registers an instruction may write: r10 (a small index), r11 and r12 (bases) stay put.
constexpr int kFree[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 13, 14};

class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  uint32_t bits(int n) { return static_cast<uint32_t>(rng_()) & ((1u << n) - 1); }
  uint32_t word() { return static_cast<uint32_t>(rng_()); }
  bool chance(int percent) { return static_cast<int>(rng_() % 100) < percent; }
  uint32_t free_reg() { return kFree[rng_() % std::size(kFree)]; }
  uint32_t any_reg() { return bits(4) % 15; }
  uint32_t base_reg() { return chance(50) ? 11 : 12; }
  uint32_t cond() { return chance(70) ? 14 : bits(4) % 15; }

  // One instruction at index i of a stream of n (before the final SWI).
  uint32_t instruction(int i, int n) {
    const uint32_t c = cond() << 28;
    switch (rng_() % 15) {
      case 0:
      case 1:
      case 2:
        return c | data_processing();
      case 3:
        return c | multiply();
      case 4:
      case 5:
        return c | single_transfer();
      case 6:
        return c | half_transfer();
      case 7:
        return c | block_transfer();
      case 8:
        return c | (0x01000090 | bits(1) << 22 | base_reg() << 16 | free_reg() << 12 | any_reg());
      case 9: {
        const uint32_t skip = std::min<uint32_t>(bits(2), static_cast<uint32_t>(n - i - 1));
        return c | 0x0A000000 | bits(1) << 24 | ((skip - 1) & 0xFFFFFF);
      }
      case 10:  // mrs rd, cpsr; msr cpsr_f, r10 (r10's bits 31-24 are zero)
        return c | (chance(50) ? 0x010F0000 | free_reg() << 12 : 0x0128F00A);
      case 11:  // msr cpsr_c, #mode: another bank
        return c | 0x0321F0C0 | kBankModes[rng_() % 4];
      case 13:  // subs pc, pc, #4: an exception return (CPSR = SPSR) to the next instruction
        return c | 0x025FF004;
      case 12:  // mrs rd, spsr; msr spsr_f, #NZCV << 28
        return c | (chance(50) ? 0x014F0000 | free_reg() << 12 : 0x0368F400 | bits(4) << 4);
      default:  // msr cpsr_f, #NZCV << 28: ARMv5's Q flag (bit 27) stays clear
        return c | 0x0328F400 | bits(4) << 4;
    }
  }

 private:
  uint32_t data_processing() {
    const uint32_t op = bits(4);
    const bool compare = op >= 8 && op <= 11;
    const uint32_t s = compare ? 1 : bits(1);
    const uint32_t head = op << 21 | s << 20 | sbz_fields(op, any_reg() << 16 | free_reg() << 12);
    switch (rng_() % 3) {
      case 0:
        return head | 1u << 25 | bits(12);
      case 1: {  // immediate shift; r15 may be read (+ 8 on both cores)
        const uint32_t rm = chance(5) ? 15 : any_reg();
        const uint32_t rn = (head & 0xF0000) && chance(5) ? 0xF0000 : 0;
        return head | rn | bits(5) << 7 | bits(2) << 5 | rm;
      }
      default:
        return head | any_reg() << 8 | bits(2) << 5 | 1u << 4 | any_reg();
    }
  }

  // Rd of TST/TEQ/CMP/CMN and Rn of MOV/MVN should be zero; unicorn refuses them otherwise.
 public:
  static uint32_t sbz_fields(uint32_t op, uint32_t rn_rd) {
    if (op >= 8 && op <= 11) return rn_rd & 0xF0000;
    if (op == 13 || op == 15) return rn_rd & 0xF000;
    return rn_rd;
  }

 private:
  uint32_t multiply() {
    const uint32_t rd = free_reg();
    if (chance(40)) {
      const uint32_t accumulate = bits(1);
      const uint32_t rn = accumulate ? any_reg() : 0;  // MUL's Rn should be zero
      return accumulate << 21 | bits(1) << 20 | rd << 16 | rn << 12 | any_reg() << 8 | 0x90 |
             any_reg();
    }
    uint32_t lo = free_reg();
    while (lo == rd) lo = free_reg();
    return 0x00800090 | bits(3) << 20 | rd << 16 | lo << 12 | any_reg() << 8 | any_reg();
  }

  // P U B W L with a base of r11 or r12 and a destination that is neither.
  uint32_t single_transfer() {
    const uint32_t load = bits(1);
    const uint32_t rd = load ? free_reg() : any_reg();
    const uint32_t head = 0x04000000 | bits(4) << 21 | load << 20 | base_reg() << 16 | rd << 12;
    // The bases stay word-aligned; only bytes go to unaligned addresses.
    const bool writeback = !(head & (1u << 24)) || (head & (1u << 21));
    const bool byte = head & (1u << 22);
    if (chance(60)) return head | (byte && !writeback ? bits(8) : bits(6) << 2);
    return head | 1u << 25 | bits(2) << 7 | 10;  // [rn, r10, lsl #0-3]
  }

  uint32_t half_transfer() {
    const uint32_t load = bits(1);
    const uint32_t sh = load ? 1 + bits(2) % 3 : 1;
    const uint32_t pre = bits(1);
    const uint32_t w = pre ? bits(1) : 0;
    const uint32_t rd = load ? free_reg() : any_reg();
    const uint32_t head = pre << 24 | bits(1) << 23 | w << 21 | load << 20 | base_reg() << 16 |
                          rd << 12 | 1u << 7 | sh << 5 | 1u << 4;
    const uint32_t offset = w || !pre ? bits(6) << 2 : bits(7) << 1;
    if (chance(60)) return head | 1u << 22 | (offset & 0xF0) << 4 | (offset & 15);
    return head | 10;
  }

  uint32_t block_transfer() {
    uint32_t list = 0;
    while (!list) {
      for (int r : kFree) list |= (chance(30) ? 1u : 0u) << r;
    }
    return 0x08000000 | bits(2) << 23 | bits(1) << 21 | bits(1) << 20 | base_reg() << 16 | list;
  }

  std::mt19937 rng_;
};

Machine start_state(Generator& g) {
  Machine m;
  for (int n = 0; n < 15; ++n) m.r[n] = g.chance(30) ? g.bits(6) : g.word();
  m.r[10] = g.bits(4) * 4;  // keeps the bases word-aligned
  m.r[11] = kBase11;
  m.r[12] = kBase12;
  m.cpsr = g.bits(4) << 28 | 0xC0 | kBankModes[g.bits(2)];
  for (auto& bank : m.banks)
    bank = {g.word(), g.word(), g.bits(4) << 28 | 0xC0 | kBankModes[g.bits(2)]};
  m.data.resize(kDataEnd - kDataStart);
  for (auto& b : m.data) b = static_cast<uint8_t>(g.bits(8));
  return m;
}

Machine run_ours(const Machine& start, const std::vector<uint32_t>& code) {
  Arm arm(kRam);
  arm.write_block(kCode, code.data(), code.size() * 4);
  arm.write_block(kDataStart, start.data.data(), start.data.size());
  for (int b = 0; b < 4; ++b) {
    arm.set_cpsr(kBankModes[b] | 0xC0);
    arm.set_reg(13, start.banks[b][0]);
    arm.set_reg(14, start.banks[b][1]);
    arm.set_spsr(start.banks[b][2]);
  }
  arm.set_cpsr(start.cpsr);
  for (int n = 0; n < 15; ++n) arm.set_reg(n, start.r[n]);
  arm.set_reg(15, kCode);
  const RunResult r = arm.run(code.size() + 1);
  EXPECT_EQ(r.reason, Stop::Swi) << "stopped at " << std::hex << arm.reg(15);
  Machine m;
  for (int n = 0; n < 15; ++n) m.r[n] = arm.reg(n);
  m.cpsr = arm.cpsr();
  m.data.resize(start.data.size());
  arm.read_block(kDataStart, m.data.data(), m.data.size());
  for (int b = 0; b < 4; ++b) {
    arm.set_cpsr(kBankModes[b] | 0xC0);
    m.banks[b] = {arm.reg(13), arm.reg(14), arm.spsr()};
  }
  return m;
}

// One unicorn engine, reused from stream to stream.
class Unicorn {
 public:
  Unicorn() {
    EXPECT_EQ(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc_), UC_ERR_OK);
    EXPECT_EQ(uc_ctl_set_cpu_model(uc_, UC_CPU_ARM_926), UC_ERR_OK);
    EXPECT_EQ(uc_mem_map(uc_, 0, kRam, UC_PROT_ALL), UC_ERR_OK);
  }
  ~Unicorn() { uc_close(uc_); }
  Unicorn(const Unicorn&) = delete;
  Unicorn& operator=(const Unicorn&) = delete;

  Machine run(const Machine& start, const std::vector<uint32_t>& code) {
    const std::vector<uint32_t> blank(kCodeWords, 0);
    uc_mem_write(uc_, kCode, blank.data(), blank.size() * 4);
    uc_mem_write(uc_, kCode, code.data(), code.size() * 4);
    uc_ctl_remove_cache(uc_, kCode, kCode + kCodeWords * 4);
    uc_mem_write(uc_, kDataStart, start.data.data(), start.data.size());
    for (int b = 0; b < 4; ++b) {
      write(UC_ARM_REG_CPSR, kBankModes[b] | 0xC0);
      write(UC_ARM_REG_SP, start.banks[b][0]);
      write(UC_ARM_REG_LR, start.banks[b][1]);
      write(UC_ARM_REG_SPSR, start.banks[b][2]);
    }
    write(UC_ARM_REG_CPSR, start.cpsr);
    for (int n = 0; n < 15; ++n) write(reg_id(n), start.r[n]);
    const uint32_t end = kCode + 4 * static_cast<uint32_t>(code.size() - 1);
    EXPECT_EQ(uc_emu_start(uc_, kCode, end, 0, 0), UC_ERR_OK);
    Machine m;
    for (int n = 0; n < 15; ++n) uc_reg_read(uc_, reg_id(n), &m.r[n]);
    uint32_t pc = 0;
    uc_reg_read(uc_, UC_ARM_REG_PC, &pc);
    EXPECT_EQ(pc, end);
    uc_reg_read(uc_, UC_ARM_REG_CPSR, &m.cpsr);
    m.cpsr &= 0xF00000FF;  // ARMv5's Q flag and the reserved bits are not ARMv4's
    m.data.resize(start.data.size());
    uc_mem_read(uc_, kDataStart, m.data.data(), m.data.size());
    for (int b = 0; b < 4; ++b) {
      write(UC_ARM_REG_CPSR, kBankModes[b] | 0xC0);
      uc_reg_read(uc_, UC_ARM_REG_SP, &m.banks[b][0]);
      uc_reg_read(uc_, UC_ARM_REG_LR, &m.banks[b][1]);
      uc_reg_read(uc_, UC_ARM_REG_SPSR, &m.banks[b][2]);
    }
    return m;
  }

 private:
  static constexpr uint32_t kCodeWords = 1024;

  void write(int reg, uint32_t v) { uc_reg_write(uc_, reg, &v); }

  static int reg_id(int n) {
    return n == 13 ? UC_ARM_REG_SP : n == 14 ? UC_ARM_REG_LR : UC_ARM_REG_R0 + n;
  }

  uc_engine* uc_ = nullptr;
};

// The stream as it would be listed at kCode, one instruction a line.
std::string listing(const std::vector<uint32_t>& code) {
  std::ostringstream s;
  s << std::hex;
  for (size_t i = 0; i < code.size(); ++i) {
    const uint32_t at = kCode + 4 * static_cast<uint32_t>(i);
    s << "\n  " << at << ":\t" << code[i] << "\t" << disassemble(code[i], at);
  }
  return s.str();
}

// The stream cut after n instructions, ended by the SWI.
std::vector<uint32_t> prefix(const std::vector<uint32_t>& code, size_t n) {
  std::vector<uint32_t> p(code.begin(), code.begin() + static_cast<std::ptrdiff_t>(n));
  p.push_back(kSwiEnd);
  return p;
}

void compare_streams(uint32_t seed, int streams, int length,
                     uint32_t (*make)(Generator&, int, int)) {
  Generator g(seed);
  Unicorn unicorn;
  for (int s = 0; s < streams && !testing::Test::HasFailure(); ++s) {
    std::vector<uint32_t> code;
    for (int i = 0; i < length; ++i) code.push_back(make(g, i, length));
    const Machine start = start_state(g);
    const Machine ours = run_ours(start, prefix(code, code.size()));
    const Machine reference = unicorn.run(start, prefix(code, code.size()));
    if (ours == reference) continue;
    // Name the first instruction after which the two differ (branches may hide it; then the
    // whole stream is shown).
    size_t n = 1;
    while (n < code.size() &&
           run_ours(start, prefix(code, n)) == unicorn.run(start, prefix(code, n)))
      ++n;
    const uint32_t last = kCode + 4 * static_cast<uint32_t>(n - 1);
    SCOPED_TRACE(testing::Message() << "stream" << listing(code) << "\nfirst differs after "
                                    << disassemble(code[n - 1], last));
    for (int r = 0; r < 15; ++r) EXPECT_EQ(ours.r[r], reference.r[r]) << "r" << r;
    EXPECT_EQ(ours.cpsr, reference.cpsr);
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(ours.banks[b], reference.banks[b]) << "r13, r14, SPSR of mode " << kBankModes[b];
    }
    EXPECT_TRUE(ours.data == reference.data) << "memory differs";
  }
}

TEST(Unicorn, SingleInstructionsOfEveryClass) {
  compare_streams(1, 10000, 1, [](Generator& g, int i, int n) { return g.instruction(i, n); });
}

TEST(Unicorn, GeneratedStreams) {
  compare_streams(2, 4000, 40, [](Generator& g, int i, int n) { return g.instruction(i, n); });
}

// Every data-processing word with random fields, Rd kept off r10-r12 and r15 and r15 never
// read through a register-specified shift.
TEST(Unicorn, RandomDataProcessingWords) {
  compare_streams(3, 4000, 20, [](Generator& g, int, int) {
    uint32_t w = g.word() & 0x03FFFFFF;
    const uint32_t op = (w >> 21) & 15;
    if (op >= 8 && op <= 11) w |= 1u << 20;
    w = (w & ~0xFF000u) | Generator::sbz_fields(op, (w & 0xF0000) | g.free_reg() << 12);
    if (!(w & (1u << 25)) && (w & 0x10)) {
      w &= ~0x80u;  // register shift, not the multiply space
      if (((w >> 16) & 15) == 15) w &= ~0x10000u;
      if ((w & 15) == 15) w &= ~1u;
    }
    return g.cond() << 28 | w;
  });
}

}  // namespace
}  // namespace card::cpu::test
