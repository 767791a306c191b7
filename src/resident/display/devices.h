// The device layer: one polling step for the serve loop, the output path of VDU bytes to the
// printer and the serial line, and those two devices reached through DOS handles 4 and 3
// and the serial BIOS.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// A byte that never matches a device byte: no ignore test.
constexpr int kNoIgnore = -1;

// The output streams as the switches and VDU 2 set them.
bool serial_stream_on(const Zembrin& z);
bool printer_stream_on(const Zembrin& z);

// Keyboard first; otherwise one step each of printer output, serial output and serial input.
void io_check(Zembrin& z);
// Queues c for the serial and printer streams that are on, draining them until both have
// room. A device that never becomes ready can be given up with Ctrl+Esc.
void dev_out(Zembrin& z, int c);
// Moves at most one byte of the printer queue towards `lpt_destn`.
void empty_lpt(Zembrin& z);

void lpt_out(Zembrin& z, int c, int ignore);
int lpt_stat(Zembrin& z);
void tx_out(Zembrin& z, int c, int ignore);
int tx_stat(Zembrin& z);
int rx_stat(Zembrin& z);
// The byte read from the serial line, or -1 when DOS could not read one.
int rx_in(Zembrin& z);

// Programs the first serial port from `cr6850` and `rs_rate`.
void init_rs232(Zembrin& z);
void do_rs232(Zembrin& z, uint8_t p);

}  // namespace resident
