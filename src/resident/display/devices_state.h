// The device layer's state: the queues, the printer and serial settings, the clock and the
// interval timer that the tick hook advances, and the vectors it displaced.
#pragma once

#include <array>
#include <cstdint>

#include "pc/memory.h"
#include "resident/display/queue.h"

namespace resident {

// Printer destinations (`lpt_destn`).
enum : uint16_t { kLptSink = 0, kLptParallel = 1, kLptSerial = 2 };

struct Devices {
  Queue kb_que, rx_que, tx_que, lpt_que, s_que;
  Queue dummy_que;  // no storage: accepts nothing and always reads empty
  std::array<Queue Devices::*, kQueListSize> que_list{
      &Devices::kb_que,    &Devices::dummy_que, &Devices::dummy_que,
      &Devices::dummy_que, &Devices::dummy_que, &Devices::dummy_que,
      &Devices::dummy_que, &Devices::dummy_que, &Devices::dummy_que};

  uint16_t lpt_destn = kLptParallel;
  uint16_t lpt_ignore = 0;  // never sent to the printer
  uint16_t lpt_toggle = 0;  // printer switched on by VDU 2
  uint16_t cr6850 = 0x14;   // a 6850's control register: bits 2-4 the word format
  uint16_t rs_rate = 7;     // 9600 baud

  // 40-bit centisecond counts, least significant byte first.
  std::array<uint8_t, 5> clock{};
  std::array<uint8_t, 5> timer{};
  uint16_t timer_state = 5;  // 5 or 6: 11 centiseconds every two ticks
  uint16_t tick_flag = 0;    // set by ms54, cleared by every tick
  // One enable byte per event number; the tick hook reads events 4 and 5.
  std::array<uint8_t, 10> event_mask{};

  // The timer and break vectors while our hooks sit on them.
  bool hooked = false;
  pc::FarPtr old_int08;
  pc::FarPtr old_int23;
};

}  // namespace resident
