// A resident on INT 64h with a coprocessor that means harm: requests are served one at a time
// through client function 8, as the ARM command's serve loop takes them.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "resident/core/armint.h"
#include "resident/core/armint_fixture.h"
#include "resident/oscalls/r2_parser.h"

namespace resident::testing {

class HostileFixture : public ArmintFixture {
 protected:
  using V = std::vector<uint8_t>;

  // One request served; its reply bytes on register 2.
  V serve(const V& request, uint16_t* result = nullptr) {
    peer.clear_log();
    trace.flush();
    mark_ = wire.size();
    peer.send(2, request);
    const uint16_t ax = call(client::ARMSERVE).ax;
    if (result) *result = ax;
    return peer.written(2);
  }

  // The number of the error the last request raised on the coprocessor, read from the wire
  // trace; -1 when it raised none.
  int raised() {
    trace.flush();
    const size_t at = wire.find("r2 error ", mark_);
    return at == std::string::npos ? -1 : std::atoi(wire.c_str() + at + 9);
  }

  // OSWORD with block bytes 0.. as the coprocessor holds them; the reply in block order.
  V osword(uint8_t a, const V& block, uint8_t ret, uint16_t* result = nullptr) {
    V request(block.rbegin(), block.rend());
    request.insert(request.begin(), {WORDNO, a, static_cast<uint8_t>(block.size())});
    request.push_back(ret);
    const V reply = serve(request, result);
    return V(reply.rbegin(), reply.rend());
  }

  // OSWORD 128: the interrupt with AX..ES; the block that comes back.
  V intcall(uint8_t number, std::vector<uint16_t> regs) {
    V block{24, 24, number, 0};
    regs.resize(10);
    for (const uint16_t r : regs) {
      block.push_back(static_cast<uint8_t>(r));
      block.push_back(static_cast<uint8_t>(r >> 8));
    }
    return osword(0x80, block, 24);
  }
  static uint16_t reg(const V& block, int i) {
    return static_cast<uint16_t>(block.at(4 + 2 * i) | block.at(5 + 2 * i) << 8);
  }

  // The resident still serves: an OSBYTE is answered.
  void still_serves() {
    uint16_t ax = 0;
    EXPECT_EQ(serve({SBYTENO, 0x00, 0x01}, &ax).size(), 1u);
    EXPECT_EQ(ax, kArmOk);
    EXPECT_EQ(call(client::ARMBUSY).ax, 0);
  }

 private:
  size_t mark_ = 0;
};

}  // namespace resident::testing
