#include "pc/console/plain_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "pc/pc.h"

namespace pc {
namespace {

// A PC on the plain console with its standard input from a pipe that holds `input` and ends,
// and its standard output and error caught in memory.
struct PlainTest : ::testing::Test {
  std::FILE* out_f = nullptr;
  std::FILE* err_f = nullptr;
  char* out_buf = nullptr;
  char* err_buf = nullptr;
  size_t out_len = 0, err_len = 0;
  int in_fd = -1;
  PlainConsole* console = nullptr;
  std::unique_ptr<Pc> pc;

  void boot(const std::string& input, bool echo = true) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(fds[1]);
    in_fd = fds[0];
    out_f = open_memstream(&out_buf, &out_len);
    err_f = open_memstream(&err_buf, &err_len);
    auto c = std::make_unique<PlainConsole>(PlainConsole::Io{in_fd, out_f, err_f}, echo);
    console = c.get();
    pc = std::make_unique<Pc>(std::make_unique<VirtualClock>(), std::move(c));
  }
  ~PlainTest() override {
    pc.reset();
    if (out_f) std::fclose(out_f);
    if (err_f) std::fclose(err_f);
    std::free(out_buf);
    std::free(err_buf);
    if (in_fd >= 0) close(in_fd);
  }
  std::string out() {
    std::fflush(out_f);
    return std::string(out_buf, out_len);
  }
  std::string err() {
    std::fflush(err_f);
    return std::string(err_buf, err_len);
  }
  Regs bios(uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc->machine().int86(n, r);
    return r;
  }
  void teletype(const std::string& s) {
    for (const char c : s) bios(0x10, static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
  }
  // Powers off as the front end does when the PC switches itself off.
  void power_off() { console->power_off(0); }
  std::string row(int r) { return read_screen(pc->machine().mem()).row_text(r); }
};

TEST_F(PlainTest, BytesBecomeKeysUntilTheInputEnds) {
  boot(
      "aB\r\n\x1b"
      "x\ny\rz\x03\x7f\xe9");
  std::vector<uint16_t> keys;
  try {
    for (;;) keys.push_back(bios(0x16, 0x0000).ax);
  } catch (const PowerOff& off) {
    EXPECT_EQ(off.status, 0);
  }
  const std::vector<uint16_t> want = {0x1E61, 0x3042, 0x1C0D, 0x011B, 0x2D78, 0x1C0D,
                                      0x1579, 0x1C0D, 0x2C7A, 0x2E03, 0x0E08, 0x00E9};
  EXPECT_EQ(keys, want);
}

TEST_F(PlainTest, ManyBytesWaitInThePipeAndNoneIsLost) {
  std::string input;
  for (int i = 0; i < 20000; ++i) input.push_back(static_cast<char>('a' + i % 26));
  boot(input);
  std::string got;
  EXPECT_THROW(for (;;) got.push_back(static_cast<char>(bios(0x16, 0x0000).al())), PowerOff);
  EXPECT_EQ(got, input);
}

TEST_F(PlainTest, PollingAfterTheInputEndedPowersOff) {
  boot("q");
  // The key is typed once the PC has looked a few times and found nothing.
  int looks = 0;
  while (bios(0x16, 0x0100).zf()) ASSERT_LE(++looks, int(PlainConsole::kTypingPolls));
  EXPECT_EQ(bios(0x16, 0x0100).ax, 0x1071);
  EXPECT_EQ(bios(0x16, 0x0000).ax, 0x1071);
  EXPECT_THROW(for (;;) bios(0x16, 0x0100), PowerOff);
}

// Piped keys go to the program that waits for them: one that looked once and went on to other
// work gets none, one that keeps looking (or blocks in a read) gets the next.
TEST_F(PlainTest, PipedKeysAreTypedOneAtATimeToAProgramThatWaits) {
  boot("ab");
  EXPECT_TRUE(bios(0x16, 0x0100).zf());
  int looks = 1;
  while (bios(0x16, 0x0100).zf()) ++looks;
  EXPECT_EQ(looks, int(PlainConsole::kTypingPolls));
  EXPECT_EQ(bios(0x16, 0x0000).al(), 'a');
  EXPECT_EQ(bios(0x16, 0x0000).al(), 'b');  // a read that blocks is served at once
}

TEST_F(PlainTest, DosOutputGoesToTheHostAndOntoTheScreenOnce) {
  boot("");
  console->con_write(1, "Hello\tthere\r\n");
  console->con_write(2, "Oops\r\n");
  EXPECT_EQ(row(0), "Hello   there");
  EXPECT_EQ(row(1), "Oops");
  power_off();
  EXPECT_EQ(out(), "Hello\tthere\r\n");
  EXPECT_EQ(err(), "Oops\r\n");
}

TEST_F(PlainTest, ABareLineFeedFromDosStartsTheNextLineAtItsStart) {
  boot("");
  console->con_write(1, "one\n");
  console->con_write(1, "two\r");
  console->con_write(1, "\nthree");
  EXPECT_EQ(row(0), "one");
  EXPECT_EQ(row(1), "two");
  EXPECT_EQ(row(2), "three");
  power_off();
  EXPECT_EQ(out(), "one\ntwo\r\nthree");
}

TEST_F(PlainTest, BiosTextIsEchoedAsLines) {
  boot("");
  teletype("first\r\nsecond\r\n");
  EXPECT_EQ(out(), "first\nsecond\n");
  // Characters placed with 09h and the cursor moved along by 02h, as a VDU driver does.
  bios(0x10, 0x0200, 0, 0, 0x0A04);
  for (const char c : std::string("VDU")) {
    bios(0x10, static_cast<uint16_t>(0x0900 | c), 0x0007, 1);
    const uint16_t pos = bios(0x10, 0x0300).dx;
    bios(0x10, 0x0200, 0, 0, static_cast<uint16_t>(pos + 1));
  }
  EXPECT_EQ(out(), "first\nsecond\n");  // the cursor is still on the row
  bios(0x10, 0x0200, 0, 0, 0x0B00);
  EXPECT_EQ(out(), "first\nsecond\n    VDU\n");
  teletype("last");
  power_off();
  EXPECT_EQ(out(), "first\nsecond\n    VDU\nlast\n");
}

TEST_F(PlainTest, ScrollingWritesTheRowBeforeItMoves) {
  boot("");
  bios(0x10, 0x0200, 0, 0, 0x1800);
  bios(0x10, 0x0941, 0x0007, 3);
  bios(0x10, 0x0601, 0x0700, 0x0000, 0x184F);
  EXPECT_EQ(out(), "AAA\n");
  EXPECT_EQ(row(23), "AAA");
}

TEST_F(PlainTest, DosOutputContinuesABiosLine) {
  boot("");
  teletype("Name: ");
  console->con_write(1, "Ada");
  teletype("!\r\n");
  EXPECT_EQ(out(), "Name: Ada!\n");
  EXPECT_EQ(row(0), "Name: Ada!");
}

TEST_F(PlainTest, NoEchoKeepsTheOutputToDos) {
  boot("", false);
  teletype("drawn\r\n");
  console->con_write(1, "said\r\n");
  power_off();
  EXPECT_EQ(out(), "said\r\n");
}

TEST_F(PlainTest, ScreenDumpBeforeEachModeSetAndAtPowerOff) {
  boot("");
  const std::string path = ::testing::TempDir() + "plain_dump-" + std::to_string(getpid()) + ".txt";
  std::string error;
  auto dump = ScreenDump::open(path, error);
  ASSERT_TRUE(dump) << error;
  console->set_screen_dump(std::move(dump));
  teletype("DOS world   \r\n");
  bios(0x10, 0x0200, 0, 0, 0x0300);
  bios(0x10, 0x09C4, 0x0007, 2);  // box drawing, shown as UTF-8
  bios(0x10, 0x0007);             // the swap into the coprocessor's world
  teletype("ARM\x01");
  bios(0x10, 0x0003);  // and back
  power_off();

  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  auto screen = [](std::vector<std::string> rows) {
    rows.resize(25);
    std::string s;
    for (const std::string& r : rows) s += r + "\n";
    return s + "----\n";
  };
  EXPECT_EQ(ss.str(),
            screen({"DOS world", "", "", "\u2500\u2500"}) + screen({"ARM\u263A"}) + screen({}));
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace pc
