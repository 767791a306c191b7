/*
 * Attaches the card, then maps it over its own window or another front device over eight ports.
 */
#include "card/plug.h"

namespace card {

pc::PortMapping plug(Card& card, pc::Machine& m, uint16_t base, pc::PortDevice& front) {
  card.attach_to(m);
  if (&front == &card) return pc::PortMapping(m.ports(), base, card, card.window());
  return pc::PortMapping(m.ports(), base, 8, front);
}

}  // namespace card
