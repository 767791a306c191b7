// OSWORD over register 2: the reply preset from the received block, the calls served, and the
// complaints about block sizes, which are shown on the PC only.

#include "resident/oscalls/osword.h"

#include <algorithm>
#include <iterator>

#include "resident/display/messages.h"
#include "resident/display/timer_hook.h"
#include "resident/display/vdu.h"
#include "resident/layout.h"
#include "resident/oscalls/osword_call.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// Compared with the whole segment:offset value, so only 0000:00FF reads the escape flag;
// 000F:000F, the same byte by another segment, reads memory.
constexpr uint32_t kEscapeAddress = 0x000000FF;

// The bytes 12 34 56 78 give 12345678h, which the callers split into segment 1234h and offset
// 5678h.
uint32_t address(const uint8_t* msb_first) {
  return uint32_t{msb_first[0]} << 24 | uint32_t{msb_first[1]} << 16 | uint32_t{msb_first[2]} << 8 |
         msb_first[3];
}

void read_clock(Zembrin& z, WordCall& w) {
  rd_clock(z, w.reply);
}
void write_clock(Zembrin& z, WordCall& w) {
  wr_clock(z, w.received);
}
void read_timer(Zembrin& z, WordCall& w) {
  rd_timer(z, w.reply);
}
void write_timer(Zembrin& z, WordCall& w) {
  wr_timer(z, w.received);
}

void read_memory(Zembrin& z, WordCall& w) {
  const uint32_t at = address(w.received);
  if (at == kEscapeAddress) {
    w.reply[0] = z.oscalls.esc_flag ? 0x80 : 0x00;
  } else {
    w.reply[0] = z.pc.mem().read8(static_cast<uint16_t>(at >> 16), static_cast<uint16_t>(at));
  }
}

// The byte to store arrives first and the address after it, hence `received + 1`.
void write_memory(Zembrin& z, WordCall& w) {
  const uint32_t at = address(w.received + 1);
  const auto seg = static_cast<uint16_t>(at >> 16), off = static_cast<uint16_t>(at);
  const uint32_t linear = pc::linear(seg, off);
  // Vectors fill the first 400h bytes, four bytes each. The linear address is tested so that
  // another segment cannot reach the same vector: 0000:0184 and 0018:0004 both give vector 61h. A
  // refused write still gets the preset reply.
  if (linear < 0x400 && own_vector(z, static_cast<int>(linear / 4))) {
    output_error_strings(z, "OSWORD 6 to %X:%X refused\n", seg, off);
    return;
  }
  z.pc.mem().write8(seg, off, w.received[0]);
}

void sound(Zembrin& z, WordCall&) {
  beep(z);
}

// Wrong sizes are reported but do not stop the call. The first received byte picks the form, and a
// value other than 0 or 1 leaves the preset reply. With n = 0 that byte is still the initial 0, so
// the text form is chosen.
void date_time(Zembrin& z, WordCall& w) {
  if (w.n != 1) output_error_strings(z, "OSWORD 14 send amount not equal to 1 (%d)\n", w.n);
  if (w.r != 24) output_error_strings(z, "OSWORD 14 return amount not equal to 24 (%d)\n", w.r);
  if (w.received[0] == 0) clock_string(z, w.reply);
  if (w.received[0] == 1) clock_fields(z, w.reply);
}

// Having a row in the table keeps 130 and 131 from being reported as not known; their reply is the
// preset one.
void nothing(Zembrin&, WordCall&) {}

void scratch_address(Zembrin& z, WordCall& w) {
  constexpr int kSize = 10;
  if (w.n != 0) output_error_strings(z, "OSWORD 129 called with send amount not equal to 0\n");
  if (w.r != kSize) {
    output_error_strings(z, "OSWORD 129 called with return amount not equal to 10\n");
  }
  // Offset, segment, size and a zero word go into block bytes 2 to 9, each low byte first, so the
  // coprocessor can use the first two as a far pointer.
  const uint16_t words[] = {layout::kPcScratch, z.pc.ds(), layout::kPcScratchSize, 0};
  w.out(kSize, 0, w.n);
  w.out(kSize, 1, w.r);
  for (int i = 0; i < 4; ++i) {
    w.out(kSize, 2 + 2 * i, words[i]);
    w.out(kSize, 3 + 2 * i, words[i] >> 8);
  }
}

