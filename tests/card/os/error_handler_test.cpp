// OS_ChangeEnvironment's error handler: a program that installs one gets every error that no X
// SWI takes (from the PC, its own faults, OS_GenerateError) in its buffer and runs on at the
// handler; the default reports at the supervisor, and each program starts with it.
#include "card/os/os_fixture.h"

namespace card::test {
namespace {

constexpr uint32_t kX = 0x20000;
constexpr uint32_t kChangeEnvironment = 0x40;
constexpr uint32_t kHandler = 0x9000;  // the handler's code, put there by the test
constexpr uint32_t kBuffer = 0xA000;
constexpr uint32_t kName = 0xB000;
constexpr uint32_t kR0 = 0x4400;  // the R0 the handler asks for

class CardErrorHandler : public CardOs {
 protected:
  // The handler keeps its R0 in r4 and exits.
  void SetUp() override {
    CardOs::SetUp();
    poke(kHandler, bytes({mov_reg(4, 0), swi(0x11)}));
    poke(kName, "NAME");
  }
  static uint32_t mov_reg(int rd, int rm) {
    return 0xE1A00000u | uint32_t(rd) << 12 | uint32_t(rm);
  }

  // Installs the handler, then runs `code`.
  void run_with_handler(const std::vector<uint32_t>& code) {
    std::vector<uint32_t> all{mov(0, 6), mov(1, kHandler), mov(2, kR0), mov(3, kBuffer),
                              swi(kChangeEnvironment)};
    all.insert(all.end(), code.begin(), code.end());
    run(all);
  }
  // After the handler's exit: the PC word, the error number and the text in its buffer.
  void expect_caught(uint32_t pc, uint32_t number, const std::string& text) {
    ASSERT_EQ(host.next_request(), 0x18) << host.output;
    EXPECT_EQ(card.cpu().reg(4), kR0);
    uint32_t word = 0;
    card.cpu().read32(kBuffer, word);
    EXPECT_EQ(word, pc);
    card.cpu().read32(kBuffer + 4, word);
    EXPECT_EQ(word, number);
    const std::vector<uint8_t> t = peek(kBuffer + 8, text.size() + 1);
    EXPECT_EQ(std::string(t.begin(), t.end()), text + '\0');
  }
};

TEST_F(CardErrorHandler, TheDefaultsAreReadBackAndTheNewValuesReturnTheOld) {
  run({mov(0, 6), mov(1, 0), mov(2, 0), mov(3, 0), swi(kChangeEnvironment), mov_reg(4, 1),
       mov_reg(5, 2), mov_reg(6, 3), mov(1, kHandler), mov(2, kR0), mov(3, kBuffer),
       swi(kChangeEnvironment), mov(1, 0), mov(2, 0), mov(3, 0), swi(kChangeEnvironment),
       swi(0x11)});
  ASSERT_EQ(host.next_request(), 0x18);
  const cpu::Arm& a = card.cpu();
  EXPECT_EQ(a.reg(4), os::Workspace::kDefaultErrorHandler);
  EXPECT_EQ(a.reg(5), 0u);
  EXPECT_EQ(a.reg(6), os::Workspace::kErrorBuffer);
  EXPECT_EQ(a.reg(1), kHandler);
  EXPECT_EQ(a.reg(2), kR0);
  EXPECT_EQ(a.reg(3), kBuffer);
}

TEST_F(CardErrorHandler, AnErrorFromThePcReachesTheHandler) {
  run_with_handler({mov(0, 0x40), mov(1, kName), swi(0x0D), swi(0x11)});
  expect_request({0x12, 0x40, 'N', 'A', 'M', 'E', 0x0D});
  reply({0x00});
  host.error(0xA2, "Can't open");
  expect_caught(kLoad + 4 * 8, 0xA2, "Can't open");
}

TEST_F(CardErrorHandler, FaultsAndGeneratedErrorsReachTheHandler) {
  run_with_handler({mov(0, 0), kUndefined});
  expect_caught(kLoad + 4 * 6, 0x80000000u, "Undefined instruction at &00008018");

  boot();
  card.cpu().write32(kName, 0x123);
  poke(kName + 4, "Oops");
  run_with_handler({mov(0, kName), swi(0x2B)});
  expect_caught(kLoad + 4 * 7, 0x123, "Oops");
}

TEST_F(CardErrorHandler, AnXSwiStillTakesItsOwnError) {
  run_with_handler({mov(0, 0x40), mov(1, kName), swi(kX | 0x0D), mrs(5), swi(0x11)});
  expect_request({0x12, 0x40, 'N', 'A', 'M', 'E', 0x0D});
  reply({0x00});
  host.error(0xA2, "Can't open");
  ASSERT_EQ(host.next_request(), 0x18);
  EXPECT_TRUE(card.cpu().reg(5) & 0x10000000u);  // V after the SWI
  EXPECT_EQ(card.cpu().reg(4), 0u) << "the handler did not run";
}

TEST_F(CardErrorHandler, AHandlerOrBufferOutsideMemoryLeavesTheErrorToTheSupervisor) {
  for (const auto& [handler, buffer] : {std::pair{kHandler, 0x40000000u}, {0x40000000u, kBuffer}}) {
    boot();
    host.output.clear();
    run({mov(0, 6), mov(1, handler), mov(2, kR0), mov(3, buffer), swi(kChangeEnvironment),
         mov(0, 0), kUndefined});
    expect_exit(1);
    ASSERT_EQ(host.next_request(), 0x00) << host.output;
    EXPECT_NE(host.output.find("Undefined instruction at &00008018\n\r*"), std::string::npos)
        << host.output;
  }
}

TEST_F(CardErrorHandler, OtherHandlersAreRefusedAndEachProgramStartsWithTheDefault) {
  run({mov(0, 6), mov(1, kHandler), mov(2, kR0), mov(3, kBuffer), swi(kChangeEnvironment),
       mov(0, 9), swi(kX | kChangeEnvironment), mrs(5), swi(0x11)});
  ASSERT_EQ(host.next_request(), 0x18);
  EXPECT_TRUE(card.cpu().reg(5) & 0x10000000u);  // V after the SWI
  EXPECT_EQ(peek(card.cpu().reg(0), 4), (std::vector<uint8_t>{0xE7, 0x01, 0, 0}));

  run({mov(0, 0), kUndefined});  // the next program: its fault is shown at the prompt
  expect_exit(1);
  ASSERT_EQ(host.next_request(), 0x00) << host.output;
  EXPECT_NE(host.output.find("Undefined instruction at &00008004\n\r*"), std::string::npos)
      << host.output;
}

}  // namespace
}  // namespace card::test
