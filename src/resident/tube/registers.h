// Single bytes on the four registers, each with a bounded wait, and raw blocks on
// register 3. A status byte has bit 7 set when a byte waits for the PC and bit 6 when there
// is room for one from it.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// The link's time-out: a register that never became ready.
inline constexpr int kTubeTimeout = -526;
// How many status reads a byte may wait for.
inline constexpr uint32_t kPollLimit = 65535;

inline constexpr uint8_t kDataWaiting = 0x80;
inline constexpr uint8_t kRoom = 0x40;

// Control values written to the register-1 status port: bit 7 sets (1) or clears (0) the
// flags selected by bits 0 to 6.
enum : uint8_t {
  kCtlSetTP = 0xE0,  // registers cleared, coprocessor held in reset
  kCtlClearTP = 0x60,
  kCtlClearAll = 0x7F,
  kCtlSetP = 0xA0,
  kCtlClearP = 0x20,
  kCtlSetIJ = 0x86,  // the coprocessor's interrupts from registers 1 and 4
  kCtlSetM = 0x88,   // NMI from register 3: paces its blocks
  kCtlClearMV = 0x18,
};

// The byte read, or -526.
int rdreg(Zembrin& z, uint16_t status_port);
// 0, or -526.
int wreg(Zembrin& z, uint16_t status_port, uint16_t byte);

int rd_reg1(Zembrin& z);
int rd_reg2(Zembrin& z);
int rd_reg3(Zembrin& z);
int rd_reg4(Zembrin& z);
int wr_reg1(Zembrin& z, uint16_t byte);
int wr_reg2(Zembrin& z, uint16_t byte);
int wr_reg3(Zembrin& z, uint16_t byte);
int wr_reg4(Zembrin& z, uint16_t byte);

// Blocks of `count` bytes (0 standing for 65,536) between PC memory and register 3, one byte
// per status test, as fast as the card gives them. The card paces them with the two status
// bits swapped: a byte is read when bit 6 shows and written when bit 7 shows. A card that
// stops in the middle of a block is given up after as many idle status reads as a single byte
// may wait for: 0, or -526 with the block cut short.
int rdablk(Zembrin& z, uint16_t status_port, uint16_t seg, uint16_t off, uint16_t count);
int wrablk(Zembrin& z, uint16_t status_port, uint16_t seg, uint16_t off, uint16_t count);

// Whether a byte waits on the register whose status port is given, without waiting.
bool reg_has_data(Zembrin& z, uint16_t status_port);
// The same for registers 1 and 2, and the byte that waits there, read without a test.
bool reg1_has_data(Zembrin& z);
bool reg2_has_data(Zembrin& z);
uint8_t reg1_take(Zembrin& z);
uint8_t reg2_take(Zembrin& z);

// The card's control register, on register 1's status port: a control value (kCtl...) sets
// or clears flags, and a read gives register 1's status with flags 0 to 4 in its low bits.
void write_control(Zembrin& z, uint8_t value);
uint8_t read_control(Zembrin& z);

// The first of the card's eight ports, and all eight moved to a new base.
uint16_t port_base(const Zembrin& z);
void set_ports(Zembrin& z, uint16_t base);

}  // namespace resident
