// The thin BIOS video and keyboard calls that the VDU driver, the screen worlds and the
// keyboard code use. Everything on display page 0 unless a page is passed.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// Shift-state bits of INT 16h function 02h.
constexpr int kShiftRight = 0x01;
constexpr int kShiftLeft = 0x02;
constexpr int kShiftCtrl = 0x04;

// Character and attribute at the cursor; the cursor does not move.
void outchar(Zembrin& z, int c, int attr);
void posn_curs(Zembrin& z, int row, int col);
// The cell at the cursor: character in the low byte, attribute in the high byte.
int srd_char(Zembrin& z);
void set_page(Zembrin& z, int page);
void set_mode(Zembrin& z, int mode);
void set_cursor(Zembrin& z, int page, uint16_t pos);
void get_mode_page(Zembrin& z, uint16_t& mode, uint16_t& page);
// Row in the high byte, column in the low byte.
void get_cursor(Zembrin& z, int page, uint16_t& pos);

// Waits for a key: scan code in the high byte, character in the low byte.
int kb_get(Zembrin& z);
int kb_status(Zembrin& z);
// 1 when a key is waiting; the key stays in the BIOS buffer.
int kb_poll(Zembrin& z);
// The waiting key word, left in the buffer, or -1 when none is waiting.
int kb_peek(Zembrin& z);

}  // namespace resident
