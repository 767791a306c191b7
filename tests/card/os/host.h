// A minimal PC side for card tests: the register routines the PC's software uses, with its
// poll-count time-outs, driving a card's eight ports directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/ports.h"

namespace card::test {

constexpr int kTimeout = -526;

class Host {
 public:
  explicit Host(pc::PortDevice& card, uint16_t base = 0x300) : card_(&card), base_(base) {}
  // The accesses from now on through `ports` (a PC's ports, say) rather than the card's own.
  void reach_through(pc::PortDevice& ports) { card_ = &ports; }

  uint8_t in(int offset) { return card_->in(uint16_t(base_ + offset)); }
  void out(int offset, uint8_t v) { card_->out(uint16_t(base_ + offset), v); }
  uint8_t status(int reg) { return in(2 * (reg - 1)); }

  // A byte from register reg, polling its status up to 65,535 times.
  int read(int reg) {
    for (int i = 0; i < 65535; ++i)
      if (status(reg) & 0x80) return in(2 * reg - 1);
    return kTimeout;
  }
  int write(int reg, uint8_t v) {
    for (int i = 0; i < 65535; ++i)
      if (status(reg) & 0x40) {
        out(2 * reg - 1, v);
        return 0;
      }
    return kTimeout;
  }
  std::vector<int> read(int reg, size_t n) {
    std::vector<int> out;
    for (size_t i = 0; i < n; ++i) out.push_back(read(reg));
    return out;
  }
  void write(int reg, const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) write(reg, b);
  }

  // The reset pulses and the banner, as the resident's reset does them; false on a time-out.
  bool reset(std::string* banner = nullptr) {
    for (uint8_t v : {0xE0, 0x60, 0x7F}) out(0, v);
    drain();
    for (uint8_t v : {0xA0, 0x20, 0x7F, 0x86}) out(0, v);
    drain();
    int i = 0;
    while (!(status(1) & 0x80))
      if (++i == 12000) return false;
    for (int c = read(1); c != 0; c = read(1)) {
      if (c < 0) return false;
      if (banner) *banner += char(c);
    }
    return write(2, 0) == 0;
  }

  // Serve-loop polling: register 1's output is collected until a request code arrives on
  // register 2. Returns the code, or -1 when none came within `polls` passes.
  int next_request(int polls = 1000000) {
    for (int i = 0; i < polls; ++i) {
      if (status(1) & 0x80) {
        output += char(in(1));
        continue;
      }
      if (status(2) & 0x80) return in(3);
    }
    return -1;
  }
  // Collects register 1 for `polls` passes of the serve loop without serving register 2.
  void collect(int polls) {
    for (int i = 0; i < polls; ++i) {
      if (status(1) & 0x80)
        output += char(in(1));
      else
        status(2);
    }
  }

  // A transfer into coprocessor memory framed as the PC frames it, moved with the block
  // routine's pacing (a byte each time bit 7 shows).
  void load(uint32_t address, const std::vector<uint8_t>& data) {
    out(0, 0x88);
    header(1, address);
    for (uint8_t b : data) {
      if (!wait_status(3, 0x80)) break;
      out(5, b);
    }
    write(4, 5);
    write(4, 0);
  }
  // A transfer out of coprocessor memory: a byte each time bit 6 shows.
  std::vector<uint8_t> save(uint32_t address, size_t n) {
    out(0, 0x18);
    header(0, address);
    in(5);
    in(5);
    out(0, 0x88);
    std::vector<uint8_t> data;
    while (data.size() < n && wait_status(3, 0x40)) data.push_back(in(5));
    write(4, 5);
    write(4, 0);
    return data;
  }
  void start(uint32_t address) { header(4, address); }
  // The error sequence: register 4, then register 2.
  void error(uint8_t number, const std::string& text) {
    const bool room = status(2) & 0x40;
    write(4, 0x80);
    if (room) out(3, 0);
    in(3);
    write(2, number);
    for (char c : text) write(2, uint8_t(c));
    write(2, 0);
  }
  void escape(bool on) { write(1, on ? 0xC0 : 0x80); }

  // A register-4 frame header: the type, the handle 0, the address top byte first, the sync.
  void header(uint8_t type, uint32_t address) {
    write(4, type);
    write(4, 0);
    for (int shift = 24; shift >= 0; shift -= 8) write(4, uint8_t(address >> shift));
    write(4, 0);
  }

  std::string output;  // register 1, as collected

 private:
  // The block routines have no time-out; the tests give up after a generous bound instead.
  bool wait_status(int reg, uint8_t bit) {
    for (int i = 0; i < 1000000; ++i)
      if (status(reg) & bit) return true;
    return false;
  }
  void drain() {
    while (status(1) & 0x80) in(1);
    while (status(2) & 0x80) in(3);
  }

  pc::PortDevice* card_;
  uint16_t base_;
};

}  // namespace card::test
