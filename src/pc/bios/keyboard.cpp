/*
 * Keeps a ring of key words in the BIOS data area, which push() fills and the INT 16h services
 * read. The Shift, Ctrl and Alt flags that came with a key wait in held_ and go into 0040:0017
 * when that key is looked at. Alongside this it watches for stillness: keys, output and card
 * activity reset the idle count, and once host input has ended and nothing moves, the machine is
 * powered off.
 */
#include "pc/bios/keyboard.h"

#include <algorithm>

#include "pc/bios/bda.h"
#include "pc/console.h"

namespace pc {

namespace {
constexpr uint8_t kInsScan = 0x52;
}  // namespace

Keyboard::Keyboard(Machine& m, Console& console) : m_(m), console_(console) {
  Memory& mem = m_.mem();
  mem.write16(bda::kSeg, bda::kKbHead, bda::kKbBuffer);
  mem.write16(bda::kSeg, bda::kKbTail, bda::kKbBuffer);
  mem.write16(bda::kSeg, bda::kKbStart, bda::kKbBuffer);
  mem.write16(bda::kSeg, bda::kKbEnd, bda::kKbBufferEnd);
  mem.write8(bda::kSeg, bda::kShiftFlags, bda::kNumLock);  // as a BIOS leaves it after POST
}

// A program may have scribbled on head or tail; anything outside the buffer reads as empty.
uint16_t Keyboard::head() const {
  const uint16_t h = m_.mem().read16(bda::kSeg, bda::kKbHead);
  return h >= bda::kKbBuffer && h < bda::kKbBufferEnd && h % 2 == 0 ? h : bda::kKbBuffer;
}

uint16_t Keyboard::tail() const {
  const uint16_t t = m_.mem().read16(bda::kSeg, bda::kKbTail);
  // A bad tail falls back to the head, not the buffer start, so that the two compare equal.
  return t >= bda::kKbBuffer && t < bda::kKbBufferEnd && t % 2 == 0 ? t : head();
}

uint16_t Keyboard::next(uint16_t off) {
  off = static_cast<uint16_t>(off + 2);
  return off == bda::kKbBufferEnd ? bda::kKbBuffer : off;
}

bool Keyboard::empty() const {
  return head() == tail();
}

bool Keyboard::full() const {
  // One slot stays free, since head equal to tail already means empty: the sixteen slots hold at
  // most fifteen keys.
  return next(tail()) == head();
}

bool Keyboard::push(uint8_t scan, uint8_t ch, uint8_t held) {
  if (full()) return false;
  Memory& mem = m_.mem();
  const uint16_t t = tail();
  mem.write16(bda::kSeg, t, static_cast<uint16_t>(scan << 8 | ch));
  // Slot number from the offset: 0x22 gives (0x22 - 0x1E) / 2 = 2.
  held_[(t - bda::kKbBuffer) / 2] = held & bda::kHeldKeys;
  mem.write16(bda::kSeg, bda::kKbTail, next(t));
  // Ins without a character flips the insert bit as the key is buffered, not when it is read.
  if (scan == kInsScan && ch == 0)
    mem.write8(bda::kSeg, bda::kShiftFlags, mem.read8(bda::kSeg, bda::kShiftFlags) ^ bda::kInsert);
  empty_polls_ = 0;
  something_moved();
  return true;
}

void Keyboard::press_shift() {
  // While this is set, the empty-buffer paths leave the shift byte alone, so the press lasts until
  // shift_state() reports it.
  shift_press_ = true;
  hold(bda::kLeftShift);
  something_moved();
}

void Keyboard::hold(uint8_t keys) {
  Memory& mem = m_.mem();
  const uint8_t flags = mem.read8(bda::kSeg, bda::kShiftFlags);
  // Lock and insert bits survive: flags 0xA2 with keys 0x04 become 0xA4.
  mem.write8(bda::kSeg, bda::kShiftFlags,
             static_cast<uint8_t>((flags & ~bda::kHeldKeys) | (keys & bda::kHeldKeys)));
}

void Keyboard::something_moved() {
  ++moves_;
  idle_polls_ = 0;
  last_activity_ = m_.activity();
}

void Keyboard::input_gone() {
  m_.power_off_input_ended();
}

void Keyboard::watch_input_end() {
  const uint64_t now = m_.clock().now_ns();
  // Open input or any movement since the last call restarts the wait, so the time counts from the
  // last change seen.
  if (!console_.input_closed() || moves_ != watched_moves_ || m_.activity() != watched_activity_) {
    watched_moves_ = moves_;
    watched_activity_ = m_.activity();
    still_since_ns_ = now;
  } else if (now - still_since_ns_ >= kStillAfterInputNs) {
    input_gone();
  }
}

void Keyboard::note_output() {
  something_moved();
}

void Keyboard::count_idle_poll() {
  ++empty_polls_;
  // Card activity clears idle_polls_ but not empty_polls_, which goes on counting until a key
  // comes or is taken.
  if (m_.activity() != last_activity_) {
    something_moved();
    return;
  }
  ++idle_polls_;
  if (console_.input_ended()) {
    if (idle_polls_ >= kIdlePollLimit) input_gone();
  } else if (idle_polls_ > kIdlePollsBeforeRest) {
    // A program spinning on the keyboard lets the host rest a little between looks.
    console_.wait_input(std::min(kRestNs, m_.ns_to_next_tick()));
  }
}

uint16_t Keyboard::wait_key() {
  for (;;) {
    console_.poll();
    if (!empty()) {
      const uint16_t h = head();
      const uint16_t key = m_.mem().read16(bda::kSeg, h);
      hold(held_[(h - bda::kKbBuffer) / 2]);
      m_.mem().write16(bda::kSeg, bda::kKbHead, next(h));
      empty_polls_ = 0;
      something_moved();
      return key;
    }
    // No key is waiting, so none is held down, unless a lone Shift press is still to be seen.
    if (!shift_press_) hold(0);
    const uint64_t ns = m_.ns_to_next_tick();
    const uint64_t before = m_.clock().now_ns();
    if (!console_.wait_input(ns)) input_gone();
    // A clock that did not move while the host waited is a virtual one: move it to the tick.
    if (empty() && m_.clock().now_ns() == before) m_.idle(ns);
    m_.safe_point();
  }
}

bool Keyboard::peek_key(uint16_t& key) {
  console_.poll();
  if (empty()) {
    if (!shift_press_) hold(0);
    count_idle_poll();
    return false;
  }
  // The key stays in the buffer: head does not move, and a later 00h returns the same word.
  const uint16_t h = head();
  key = m_.mem().read16(bda::kSeg, h);
  hold(held_[(h - bda::kKbBuffer) / 2]);
  something_moved();
  return true;
}

uint8_t Keyboard::shift_state() {
  console_.poll();
  // Read before the lone Shift press is cleared below, so that this call still returns it.
  const uint8_t flags = m_.mem().read8(bda::kSeg, bda::kShiftFlags);
  if (shift_press_) {
    shift_press_ = false;
    hold(0);
    something_moved();
  } else if (empty()) {
    count_idle_poll();
  }
  return flags;
}

void Keyboard::int16(Regs& r) {
  switch (r.ah()) {
    case 0x00:
      r.ax = wait_key();
      break;
    case 0x01: {
      uint16_t key = 0;
      const bool waiting = peek_key(key);
      // ZF set means no key, and AX then keeps the caller's value.
      r.set_zf(!waiting);
      if (waiting) r.ax = key;
      break;
    }
    case 0x02:
      r.set_al(shift_state());
      break;
    default:
      break;
  }
}

}  // namespace pc
