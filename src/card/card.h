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
  void set_activity(uint64_t* count) {
    activity_ = count;
    update_window();
  }
  // A count that grows when the PC goes on to another call of its own programs (a client
  // interrupt), so that the OS can tell a PC that has moved on from one about to raise an
  // error, which it does within the call that served the request.
  void set_pc_progress(const uint64_t* count) {
    pc_progress_ = count ? count : &kNoProgress;
    update_window();
  }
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
  void set_run_point(RunPoint* p) {
    run_point_ = p;
    update_window();
  }

  uint8_t in(uint16_t port) override;
  void out(uint16_t port, uint8_t value) override;
  // The card's ports as the PC it is attached to serves them before its port table. While the
  // OS sleeps (and no run point looks at each access) the window stays open between accesses:
  // the status reads answered straight from the registers, register 1's text read straight
  // from the register but for the byte that empties it (or wakes the OS), and a streaming
  // block's bytes on register 3 moved straight between the port and RAM; the card counts them
  // into the register, its OS and the transfer at its next access. Everything else reaches in() and
  // out() through plain calls.
  pc::PortWindow* window() { return &window_; }

  // Reaching into the card closes the window until the PC's next access, with what it moved
  // counted first.
  cpu::Arm& cpu() {
    look_in();
    return cpu_;
  }
  os::Os& os() {
    look_in();
    return os_;
  }
  tube::Registers& registers() {
    look_in();
    return regs_;
  }

 private:
  static constexpr uint8_t kRegister1Data = 1;
  static constexpr uint8_t kRegister3Data = 5;

  uint8_t serve_in(uint16_t port);
  void serve_out(uint16_t port, uint8_t value);
  [[gnu::noinline]] uint8_t in_awake(uint16_t port);
  [[gnu::noinline]] void out_general(uint16_t port, uint8_t value);
  // The window: what it moved since the last access counted (settle), and opened again for
  // what the registers and the OS allow after this one (publish).
  void settle() {
    if (window_.source_at[kRegister1Data] != text_start_ ||
        window_.sink_at[kRegister3Data] != sink_start_ ||
        window_.source_at[kRegister3Data] != source_start_)
      settle_moved();
  }
  void settle_moved();
  [[gnu::noinline]] void publish();
  void look_in() {
    settle();
    window_.close();
  }
  void update_window();
  static uint8_t window_in(void* card, uint16_t port);
  static void window_out(void* card, uint16_t port, uint8_t value);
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
  pc::PortWindow window_;
  bool window_follows_ = false;  // the PC's counts are those of the machine attached to
  uint8_t* sink_start_ = nullptr;
  const uint8_t* source_start_ = nullptr;
  const uint8_t* text_start_ = nullptr;  // register 1's bytes, as the window gives them
};

}  // namespace card
