// Plugging the card into a PC: the card follows the PC's activity and program counts, and the
// PC's accesses to the eight ports at `base` reach `front`, the card itself or a tap in front
// of it. The card is unplugged when the mapping ends.
#pragma once

#include <cstdint>

#include "card/card.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace card {

[[nodiscard]] pc::PortMapping plug(Card& card, pc::Machine& m, uint16_t base,
                                   pc::PortDevice& front);
[[nodiscard]] inline pc::PortMapping plug(Card& card, pc::Machine& m, uint16_t base) {
  return plug(card, m, base, card);
}

}  // namespace card
