// Every SWI that reaches the PC, byte for byte as the PC's request parser reads it.
#include <functional>
#include <map>

#include "card/os/os_fixture.h"

namespace card::test {
namespace {

// 1000h above kLoad, where run() puts the code, so the short programs here do not overlap their
// data.
constexpr uint32_t kData = 0x9000;   // a program's data, set up by the test
constexpr uint32_t kName = 0xA000;   // "NAME"
constexpr uint32_t kBlock = 0xB000;  // an OSWORD block from 80h up: 3, 2, 9

// `request` starts with the request code and `reply` is what the test then writes to register 2,
// empty when the PC answers nothing, as for OSWORD 2. Registers left out of `regs` are not
// checked.
struct SwiCase {
  const char* name;
  std::vector<uint32_t> code;  // run before OS_Exit
  std::vector<int> request;
  std::vector<uint8_t> reply;
  std::map<int, uint32_t> regs;  // registers after the SWI
  int carry = -1;                // C after the SWI, when checked
};

// Loads the word at kData + 4*i into r.
uint32_t word(int r, int i) {
  // Needs R7 = kData, which the test sets ahead of the case's code: word(5, 3) loads 44444444h
  // from kData + 12 into R5.
  return ldr(r, 7, uint32_t(4 * i));
}

// Words travel top byte first both ways. In the OSFILE reply 01h goes to R0, then 0, 0, 0, 4
// becomes R5 = 4, then come R4 and R3, and last 0, 0, 80h, 1 becomes R2 = 8001h. The OSGBPB reply
// ends with the handle, the carry byte and A.
const SwiCase kCases[] = {
    {"OSBYTE below 80h sends X and A; Y stays",
     {mov(0, 4), mov(1, 3), mov(2, 9), swi(0x06)},
     {0x04, 0x03, 0x04},
     {0x01},
     {{1, 1}, {2, 9}},
     0},
    {"OSBYTE from 80h sends X, Y, A; the reply is carry, Y, X",
     {mov(0, 0x87), mov(1, 5), mov(2, 6), swi(0x06)},
     {0x06, 0x05, 0x06, 0x87},
     {0x80, 0x22, 0x11},
     {{1, 0x11}, {2, 0x22}},
     1},
    {"OSFILE sends end, start, exec, load, the name and A",
     {mov(0, 0xFF), mov(1, kName), word(2, 0), word(3, 1), word(4, 2), word(5, 3), swi(0x08)},
     {0x14, 0x44, 0x44, 0x44, 0x44, 0x33, 0x33, 0x33, 0x33, 0x22, 0x22, 0x22,
      0x22, 0x11, 0x11, 0x11, 0x11, 'N',  'A',  'M',  'E',  0x0D, 0xFF},
     {0x01, 0, 0, 0, 4, 0, 0, 0, 3, 0, 0, 0x80, 2, 0, 0, 0x80, 1},
     {{0, 1}, {2, 0x8001}, {3, 0x8002}, {4, 3}, {5, 4}}},
    {"OSARGS sends the handle, the argument and A",
     {mov(0, 1), mov(1, 3), word(2, 0), swi(0x09)},
     {0x0C, 0x03, 0x11, 0x11, 0x11, 0x11, 0x01},
     {0x01, 0x00, 0x00, 0x00, 0x99},
     {{0, 1}, {2, 0x99}}},
    {"OSBGET: the carry marks the end of the file",
     {mov(1, 4), swi(0x0A)},
     {0x0E, 0x04},
     {0x80, 0x00},
     {{0, 0}},
     1},
    {"OSBPUT sends the handle then the byte",
     {mov(0, 0x41), mov(1, 4), swi(0x0B)},
     {0x10, 0x04, 0x41},
     {0x00},
     {}},
    {"OSGBPB sends pointer, count, address, handle and A",
     {mov(0, 4), mov(1, 2), mov(2, kData), mov(3, 0x10), mov(4, 0x20), swi(0x0C)},
     {0x16, 0, 0, 0, 0x20, 0, 0, 0, 0x10, 0, 0, 0x90, 0x00, 0x02, 0x04},
     {0, 0, 0, 0x30, 0, 0, 0, 0, 0, 0, 0x90, 0x10, 0x02, 0x00, 0x00},
     {{2, kData + 0x10}, {3, 0}, {4, 0x30}},
     0},
    {"OSFIND opens by name",
     {mov(0, 0x40), mov(1, kName), swi(0x0D)},
     {0x12, 0x40, 'N', 'A', 'M', 'E', 0x0D},
     {0x05},
     {{0, 5}}},
    {"OSFIND closes by handle", {mov(0, 0), mov(1, 5), swi(0x0D)}, {0x12, 0x00, 0x05}, {0x00}, {}},
    {"OSCLI sends the line up to its terminator",
     {mov(0, kName), swi(0x05)},
     {0x02, 'N', 'A', 'M', 'E', 0x0D},
     {0x00},
     {}},
    {"OSRDCH", {swi(0x04)}, {0x00}, {0x00, 0x41}, {{0, 0x41}}, 0},
    {"OSRDCH with escape", {swi(0x04)}, {0x00}, {0x80, 0x1B}, {{0, 0x1B}}, 1},
    {"OSWORD 1 sends nothing and takes five bytes, top first",
     {mov(0, 1), mov(1, kData), swi(0x07)},
     {0x08, 0x01, 0x00, 0x05},
     {0x05, 0x04, 0x03, 0x02, 0x01},
     {}},
    {"OSWORD 2 sends five bytes, top first",
     {mov(0, 2), mov(1, kData), swi(0x07)},
     {0x08, 0x02, 0x05, 0x22, 0x11, 0x11, 0x11, 0x11, 0x00},
     {},
     {}},
    {"OSWORD 14 sends one byte and takes 24",
     {mov(0, 14), mov(1, kData), swi(0x07)},
     {0x08, 0x0E, 0x01, 0x11, 0x18},
     std::vector<uint8_t>(24, 0x20),
     {}},
    {"OSWORD from 80h takes its lengths from the block",
     {mov(0, 0x80), mov(1, kBlock), swi(0x07)},
     {0x08, 0x80, 0x03, 0x09, 0x02, 0x03, 0x02},
     {0xAA, 0xBB},
     {}},
    {"OSWORD numbers not listed send and take 16 bytes",
     {mov(0, 10), mov(1, kData), swi(0x07)},
     {0x08, 0x0A, 0x10, 0x44, 0x44, 0x44, 0x44, 0x33, 0x33, 0x33,
      0x33, 0x22, 0x22, 0x22, 0x22, 0x11, 0x11, 0x11, 0x11, 0x10},
     std::vector<uint8_t>(16, 0),
     {}},
};

class SwiEncoding : public CardOs {
 protected:
  // Does not boot, as the base class would: the tests boot for themselves, those with a table once
  // per case, so that no case inherits the state of the one before.
  void SetUp() override {}
  void data() {
    // Four equal bytes to a word, with a different value for each word, so a request shows which
    // register a field came from.
    poke(kData, std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22, 0x33, 0x33,
                                     0x33, 0x33, 0x44, 0x44, 0x44, 0x44});
    // Stored with a NUL after it; the requests carry 0Dh in that place.
    poke(kName, "NAME");
    // Send 3 bytes, take back 2: the lengths are part of what is sent, so the request has 9, 2, 3
    // between the two counts.
    poke(kBlock, std::vector<uint8_t>{0x03, 0x02, 0x09});
  }
};

TEST_F(SwiEncoding, EachRequestCarriesExactlyTheBytesThePcReads) {
  for (const SwiCase& c : kCases) {
    SCOPED_TRACE(c.name);
    boot();
    data();
    // Comes first because word() addresses through R7; a case's own code must leave R7 alone.
    std::vector<uint32_t> code{mov(7, kData)};
    code.insert(code.end(), c.code.begin(), c.code.end());
    code.push_back(swi(0x11));
    run(code);
    // run() has already answered the supervisor's OSWORD 1, so the next request is the one made by
    // the SWI under test.
    expect_request(c.request);
    reply(c.reply);
    ASSERT_EQ(host.next_request(), 0x18);  // OS_Exit: the SWI's results are in place
    for (auto [r, v] : c.regs) {
      EXPECT_EQ(card.cpu().reg(r), v) << "r" << r;
    }
    if (c.carry >= 0) {
      // No instruction of the program runs between the SWI and OS_Exit, so C is still as the SWI
      // left it.
      EXPECT_EQ(carry(), c.carry == 1);
    }
  }
}

// OS_Exit ends the line for the PC: EXITNO, or with "ABEX" and a return code other than 0
// that code (at most 255) on a request of its own.
TEST_F(SwiEncoding, ExitTellsThePcTheReturnCodeGivenWithAbex) {
  // The letters lie low byte first: 41h 'A', 42h 'B', 45h 'E', 58h 'X'.
  constexpr uint32_t kAbex = 0x58454241u;
  struct Case {
    uint32_t r1, r2;
    std::vector<int> request;
  };
  // 300 and FFFFFFFFh both arrive as FFh, so the code is limited as an unsigned number, not cut to
  // its low byte (300 would give 2Ch). Without "ABEX" in R1 the 5 in R2 is ignored.
  const Case cases[] = {
      {kAbex, 0, {0x18}},
      {kAbex, 3, {0x1A, 3}},
      {kAbex, 300, {0x1A, 0xFF}},
      {0, 5, {0x18}},
      {kAbex, 0xFFFFFFFFu, {0x1A, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.r2);
    boot();
    // Passed through memory because an ARM MOV immediate is eight bits rotated and cannot hold
    // values such as "ABEX".
    card.cpu().write32(kData, c.r1);
    card.cpu().write32(kData + 4, c.r2);
    run({mov(7, kData), ldr(1, 7), ldr(2, 7, 4), mov(0, 0), swi(0x11)});
    expect_request(c.request);
    ASSERT_EQ(host.next_request(), 0x00);  // the prompt again
  }
}

TEST_F(SwiEncoding, OswordRepliesLandInTheBlockTopByteFirst) {
  boot();
  run({mov(0, 1), mov(1, kData), swi(0x07), mov(0, 0x80), mov(1, kBlock), swi(0x07), swi(0x11)});
  // Still in time after the start: the program waits in its first OSWORD until the reply below,
  // and only the second one reads this block.
  poke(kBlock, std::vector<uint8_t>{0x03, 0x02, 0x09});
  expect_request({0x08, 0x01, 0x00, 0x05});
  reply({0x05, 0x04, 0x03, 0x02, 0x01});
  expect_request({0x08, 0x80, 0x03, 0x09, 0x02, 0x03, 0x02});
  reply({0xAA, 0xBB});
  ASSERT_EQ(host.next_request(), 0x18);
  EXPECT_EQ(peek(kData, 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  // The first byte of the reply goes to the highest address: AAh to kBlock + 1, BBh to kBlock.
  // Only two come back, so the 9 stays.
  EXPECT_EQ(peek(kBlock, 3), (std::vector<uint8_t>{0xBB, 0xAA, 0x09}));
}

// Below 80h each OSWORD number sends and takes back the lengths the PC's service expects.
TEST_F(SwiEncoding, OswordLengthsByNumber) {
  struct Case {
    // The OSWORD number, then the bytes that go to the PC and the bytes that come back.
    int a, sent, returned;
  } cases[] = {{1, 0, 5}, {2, 5, 0}, {3, 0, 5},   {4, 5, 0},   {5, 4, 5},
               {6, 5, 0}, {7, 8, 0}, {14, 1, 24}, {10, 16, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    boot();
    std::vector<uint8_t> block;
    // Distinct values, 10h to 1Fh, so that a wrong order or offset shows in the request.
    for (int i = 0; i < 16; ++i) block.push_back(uint8_t(0x10 + i));
    poke(kBlock, block);
    run({mov(0, uint32_t(c.a)), mov(1, kBlock), swi(0x07), swi(0x11)});
    std::vector<int> request{0x08, c.a, c.sent};
    // From the last byte down: OSWORD 5 sends four, 13h, 12h, 11h, 10h.
    for (int i = c.sent - 1; i >= 0; --i) request.push_back(block[size_t(i)]);
    request.push_back(c.returned);
    expect_request(request);
    // EEh does not occur in the block as set up, so finding it there means that the reply was
    // stored.
    reply(std::vector<uint8_t>(size_t(c.returned), 0xEE));
    ASSERT_EQ(host.next_request(), 0x18);
    EXPECT_EQ(peek(kBlock, size_t(c.returned)), std::vector<uint8_t>(size_t(c.returned), 0xEE));
  }
}

TEST_F(SwiEncoding, OutputSwisWriteRegister1) {
  boot();
  poke(kData, "Hi");
  // SWI 103h prints its own low byte, 3. SWI 1 prints the text that follows it in the code, here
  // the word 00434241h, "ABC" and a NUL, and execution goes on after that word.
  run({mov(0, 'A'), swi(0x00), swi(0x103), mov(0, kData), swi(0x02), mov(8, 0), swi(0x03),
       swi(0x01), 0x00434241u, swi(0x11)});
  // Polling for the exit also collects register 1, so the whole text is in host.output by then.
  ASSERT_EQ(host.next_request(), 0x18);
  EXPECT_EQ(card.cpu().reg(0), kData + 3);  // OS_Write0: past the terminator
  EXPECT_NE(host.output.find("A\x03Hi\n\rABC"), std::string::npos) << host.output;
}

TEST_F(SwiEncoding, GetEnvGivesTheCommandLineMemoryAndStartTime) {
  boot();
  run({swi(0x10), swi(0x11)}, "PROG one two");
  ASSERT_EQ(host.next_request(), 0x18);
  // Twelve characters and the NUL.
  std::vector<uint8_t> line = peek(card.cpu().reg(0), 13);
  EXPECT_EQ(std::string(line.begin(), line.end() - 1), "PROG one two");
  EXPECT_EQ(line.back(), 0);
  EXPECT_EQ(card.cpu().reg(1), card.cpu().ram_size());
  // The time command() replies with, 0, 0, 0, 12h, 34h top byte first, so 34h is lowest in memory.
  EXPECT_EQ(peek(card.cpu().reg(2), 5), (std::vector<uint8_t>{0x34, 0x12, 0, 0, 0}));
}

TEST_F(SwiEncoding, ReadLineEditsLocallyFromOsrdch) {
  boot();
  // R0 is the buffer, R1 its size, R2 and R3 the lowest and highest character accepted.
  run({mov(0, kData), mov(1, 6), mov(2, 0x20), mov(3, 0x7E), swi(0x0E), swi(0x11)});
  // Each key answers one OSRDCH, even those that add nothing. The literal is split because a hex
  // escape takes in any hex digits after it: C and D would join \x7F, E and F would join \x01.
  type(
      "AB\x7F"
      "CD\x01"
      "EFG\r");  // delete; 01h is below the range; G does not fit
  ASSERT_EQ(host.next_request(), 0x18);
  // A and B, B deleted, then C, D, E, F make five; the size of 6 includes the 0Dh, which R1 does
  // not count.
  EXPECT_EQ(card.cpu().reg(1), 5u);
  EXPECT_EQ(peek(kData, 6), (std::vector<uint8_t>{'A', 'C', 'D', 'E', 'F', 0x0D}));
  EXPECT_FALSE(carry());
}

}  // namespace
}  // namespace card::test
