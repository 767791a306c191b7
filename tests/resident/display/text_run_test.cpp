// A run of bytes shown through scr_put_all() takes a short way while it is plain text, and so
// do the resident's own messages (scr_puts()). Whatever the run holds, and whatever state the
// driver starts in, it must end exactly as the same bytes given one by one to scr_putc(): the
// screen, the cursors, the driver's state, the printer and serial queues, standard output and
// every BIOS and DOS call made.
#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "resident/display/messages.h"
#include "resident/display/vdu.h"
#include "resident/zembrin.h"
#include "vdu_fixture.h"

namespace resident {
namespace {

struct Rig : testing::VduFixture {
  Rig() {
    SetUp();
    z.devices.lpt_destn = kLptSink;  // a printer that takes every byte
  }
  void TestBody() override {}
  using VduFixture::screen_row;
  using VduFixture::z;

  struct Seen {
    std::vector<uint8_t> video;
    uint16_t cursor;
    std::vector<int> vdu;
    std::string lpt, tx, out;
    std::array<uint64_t, 256> ints;
    bool operator==(const Seen&) const = default;
  };
  Seen seen() {
    const pc::Memory& mem = pc.machine().mem();
    const uint8_t* video = mem.data() + (uint32_t{pc.bios().video().segment()} << 4);
    const Vdu& v = z.vdu;
    return {{video, video + 0x4000},
            hardware_cursor(),
            {v.srow, v.scol, v.scr_atts, v.esc_nth_flag, v.esc_2nd_flag, v.esc_cnt, v.vdu_disabled,
             v.blob_on, v.copy_row, v.copy_col, v.paged_mode, v.num_lines, z.devices.lpt_toggle},
            drain(z.devices.lpt_que),
            drain(z.devices.tx_que),
            console->out,
            pc.machine().interrupt_counts()};
  }
};

using Start = void (*)(Zembrin&);

void as_started(Zembrin&) {}

struct Case {
  const char* name;
  Start start;
  std::string bytes;
};

void expect_same(const Case& c) {
  Rig one, all;
  c.start(one.z);
  c.start(all.z);
  for (const char b : c.bytes) scr_putc(one.z, static_cast<uint8_t>(b));
  size_t at = 0;
  const int moved = scr_put_all(all.z, static_cast<int>(c.bytes.size()) + 1, [&] {
    return at < c.bytes.size() ? static_cast<uint8_t>(c.bytes[at++]) : -1;
  });
  EXPECT_EQ(moved, static_cast<int>(c.bytes.size())) << c.name;
  EXPECT_TRUE(one.seen() == all.seen()) << c.name;
}

// A message: each line feed is a carriage return and a line feed, one byte at a time.
void expect_same_message(const Case& c) {
  Rig one, all;
  c.start(one.z);
  c.start(all.z);
  for (const char b : c.bytes) {
    if (b == '\n') scr_putc(one.z, '\r');
    scr_putc(one.z, static_cast<uint8_t>(b));
  }
  scr_puts(all.z, c.bytes.c_str());
  EXPECT_TRUE(one.seen() == all.seen()) << c.name;
}

TEST(TextRunTest, EndsAsTheSameBytesOneByOne) {
  const std::string text = "Text, then more text. ";
  const std::vector<Case> cases = {
      {"plain text across a wrap", as_started, std::string(100, 'x') + "\r\n" + text},
      {"printer on and off mid-run", as_started, text + "\x02" + text + "\x03" + text},
      {"VDU 21 hides, VDU 6 shows", as_started, text + "\x15" + text + "\x06" + text},
      {"a printable byte after VDU 27 is dropped", as_started, text + "\033A" + text},
      {"parameters that are printable bytes", as_started,
       text + "\037AB" + text + "\021A" + text + "\034ABCD" + text},
      {"delete amid text", as_started, text + "\x7f\x7f" + text},
      {"top-bit display codes", as_started, "\x80\xa0\xff\xfe" + text},
      {"VDU 1 takes the next byte for the printer", as_started, "\002\001A" + text},
      {"serial stream on", [](Zembrin& z) { z.output.op_rs232 = 1; }, text + "\r\n" + text},
      {"printer enabled", [](Zembrin& z) { z.output.lpt_enable = 1; }, text + "\x02" + text},
      {"copy cursor shown", turn_blob_on, text + "\r\n" + text},
      {"standard I/O", [](Zembrin& z) { set_stdio(z, 1); }, text + "\r\n" + text},
      {"screen off", [](Zembrin& z) { z.output.op_scrn = 0; }, text + "\x0c" + text},
      {"VDU disabled", [](Zembrin& z) { z.vdu.vdu_disabled = 1; }, text + "\x06" + text},
      {"escape pending at the start", [](Zembrin& z) { scr_putc(z, 27); },
       "A" + text + "\x1b\x0c" + text},
  };
  for (const Case& c : cases) expect_same(c);
}

TEST(TextRunTest, MessagesEndAsTheirBytesOneByOne) {
  const std::string text = "Vantrel: OSCLI: Unknown command - 'X'.\n";
  const std::vector<Case> cases = {
      {"lines across a wrap and a scroll", as_started, std::string(200, 'x') + "\n\n" + text},
      {"a line feed first, two in a row, and a carriage return before one", as_started,
       "\n" + text + "\n\r\n" + text},
      {"control codes in a message", as_started, text + "\x02" + text + "\x03\x7f" + text},
      {"serial stream on", [](Zembrin& z) { z.output.op_rs232 = 1; }, text + text},
      {"copy cursor shown", turn_blob_on, text + text},
      {"standard I/O", [](Zembrin& z) { set_stdio(z, 1); }, text + text},
      {"screen off", [](Zembrin& z) { z.output.op_scrn = 0; }, text + text},
      {"escape pending at the start", [](Zembrin& z) { scr_putc(z, 27); }, "\n" + text},
      {"parameters pending at the start", [](Zembrin& z) { scr_putc(z, 31); }, "AB" + text},
  };
  for (const Case& c : cases) expect_same_message(c);
}

TEST(TextRunTest, AnyRunOfBytesEndsTheSame) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int run = 0; run < 20; ++run) {
    std::string bytes;
    for (int i = 0; i < 400; ++i) {
      int b = byte(rng);
      if (i % 5 == 0) b %= 32;
      if (b == 14 || b == 21) b = 'z';  // no page stops to wait at, nothing left hidden
      bytes.push_back(static_cast<char>(b));
    }
    expect_same({"random", as_started, bytes});
    std::replace(bytes.begin(), bytes.end(), '\0', '\n');
    expect_same_message({"random message", as_started, bytes});
  }
}

TEST(TextRunTest, StopsAtTheLimitOrWhenNothingWaits) {
  Rig rig;
  const std::string text = "abcdef";
  size_t at = 0;
  const auto next = [&] { return at < text.size() ? static_cast<uint8_t>(text[at++]) : -1; };
  EXPECT_EQ(scr_put_all(rig.z, 4, next), 4);
  EXPECT_EQ(at, 4u);  // nothing taken beyond the limit
  EXPECT_EQ(scr_put_all(rig.z, 82, next), 2);
  EXPECT_EQ(rig.screen_row(0), "abcdef");
  EXPECT_EQ(scr_put_all(rig.z, 82, next), 0);
}

}  // namespace
}  // namespace resident
