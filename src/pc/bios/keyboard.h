// INT 16h: the keyboard buffer of (scan code, character) words in the BIOS data area and the
// shift-state byte at 0040:0017. The console pushes keys; programs read them with 00h and 01h.
#pragma once

#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace pc {

class Console;

// The fuzz build gives up sooner on a keyboard no key can reach (see kIdlePollLimit): against
// a fixture whose input is over, every such wait ends the same way, only in less time.
#ifdef VANTREL_FUZZ_IDLE_POLL_LIMIT
inline constexpr uint32_t kKeyboardIdlePolls = VANTREL_FUZZ_IDLE_POLL_LIMIT;
#else
inline constexpr uint32_t kKeyboardIdlePolls = 200000;
#endif

class Keyboard {
 public:
  // Keyboard polls in a row that find nothing while the input has ended and nothing else in
  // the machine moves: past this the machine can only be waiting for a key that never comes.
  static constexpr uint32_t kIdlePollLimit = kKeyboardIdlePolls;
  // Polls in a row that find nothing before a poll also gives the host a moment.
  static constexpr uint32_t kIdlePollsBeforeRest = 2000;
  static constexpr uint64_t kRestNs = 1000000;
  // Machine time after which a PC whose host input has closed, and in which nothing has moved
  // since (no key, no output through the BIOS, no card activity), is taken to wait for what
  // can never come, also when its programs wait without calling the BIOS.
  static constexpr uint64_t kStillAfterInputNs = 2'000'000'000;

  Keyboard(Machine& m, Console& console);

  void int16(Regs& r);

  // Puts a key into the buffer with the Shift, Ctrl and Alt keys held while it is read.
  // False when the buffer is full.
  bool push(uint8_t scan, uint8_t ch, uint8_t held = 0);
  bool full() const;
  bool empty() const;
  // A Shift key pressed and released on its own: shown in the shift state until a program
  // has read the state once.
  void press_shift();

  // The services.
  uint16_t wait_key();           // 00h
  bool peek_key(uint16_t& key);  // 01h
  uint8_t shift_state();         // 02h

  // Screen output counts as the machine moving.
  void note_output();
  // Called by the machine's host service: switches the PC off once it has stood still for
  // kStillAfterInputNs with its input closed.
  void watch_input_end();
  // Polls (01h, 02h) in a row that found the buffer empty since a key last came or went.
  uint32_t empty_polls() const { return empty_polls_; }

 private:
  friend class Snapshot;
  uint16_t head() const;
  uint16_t tail() const;
  static uint16_t next(uint16_t off);
  void hold(uint8_t keys);
  void count_idle_poll();
  void something_moved();
  [[noreturn]] void input_gone();

  Machine& m_;
  Console& console_;
  // Which of Shift, Ctrl and Alt came with each buffered key, by slot.
  std::array<uint8_t, 16> held_{};
  bool shift_press_ = false;
  uint32_t idle_polls_ = 0;
  uint32_t empty_polls_ = 0;
  uint64_t last_activity_ = 0;
  uint64_t moves_ = 0;  // keys and output, counted by something_moved()
  uint64_t watched_moves_ = 0;
  uint64_t watched_activity_ = 0;
  uint64_t still_since_ns_ = 0;
};

}  // namespace pc
