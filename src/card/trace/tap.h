// A tap on the card's eight ports: every PC access passes to the card unchanged and is shown
// to the wire trace on its way.
#pragma once

#include "card/trace/wire_trace.h"
#include "pc/ports.h"

namespace card::trace {

class Tap : public pc::PortDevice {
 public:
  Tap(pc::PortDevice& card, WireTrace& trace) : card_(card), trace_(trace) {}

  uint8_t in(uint16_t port) override {
    const uint8_t v = card_.in(port);
    trace_.pc_in(port & 7, v);
    return v;
  }
  void out(uint16_t port, uint8_t value) override {
    card_.out(port, value);
    trace_.pc_out(port & 7, value);
  }

 private:
  pc::PortDevice& card_;
  WireTrace& trace_;
};

}  // namespace card::trace
