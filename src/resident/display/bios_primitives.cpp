/*
 * Wraps single BIOS video and keyboard interrupts as plain calls. Each one packs its arguments
 * into register words, goes through one shared helper and picks its result out of the registers
 * that come back.
 */
#include "resident/display/bios_primitives.h"

#include "resident/zembrin.h"

namespace resident {

namespace {

constexpr uint8_t kVideo = 0x10;
constexpr uint8_t kKeyboard = 0x16;

// Starts from the program's current registers and replaces only AX to DX, so the segment registers
// keep their values.
pc::Regs bios(Zembrin& z, uint8_t n, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0,
              uint16_t dx = 0) {
  pc::Regs r = z.pc.regs();
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  z.pc.int86(n, r);
  return r;
}

// Masks both halves, so a negative or oversized value cannot spill into the other byte: 09h and
// 41h give 0941h.
uint16_t pair(int high, int low) {
  return static_cast<uint16_t>(((high & 0xFF) << 8) | (low & 0xFF));
}

}  // namespace

void outchar(Zembrin& z, int c, int attr) {
  bios(z, kVideo, pair(0x09, c), pair(0, attr), 1);
}

void posn_curs(Zembrin& z, int row, int col) {
  bios(z, kVideo, 0x0200, 0, 0, pair(row, col));
}

int srd_char(Zembrin& z) {
  return bios(z, kVideo, 0x0800).ax;
}

void set_page(Zembrin& z, int page) {
  bios(z, kVideo, pair(0x05, page));
}

void set_mode(Zembrin& z, int mode) {
  bios(z, kVideo, pair(0x00, mode));
}

void set_cursor(Zembrin& z, int page, uint16_t pos) {
  bios(z, kVideo, 0x0200, pair(page, 0), 0, pos);
}

void get_mode_page(Zembrin& z, uint16_t& mode, uint16_t& page) {
  const pc::Regs r = bios(z, kVideo, 0x0F00);
  mode = r.al();
  page = r.bh();
}

void get_cursor(Zembrin& z, int page, uint16_t& pos) {
  pos = bios(z, kVideo, 0x0300, pair(page, 0)).dx;
}

int kb_get(Zembrin& z) {
  // Function 00h is called only once a key is waiting, so the waiting happens in this loop and not
  // inside the BIOS.
  while (!kb_poll(z)) {
  }
  return bios(z, kKeyboard, 0x0000).ax;
}

int kb_status(Zembrin& z) {
  return bios(z, kKeyboard, 0x0200).al();
}

int kb_poll(Zembrin& z) {
  return kb_peek(z) >= 0 ? 1 : 0;
}

int kb_peek(Zembrin& z) {
  const pc::Regs r = bios(z, kKeyboard, 0x0100);
  // The zero flag set means no key. A key word lies between 0 and FFFFh, so -1 cannot be mistaken
  // for one.
  return r.zf() ? -1 : r.ax;
}

}  // namespace resident