void read_port(Zembrin& z, WordCall& w) {
  constexpr int kSize = 6;
  if (w.n != 4) output_error_strings(z, "OSWORD 133 called with send amount not equal 4\n");
  if (w.r != kSize) {
    output_error_strings(z, "OSWORD 133 called with return amount not equal to 6\n");
  }
  // Block bytes 3 and 2 arrive first, so the high half of the port leads: 03 F8 is port 3F8h. The
  // reply puts them back at offsets 3 and 2, with the value read at 4.
  const uint16_t port = static_cast<uint16_t>(w.received[0] << 8 | w.received[1]);
  w.out(kSize, 0, w.n);
  w.out(kSize, 1, w.r);
  w.out(kSize, 2, port);
  w.out(kSize, 3, port >> 8);
  w.out(kSize, 4, z.pc.inp(port));
  w.out(kSize, 5, 0);
}

void write_port(Zembrin& z, WordCall& w) {
  if (w.n != 6) output_error_strings(z, "OSWORD 134 called with send amount not equal to 6\n");
  if (w.r != 0) {
    output_error_strings(z, "OSWORD 134 called with return amount not equal to 0\n");
  }
  // Six bytes arrive top first: `received[1]` is block byte 4, the value, and `received[2]` and
  // `received[3]` are bytes 3 and 2, the port. This matches the layout of OSWORD 133.
  const uint16_t port = static_cast<uint16_t>(w.received[2] << 8 | w.received[3]);
  z.pc.outp(port, w.received[1]);
}

struct WordEntry {
  uint8_t a;
  void (*fn)(Zembrin&, WordCall&);
};

constexpr WordEntry kWords[] = {
    {1, read_clock},       {2, write_clock},       {3, read_timer}, {4, write_timer},
    {5, read_memory},      {6, write_memory},      {7, sound},      {14, date_time},
    {128, osword_intcall}, {129, scratch_address}, {130, nothing},  {131, nothing},
    {133, read_port},      {134, write_port},
};

// A block that does not fit is not carried out; the coprocessor still gets its r bytes, as
// zeros, so that it is not left waiting.
int refuse(Zembrin& z, int a, int n, int r) {
  // Stops at the first failed write and returns its result; with r = 0 nothing is sent.
  output_error_strings(z, "OSWORD %d refused: block too large (send %d, return %d)\n", a, n, r);
  for (int i = 0; i < r; ++i) {
    const int rc = wr_reg2(z, 0x00);
    if (rc != 0) return rc;
  }
  return 0;
}

}  // namespace

int r2_word(Zembrin& z, const uint8_t* buffer) {
  WordCall w;
  w.a = buffer[0];
  w.n = buffer[1];
  // r follows the n block bytes: with n = 2 it is `buffer[4]`.
  w.r = buffer[2 + w.n];
  // n may be at most 47 and r at most 48. This must come before the copy and the preset loop,
  // which fill 48-byte arrays with no bounds of their own.
  if (w.n > kWordBlockMax - 1 || w.r > kWordBlockMax) return refuse(z, w.a, w.n, w.r);

  std::copy(buffer + 2, buffer + 2 + w.n, w.received);
  // Whatever the call does not produce goes back as it came, reversed; bytes beyond the
  // received block go back as 0.
  for (int i = 0; i < w.r; ++i) {
    // Received A B C D with r = 5 presets 0 D C B A. It is done before the handler runs, so a
    // handler writes just the bytes it produces.
    const int k = w.r - 1 - i;
    w.reply[i] = k < w.n ? w.received[k] : 0;
  }

  const WordEntry* e = std::begin(kWords);
  while (e != std::end(kWords) && e->a != w.a) ++e;
  if (e != std::end(kWords)) {
    e->fn(z, w);
  } else {
    output_error_strings(z, "OSWORD %d not known\n", w.a);
  }
  // Sent for unknown numbers too, since the coprocessor waits for its r bytes whatever the number
  // was.
  return wr_parms_reg2(z, w.reply, w.r);
}

}  // namespace resident
