// The coprocessor card: Tube registers, the ARM CPU and the card's OS, plugged into the PC's
// ports at a base from 300h to 3C0h.
//
// The card runs in lockstep with the PC: every access to one of its ports first lets it run
// until its OS waits on a register or it has used a slice of instructions. No threads, so a
// run repeats byte for byte and the PC's poll-count time-outs mean what they say.
#pragma once

#include <cstdint>

#include "card/cpu/arm.h"
#include "card/os/os.h"
#include "card/tube/registers.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace card {

class Card : public pc::PortDevice {
 public:
  static constexpr uint16_t kDefaultBase = 0x300;

  explicit Card(size_t ram_bytes = 4u << 20);
  ~Card() override;
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  // Bases the card can be set to: 300h to 3C0h in steps of 8.
  static bool valid_base(unsigned base) { return base >= 0x300 && base <= 0x3C0 && base % 8 == 0; }

  // A count the card adds one to whenever it moves a byte or runs instructions (the PC's
  // activity count). Counts are read and bumped on every access, so they are plain counters.
  void set_activity(uint64_t* count) { activity_ = count; }
  // A count that grows when the PC goes on to another call of its own programs (a client
  // interrupt), so that the OS can tell a PC that has moved on from one about to raise an
  // error, which it does within the call that served the request.
  void set_pc_progress(const uint64_t* count) { pc_progress_ = count ? count : &kNoProgress; }
  // Both of the above from the PC the card is plugged into (the ports are mapped by the caller).
  void attach_to(pc::Machine& m);

  // Something polled at each of the card's run points (every PC access), such as a debugger
  // that serves its client without a thread of its own. True when something moved, which
  // counts as the card's activity.
  // The PC's timer ticks give it a look too, when the PC has no business with the card.
  struct RunPoint {
    virtual ~RunPoint() = default;
    virtual bool poll() = 0;
    virtual void tick() = 0;
  };
  void set_run_point(RunPoint* p) { run_point_ = p; }

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;

  cpu::Arm& cpu() { return cpu_; }
  os::Os& os() { return os_; }
  tube::Registers& registers() { return regs_; }

 private:
  static constexpr uint8_t kRegister3Data = 5;

  [[gnu::noinline]] uint8_t in_awake(uint16_t port);
  // The access as the OS hears of it, noting whether the PC went on to another call before it.
  os::PcAccess access(uint16_t port, bool write, uint8_t value);
  void poll_run_point() {
    if (run_point_ && run_point_->poll()) note_activity();
  }
  void note_activity() {
    if (activity_) ++*activity_;
  }

  cpu::Arm cpu_;
  tube::Registers regs_;
  os::Os os_;
  uint64_t* activity_ = nullptr;
  static constexpr uint64_t kNoProgress = 0;
  const uint64_t* pc_progress_ = &kNoProgress;
  uint64_t last_progress_ = 0;
  RunPoint* run_point_ = nullptr;
  pc::Machine* machine_ = nullptr;  // whose timer ticks reach the run point
};

}  // namespace card
