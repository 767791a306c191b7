// OSWORD 128: the coprocessor issues any PC software interrupt, so that it can call DOS and
// the BIOS itself (with DS:DX into `pc_scratch_block` for their buffers).

#include "client/client.h"
#include "resident/display/messages.h"
#include "resident/oscalls/monitor.h"
#include "resident/oscalls/osword_call.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr int kBlock = 24;
constexpr int kRegisters = 10;

uint16_t* fields(pc::Regs& r, int i) {
  uint16_t* const order[kRegisters] = {&r.ax, &r.bx, &r.cx, &r.dx, &r.si,
                                       &r.di, &r.bp, &r.ds, &r.es, &r.flags};
  return order[i];
}

void monitor_registers(Zembrin& z, const char* heading, pc::Regs& r) {
  r2_monitor(z, "%s", heading);
  r2_monitor(z, "  (ax bx cx dx si di bp ds es flags) = (%x %x %x %x %x %x %x %x %x %x)\n", r.ax,
             r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.ds, r.es, r.flags);
}

// Ending the PC program from here would leave the resident half way through the request,
// busy for ever with the timer hooked; such calls get DOS's "invalid function" instead.
bool ends_program(int number, const pc::Regs& r) {
  const int ah = r.ax >> 8;
  return number == 0x20 || number == 0x27 ||
         (number == 0x21 && (ah == 0x00 || ah == 0x31 || ah == 0x4C));
}

bool moves_own_vector(const Zembrin& z, int number, const pc::Regs& r) {
  return number == 0x21 && (r.ax >> 8) == 0x25 && own_vector(z, r.ax & 0xFF);
}

constexpr uint16_t kCarry = 0x0001;
constexpr uint16_t kInvalidFunction = 1;

}  // namespace

bool own_vector(const Zembrin& z, int vector) {
  return vector == z.core.i_intnum || vector == client::kSignatureInt;
}

void pcint(Zembrin& z, int number, pc::Regs& record) {
  if (ends_program(number, record) || moves_own_vector(z, number, record)) {
    output_error_strings(z, "OSWORD 128: INT %Xh with AX = %Xh refused\n", number, record.ax);
    record.ax = kInvalidFunction;
    record.flags = kCarry;
    return;
  }
  pc::Regs r = z.pc.regs();
  for (int i = 0; i < kRegisters - 1; ++i) *fields(r, i) = *fields(record, i);
  z.pc.enable();
  z.pc.int86(static_cast<uint8_t>(number), r);
  for (int i = 0; i < kRegisters; ++i) *fields(record, i) = *fields(r, i);
}

void osword_intcall(Zembrin& z, WordCall& w) {
  if (w.n != kBlock) {
    output_error_strings(z, "ARM-PC: Error: OSWORD 128 called with send amount not equal to 24\n");
  }
  if (w.r != kBlock) {
    output_error_strings(z,
                         "ARM-PC: Error: OSWORD 128 called with return amount not equal to 24\n");
  }
  pc::Regs record;
  for (int i = 0; i < kRegisters; ++i) {
    *fields(record, i) =
        static_cast<uint16_t>(w.in(kBlock, 4 + 2 * i) | w.in(kBlock, 5 + 2 * i) << 8);
  }
  const int number = w.in(kBlock, 2);
  monitor_registers(z, "OSWORD 128: doing intcall with:\n", record);
  pcint(z, number, record);
  monitor_registers(z, "OSWORD 128: returned from intcall with:\n", record);

  w.out(kBlock, 0, w.n);
  w.out(kBlock, 1, w.r);
  w.out(kBlock, 2, number);
  w.out(kBlock, 3, w.in(kBlock, 3));
  for (int i = 0; i < kRegisters; ++i) {
    w.out(kBlock, 4 + 2 * i, *fields(record, i));
    w.out(kBlock, 5 + 2 * i, *fields(record, i) >> 8);
  }
}

}  // namespace resident
