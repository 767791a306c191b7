// A card double for wire-sequence tests: the Tube registers of a real card on the same eight
// ports, with the coprocessor side played by the test.
//
// The test queues the bytes the coprocessor sends, register by register; they enter the
// registers as room allows, so the PC sees exactly the status bits a card gives. Every byte
// the PC writes, and every control value, lands in one ordered log. Register 4 headers are
// decoded as the card would: register 3 paces with the swapped bits during a block and moves
// data only while flag M is set.
//
//   card::scripted::Peer peer;
//   pc::PortMapping plugged(machine.ports(), 0x300, 8, peer);
//   peer.on_write(0, [&](uint8_t v) {          // after the reset pulse, send a banner
//     if (v == 0x20) peer.send(1, "ARM\n", true);
//   });
//   peer.send(2, {0x02});                      // a request code from the coprocessor
//   ... run the PC code under test ...
//   EXPECT_EQ(peer.controls(), (std::vector<uint8_t>{0x7F, 0xE0, ...}));
//   EXPECT_EQ(peer.written(2), (std::vector<uint8_t>{0x00}));
//
// set_present(false) makes every port read FFh (no card); stall(n) keeps register n from
// ever showing data or room, for time-out tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "card/tube/frame.h"
#include "card/tube/registers.h"
#include "pc/ports.h"

namespace card::scripted {

// One PC write: reg 0 is the control register (register 1's status port), 1-4 the data ports.
struct Write {
  int reg;
  uint8_t value;
  bool operator==(const Write&) const = default;
};

class Peer : public pc::PortDevice {
 public:
  // Bytes the coprocessor sends on register reg (1-4), after those already queued.
  void send(int reg, std::initializer_list<uint8_t> bytes);
  void send(int reg, const std::vector<uint8_t>& bytes);
  // Text, with a NUL after it when nul is set (a banner, an error string).
  void send(int reg, std::string_view text, bool nul = false);
  // Queued bytes of register reg that have not entered the register yet.
  size_t pending(int reg) const { return queue_[(reg - 1) & 3].size(); }
  // The next bytes the PC's reads of register reg take: those in the register, then those
  // queued; up to n of them into out, and how many.
  size_t ahead(int reg, uint8_t* out, size_t n) const;

  // What the PC wrote, in order.
  const std::vector<Write>& log() const { return log_; }
  std::vector<uint8_t> written(int reg) const;  // the bytes of one register (0: control)
  std::vector<uint8_t> controls() const { return written(0); }
  void clear_log() { log_.clear(); }
  // PC reads of a port (offset 0-7 from the base), for tests that a port was left alone.
  uint64_t reads(int offset) const { return reads_[offset & 7]; }

  // Called after the PC writes register reg (0: the control register) with the value.
  void on_write(int reg, std::function<void(uint8_t)> reaction);

  void set_present(bool present) { present_ = present; }
  void stall(int reg, bool on = true) { stalled_[(reg - 1) & 3] = on; }

  const tube::Registers& registers() const { return regs_; }

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

 private:
  // The coprocessor side between PC accesses, when anything may have changed for it.
  void pump() {
    if (stale_ != 0) pump_stale();
  }
  void pump_stale();
  void frame(uint8_t byte);
  void touch(int reg) { stale_ |= uint8_t(1u << ((reg - 1) & 3)); }

  static constexpr uint8_t kAll = 0x0F;

  tube::Registers regs_;
  tube::FrameDecoder frames_;
  std::deque<uint8_t> queue_[4];
  std::vector<Write> log_;
  std::vector<std::function<void(uint8_t)>> reactions_[5];
  uint64_t reads_[8] = {};
  bool stalled_[4] = {};
  bool present_ = true;
  // The registers whose coprocessor side may have something to do, bit reg - 1: bytes
  // queued for it, a byte the PC wrote, room the PC's read made. Only the PC's accesses and
  // send() change that, so a pump looks at no other register.
  uint8_t stale_ = kAll;
};

}  // namespace card::scripted
