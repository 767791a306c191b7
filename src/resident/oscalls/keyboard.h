// Keyboard input and escape: PC key presses turned into the codes a coprocessor program
// expects, the escape condition, input events, and the characters that OSRDCH reads.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// Key numbers of the translation (the function keys are 0 to 9, F10 being 0).
enum : int {
  kKeyTab = 10,
  kKeyCopy = 11,
  kKeyLeft = 12,
  kKeyRight = 13,
  kKeyDown = 14,
  kKeyUp = 15,
  kKeyEnd = 16,
  kKeyHome = 17,
  kKeyPgDn = 18,
  kKeyPgUp = 19,
  kKeyBackspace = 20,
  kKeyDel = 21,
};

// The escape state as register 1 carries it to the coprocessor.
constexpr uint8_t kEscapeSet = 0xC0;
constexpr uint8_t kEscapeClear = 0x80;

// Input events sent on register 1.
enum : int { kEventBufferFull = 1, kEventKeyEntered = 2, kEventEscape = 6 };

// The PC character set's pound sign is the BBC's 60h.
inline int bbc_char(int c) {
  return c == 0x9C ? 0x60 : c;
}

// The key number for a BIOS scan code, 0 to 21, or -1 for an ordinary key.
int scan_key(int scan);
// The shift group of a BIOS shift state: bit 0 Shift, bit 1 Ctrl, bit 2 Alt.
int shift_group(int shift_state);

// Reads one key from the BIOS (or DOS in standard I/O mode) and returns its code, 0 to 255;
// 0 when the key gives nothing to queue.
int kb_ip(Zembrin& z);
int convert_key(Zembrin& z, int key, int shift_state);
// Cursor editing with the copy cursor for COPY and the four arrows.
int cursor_edit_key(Zembrin& z, int key);
void set_def_keys(Zembrin& z);
void set_tab_key(Zembrin& z, int v);
void set_control_escape_enable(Zembrin& z, int v);

// One waiting key, read and acted on: the escape character, Return, or a key to queue.
void kb_step(Zembrin& z);
// The escape character typed: cursor editing ends and the coprocessor gets the escape
// condition.
void raise_escape(Zembrin& z);
// Queues a typed character, with the buffer-full or key-entered event.
void save_kbchar(Zembrin& z, int c);
// Sends event a with X and Y when it is enabled.
void event(Zembrin& z, int a, int x, int y);

// 0 with the next byte of the exec file in c; -1 when there is none (the file is closed).
int exec_get(Zembrin& z, int* c);
// The next character for OSRDCH: the exec file first, then the keyboard or serial input.
int ip_get(Zembrin& z);
// Waits for the keyboard or serial queue, an escape condition or a return to DOS.
int wait_input(Zembrin& z);

}  // namespace resident
