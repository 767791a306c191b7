#include "resident/tube/registers.h"

#include "resident/zembrin.h"

namespace resident {

namespace {

// The fuzz build waits less: against a scripted peer that has sent all it will, every wait
// ends the same way, only sooner.
#ifdef VANTREL_FUZZ_POLL_LIMIT
constexpr uint32_t kWaitPolls = VANTREL_FUZZ_POLL_LIMIT;
#else
constexpr uint32_t kWaitPolls = kPollLimit;
#endif

bool wait_for(Platform& pc, uint16_t status_port, uint8_t bit) {
  for (uint32_t n = 0; n < kWaitPolls; ++n)
    if (pc.inp(status_port) & bit) return true;
  return false;
}

uint16_t data_port(uint16_t status_port) {
  return static_cast<uint16_t>(status_port + 1);
}

}  // namespace

int rdreg(Zembrin& z, uint16_t status_port) {
  if (!wait_for(z.pc, status_port, kDataWaiting)) return kTubeTimeout;
  return z.pc.inp(data_port(status_port));
}

int wreg(Zembrin& z, uint16_t status_port, uint16_t byte) {
  if (!wait_for(z.pc, status_port, kRoom)) return kTubeTimeout;
  z.pc.outp(data_port(status_port), static_cast<uint8_t>(byte));
  return 0;
}

int rd_reg1(Zembrin& z) {
  return rdreg(z, z.tube.reg1_status);
}
int rd_reg2(Zembrin& z) {
  return rdreg(z, z.tube.reg2_status);
}
int rd_reg3(Zembrin& z) {
  return rdreg(z, z.tube.reg3_status);
}
int rd_reg4(Zembrin& z) {
  return rdreg(z, z.tube.reg4_status);
}
int wr_reg1(Zembrin& z, uint16_t byte) {
  return wreg(z, z.tube.reg1_status, byte);
}
int wr_reg2(Zembrin& z, uint16_t byte) {
  return wreg(z, z.tube.reg2_status, byte);
}
int wr_reg3(Zembrin& z, uint16_t byte) {
  return wreg(z, z.tube.reg3_status, byte);
}
int wr_reg4(Zembrin& z, uint16_t byte) {
  return wreg(z, z.tube.reg4_status, byte);
}

// A raw block on register 3: move(linear address) for each byte in turn, once the status
// shows `ready`. The loops work on a copy of the platform, which nothing they call can change,
// so that its machine stays at hand; a block that neither wraps in its segment nor at the top
// of memory walks its linear addresses straight.
template <typename Move>
int each_block_byte(Platform& pc, uint16_t status_port, uint8_t ready, uint16_t seg, uint16_t off,
                    uint16_t count, Move move) {
  const uint32_t left = count == 0 ? 0x10000 : count;
  const uint32_t first = pc::linear(seg, off);
  if (off + left <= 0x10000 && first + left <= pc::kMemorySize) {
    for (uint32_t lin = first, end = first + left; lin != end; ++lin) {
      if (!wait_for(pc, status_port, ready)) return kTubeTimeout;
      move(lin);
    }
    return 0;
  }
  for (uint32_t n = 0; n < left; ++n) {
    if (!wait_for(pc, status_port, ready)) return kTubeTimeout;
    move(pc::linear(seg, off++));
  }
  return 0;
}

int rdablk(Zembrin& z, uint16_t status_port, uint16_t seg, uint16_t off, uint16_t count) {
  Platform pc = z.pc;
  const uint16_t data = data_port(status_port);
  return each_block_byte(pc, status_port, kRoom, seg, off, count,
                         [&pc, data](uint32_t lin) { pc.mem().write8(lin, pc.inp(data)); });
}

int wrablk(Zembrin& z, uint16_t status_port, uint16_t seg, uint16_t off, uint16_t count) {
  Platform pc = z.pc;
  const uint16_t data = data_port(status_port);
  return each_block_byte(pc, status_port, kDataWaiting, seg, off, count,
                         [&pc, data](uint32_t lin) { pc.outp(data, pc.mem().read8(lin)); });
}

bool reg_has_data(Zembrin& z, uint16_t status_port) {
  return (z.pc.inp(status_port) & kDataWaiting) != 0;
}
bool reg1_has_data(Zembrin& z) {
  return reg_has_data(z, z.tube.reg1_status);
}
bool reg2_has_data(Zembrin& z) {
  return reg_has_data(z, z.tube.reg2_status);
}
uint8_t reg1_take(Zembrin& z) {
  return z.pc.inp(z.tube.reg1_data);
}
uint8_t reg2_take(Zembrin& z) {
  return z.pc.inp(z.tube.reg2_data);
}

void write_control(Zembrin& z, uint8_t value) {
  z.pc.outp(z.tube.reg1_status, value);
}
uint8_t read_control(Zembrin& z) {
  return z.pc.inp(z.tube.reg1_status);
}

uint16_t port_base(const Zembrin& z) {
  return z.tube.reg1_status;
}
void set_ports(Zembrin& z, uint16_t base) {
  Tube& t = z.tube;
  uint16_t* ports[] = {&t.reg1_status, &t.reg1_data, &t.reg2_status, &t.reg2_data,
                       &t.reg3_status, &t.reg3_data, &t.reg4_status, &t.reg4_data};
  for (uint16_t i = 0; i < 8; ++i) *ports[i] = static_cast<uint16_t>(base + i);
}

}  // namespace resident
