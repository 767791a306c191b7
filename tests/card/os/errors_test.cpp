// Errors from the PC reach the SWI that caused them; faults of a program reach its handler,
// which by default reports them at the supervisor. Nothing a program or the PC does wedges the
// card.
#include <cstring>
#include <random>

#include "card/os/os_fixture.h"

namespace card::test {
namespace {

constexpr uint32_t kName = 0xA000;
constexpr uint32_t kX = 0x20000;

class CardErrors : public CardOs {
 protected:
  // After an error reached the default handler: its text, a new line, the line's end with
  // an error status, the prompt, OSRDCH.
  void expect_reported(const std::string& text) {
    expect_exit(1);
    ASSERT_EQ(host.next_request(), 0x00) << host.output;
    EXPECT_NE(host.output.find(text + "\n\r*"), std::string::npos) << host.output;
  }
};

TEST_F(CardErrors, BadCommandAfterTheOscliReplyIsShownAtThePrompt) {
  type("NOSUCH\r");
  expect_request({0x06, 0x00, 0x00, 0xDA});
  reply({0x00, 0x00, 0x00});
  expect_request(cli_bytes("NOSUCH"));
  reply({0x00});
  host.error(0xFE, "Vantrel: ERROR - Bad command");
  expect_reported("Vantrel: ERROR - Bad command");
}

TEST_F(CardErrors, TheXFormGetsTheErrorOfItsOwnRequest) {
  poke(kName, "NAME");
  run({mov(0, 0x40), mov(1, kName), swi(kX | 0x0D), mrs(4), swi(0x11)});
  expect_request({0x12, 0x40, 'N', 'A', 'M', 'E', 0x0D});
  reply({0x00});
  host.error(0xA2, "Can't open");
  ASSERT_EQ(host.next_request(), 0x18);
  EXPECT_TRUE(card.cpu().reg(4) & 0x10000000u);  // V after the SWI
  const uint32_t block = card.cpu().reg(0);
  EXPECT_EQ(peek(block, 15), (std::vector<uint8_t>{0xA2, 0, 0, 0, 'C', 'a', 'n', '\'', 't', ' ',
                                                   'o', 'p', 'e', 'n', 0}));
}

TEST_F(CardErrors, WithoutTheXBitTheErrorGoesToTheHandler) {
  poke(kName, "NAME");
  run({mov(0, 0x40), mov(1, kName), swi(0x0D), swi(0x11)});
  expect_request({0x12, 0x40, 'N', 'A', 'M', 'E', 0x0D});
  reply({0x00});
  host.error(0xA2, "Can't open");
  expect_reported("Can't open");
  EXPECT_FALSE(card.os().program_running());
}

TEST_F(CardErrors, APcGoneOnToAnotherCallLetsTheProgramRunAtItsFirstPoll) {
  uint64_t calls = 0;
  card.set_pc_progress(&calls);
  run({mov(0, 0x41), mov(1, 9), swi(0x0B), mov(0, 0x42), swi(0x0B), swi(0x11)});
  expect_request({0x10, 0x09, 0x41});
  reply({0x00});
  // Still within the call that served it, one poll may be the start of an error report.
  EXPECT_FALSE(host.status(2) & 0x80);
  ++calls;  // the PC has returned and made another client call
  EXPECT_TRUE(host.status(2) & 0x80);
  expect_request({0x10, 0x09, 0x42});
}

TEST_F(CardErrors, AnErrorInPlaceOfAReplyEndsTheRequest) {
  // OSBPUT that fails: the PC sends no acknowledgement, only the error.
  run({mov(0, 0x41), mov(1, 9), swi(kX | 0x0B), mrs(4), swi(0x11)});
  expect_request({0x10, 0x09, 0x41});
  host.error(0xDE, "Illegal file handle");
  ASSERT_EQ(host.next_request(), 0x18);
  EXPECT_TRUE(card.cpu().reg(4) & 0x10000000u);  // V after the SWI
}

TEST_F(CardErrors, AnOsgbpbCutShortKeepsItsCountsWithTheError) {
  run({mov(0, 3), mov(1, 5), mov(2, 0x9000), mov(3, 100), mov(4, 0), swi(kX | 0x0C), mrs(5),
       swi(0x11)});
  expect_request({0x16, 0, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0x90, 0, 5, 3});
  reply({0, 0, 0, 40, 0, 0, 0, 60, 0, 0, 0x90, 40, 5, 0x80, 0});
  host.error(0xDF, "EOF");
  ASSERT_EQ(host.next_request(), 0x18);
  const cpu::Arm& a = card.cpu();
  EXPECT_TRUE(a.reg(5) & 0x10000000u);  // V after the SWI
  EXPECT_TRUE(a.reg(5) & 0x20000000u);  // and C: cut short
  EXPECT_EQ(a.reg(2), 0x9028u);
  EXPECT_EQ(a.reg(3), 60u);
  EXPECT_EQ(a.reg(4), 40u);
}

TEST_F(CardErrors, AnErrorWhileTheProgramComputesGoesToTheHandler) {
  run({0xEAFFFFFEu});  // B . : runs until interrupted
  host.collect(10);
  host.error(0x11, "Escape");
  expect_reported("Escape");
}

TEST_F(CardErrors, ProgramFaultsAreReportedAndThePromptComesBack) {
  struct Case {
    const char* name;
    std::vector<uint32_t> code;
    const char* text;
  };
  const Case cases[] = {
      {"undefined instruction", {mov(0, 0), kUndefined}, "Undefined instruction at &00008004"},
      {"jump outside memory",
       {mov(1, 0x10000000), mov_pc(1)},
       "Abort on instruction fetch at &10000000"},
      {"load outside memory",
       {mov(1, 0x20000000), ldr(0, 1)},
       "Abort on data transfer at &00008004"},
      {"unknown SWI", {swi(0x1234)}, "SWI &1234 not known"},
      {"string without memory",
       {mov(0, 0x20000000), swi(0x02)},
       "Abort on data transfer at &00008004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boot();
    host.output.clear();
    run(c.code);
    expect_reported(c.text);
  }
}

// A transfer of memory the card does not have (4 MiB here) is refused before any request
// reaches the PC: the X form gets the error, without it the supervisor shows it.
TEST_F(CardErrors, TransfersOfMemoryTheCardLacksAreRefusedBeforeThePcHearsOfThem) {
  struct Case {
    const char* what;
    std::vector<uint32_t> setup;  // R0 to R5 as the SWI takes them; R1 -> "NAME"
    uint32_t swi;
    const char* text;
  };
  const Case cases[] = {
      {"OSFILE save of most of the address space",
       {mov(0, 0), mov(4, 0), mov(5, 0xF0000000), mov(2, 0), mov(3, 0)},
       0x08,
       "Block &00000000 to &F0000000 is not in memory"},
      {"OSFILE save running past the top",
       {mov(0, 0), mov(4, 0x3F0000), mov(5, 0x410000), mov(2, 0), mov(3, 0)},
       0x08,
       "Block &003F0000 to &00410000 is not in memory"},
      {"OSFILE load at an address above memory",
       {mov(0, 0xFF), mov(2, 0x500000), mov(3, 0)},
       0x08,
       "Address &00500000 is not in memory"},
      {"OSGBPB read past the top",
       {mov(0, 3), mov(1, 5), mov(2, 0x3FC000), mov(3, 0x8000), mov(4, 0)},
       0x0C,
       "Block &003FC000 to &00404000 is not in memory"},
      {"OSGBPB write from above memory",
       {mov(0, 2), mov(1, 5), mov(2, 0x800000), mov(3, 1), mov(4, 0)},
       0x0C,
       "Block &00800000 to &00800001 is not in memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool x : {true, false}) {
      boot();
      host.output.clear();
      poke(kName, "NAME");
      std::vector<uint32_t> code{mov(1, kName)};
      code.insert(code.end(), c.setup.begin(), c.setup.end());
      code.push_back(swi((x ? kX : 0) | c.swi));
      code.push_back(mrs(6));
      code.push_back(swi(0x11));
      run(code);
      if (!x) {
        expect_reported(c.text);
        continue;
      }
      ASSERT_EQ(host.next_request(), 0x18) << "no request went to the PC";
      EXPECT_TRUE(card.cpu().reg(6) & 0x10000000u);  // V after the SWI
      const std::vector<uint8_t> t = peek(card.cpu().reg(0) + 4, std::strlen(c.text) + 1);
      EXPECT_EQ(std::string(t.begin(), t.end() - 1), c.text);
    }
  }
}

TEST_F(CardErrors, AnUnknownXSwiReturnsWithV) {
  run({swi(kX | 0x1234), mrs(4), swi(0x11)});
  ASSERT_EQ(host.next_request(), 0x18);
  EXPECT_TRUE(card.cpu().reg(4) & 0x10000000u);  // V after the SWI
  EXPECT_EQ(peek(card.cpu().reg(0), 4), (std::vector<uint8_t>{0xE6, 0x01, 0, 0}));
}

TEST_F(CardErrors, GenerateErrorAndExitWithAnErrorReachTheSupervisor) {
  card.cpu().write32(kName, 0x123);
  poke(kName + 4, "Oops");
  run({mov(0, kName), swi(0x2B)});
  expect_reported("Oops");
  host.output.clear();
  reply({0x00, 0x0D});  // the prompt's OSRDCH: an empty line
  // An empty line still makes the OSBYTE, OSCLI, OSWORD round.
  expect_request({0x06, 0x00, 0x00, 0xDA});
  reply({0, 0, 0});
  expect_request({0x02, 0x0D});
  reply({0x00});
  expect_request({0x08, 0x01, 0x00, 0x05});
  reply({0, 0, 0, 0, 0});
  expect_exit();
  host.output.clear();
  // The error is shown before the exit request, which carries the return code given with it.
  card.cpu().write32(kName + 0x100, 0x58454241u);  // "ABEX"
  run({mov(0, kName), mov(2, kName + 0x100), ldr(1, 2), mov(2, 7), swi(0x11)});
  ASSERT_EQ(host.next_request(), 0x1A);
  EXPECT_TRUE(host.output.ends_with("Oops\n\r")) << host.output;
  EXPECT_EQ(host.read(2), 7);
  ASSERT_EQ(host.next_request(), 0x00);
}

TEST_F(CardErrors, EscapeAtThePromptIsAcknowledged) {
  ASSERT_EQ(host.next_request(), 0x00);
  reply({0x80, 0x1B});
  expect_request({0x04, 0x00, 0x7E});  // OSBYTE 126
  host.escape(false);
  reply({0xFF});
  expect_exit(1);  // the line being typed has ended, with the escape
  ASSERT_EQ(host.next_request(), 0x00);
  EXPECT_NE(host.output.find("Escape\n\r*"), std::string::npos);
}

TEST_F(CardErrors, EscapeStateAndEventsArriveOnRegister1) {
  host.escape(true);
  host.collect(4);
  EXPECT_TRUE(card.os().escape());
  host.escape(false);
  host.collect(4);
  EXPECT_FALSE(card.os().escape());
  for (uint8_t b : {0x00, 0x22, 0x11, 0x05}) host.write(1, b);
  host.collect(4);
  ASSERT_EQ(card.os().events().size(), 1u);
  EXPECT_EQ(card.os().events().front(), (os::Event{0x05, 0x11, 0x22}));
}

TEST_F(CardErrors, GarbageOnThePortsNeverWedgesTheCard) {
  std::mt19937 rng(6);
  for (int i = 0; i < 200000; ++i) {
    const int offset = int(rng() % 8);
    if (rng() % 2)
      host.out(offset, uint8_t(rng()));
    else
      host.in(offset);
  }
  boot();
  type("X\r");
  expect_request({0x06, 0x00, 0x00, 0xDA});
}

}  // namespace
}  // namespace card::test
