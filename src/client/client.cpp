/*
 * Talks to the resident purely through software interrupts, on a register block that int86 updates
 * in place.
 */
#include "client/client.h"

namespace client {

int chkrrsig(pc::Machine& m) {
  pc::Regs r;
  // DOS function 35h returns the vector in ES:BX.
  r.ax = 0x3500 | kSignatureInt;
  m.int86(0x21, r);
  return r.es == kSignatureSeg && r.bx == kSignatureOff ? 1 : 0;
}

void setrrsig(pc::Machine& m) {
  pc::Regs r;
  r.ax = 0x2500 | kSignatureInt;
  r.ds = kSignatureSeg;
  r.dx = kSignatureOff;
  m.int86(0x21, r);
}

int armintcall(pc::Machine& m, uint16_t ax, uint16_t dx) {
  pc::Regs r;
  r.ax = ax;
  r.dx = dx;
  m.int86(kArmInt, r);
  return r.ax & 0xFF;
}

}  // namespace client
