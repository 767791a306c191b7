#include "fuzz/resident_host.h"

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "pc/psp.h"
#include "resident/core/init.h"
#include "resident/layout.h"
#include "resident/tube/tube_state.h"

namespace fuzz {

// Shows nothing, and plays a user who reads along: once the machine has polled the keyboard
// a while and found nothing, and the screen has been written to since the last time (a video
// call), the user presses Shift, so that paged output goes on. A machine that only waits (for
// a key, or for a device that never gets ready) sees no more of the user and, with no input
// to come, switches itself off as a piped session's PC does.
class QuietConsole final : public pc::Console {
 public:
  static constexpr uint32_t kPatience = 256;

  void con_write(int, std::string_view) override {}
  void attach(pc::Bios& bios) override { bios_ = &bios; }
  void poll() override {
    if (!bios_ || bios_->keyboard().empty_polls() <= kPatience) return;
    const uint64_t drawn = video_calls();
    if (drawn == drawn_at_press_) return;
    drawn_at_press_ = drawn;
    bios_->keyboard().press_shift();
  }

  // As the start-up state has it: nothing drawn since.
  void forget() { drawn_at_press_ = video_calls(); }

 private:
  uint64_t video_calls() const { return bios_->machine().interrupt_counts()[0x10]; }

  pc::Bios* bios_ = nullptr;
  uint64_t drawn_at_press_ = 0;
};

namespace {

constexpr uint16_t kCodeParas = resident::layout::kCodeBytes / 16;
constexpr uint16_t kDataParas = resident::layout::kDataBytes / 16;

// The record is put back and compared byte for byte.
static_assert(std::is_trivially_copyable_v<resident::Zembrin>);

}  // namespace

ResidentHost::ResidentHost(ScratchDrive::Seed seed) : drive_(seed) {
  vantrel::Config config;
  auto clock = std::make_unique<FixedClock>();
  clock_ = clock.get();
  config.clock = std::move(clock);
  auto console = std::make_unique<QuietConsole>();
  console_ = console.get();
  config.console = std::move(console);
  // A printer and a serial line that are always ready and take everything: output that
  // waited on a dead device would only wait for the idle PC to switch itself off. DOS serves
  // the host's null device without a system call for each status check and byte.
  config.aux = config.prn = "/dev/null";
  config.programs = false;
  system_ = std::make_unique<vantrel::System>(std::move(config));
  if (!system_->error().empty()) broken("the fuzz host cannot be set up");
  pc().dos().drives().mount(2, drive_.drive());
  plugged_ = pc::PortMapping(pc().machine().ports(), resident::kDefaultPortBase, 8, peer_);
  const uint16_t psp = *pc().dos().allocate(pc::psp::kParagraphs + kCodeParas + kDataParas, 0);
  pc().dos().set_owner(psp, psp);
  const auto cs = static_cast<uint16_t>(psp + pc::psp::kParagraphs);
  z_ = std::make_unique<resident::Zembrin>(
      resident::Platform(pc().machine(), psp, cs, static_cast<uint16_t>(cs + kCodeParas)));
  if (resident::init_all(*z_) != 0) broken("the resident does not start on the scripted peer");
  // The card as the end of a reset leaves it (detection leaves it held): every flag clear,
  // then I and J set.
  pc().machine().out(resident::kDefaultPortBase, 0x7F);
  pc().machine().out(resident::kDefaultPortBase, 0x86);
  peer_.clear_log();

  pc_start_.emplace(pc());
  peer_start_.emplace(peer_);
  z_start_ = std::make_unique<resident::Zembrin>(*z_);
  clock_start_ = clock_->now;
  console_->forget();
  drive_.escapes();
}

ResidentHost::~ResidentHost() {
  pc_start_.reset();
  z_.reset();
  plugged_.unmap();
  system_.reset();
}

void ResidentHost::restore() {
  pc_start_->restore();
  if (repeat_.checking() && !pc_start_->memory_matches())
    broken("the restore left memory other than it was");
  peer_ = *peer_start_;
  std::memcpy(static_cast<void*>(z_.get()), z_start_.get(), sizeof(resident::Zembrin));
  clock_->now = clock_start_;
  console_->forget();
  drive_.restore();
}

Digest ResidentHost::digest() {
  Digest d;
  d.add_memory(std::as_const(pc().machine()).mem());
  d.add("the resident's record", z_.get(), sizeof(resident::Zembrin));
  std::vector<uint16_t> log;
  for (const auto& w : peer_.log()) log.push_back(static_cast<uint16_t>(w.reg << 8 | w.value));
  d.add("what the PC wrote to the card", log.data(), log.size() * sizeof log[0]);
  d.add("the clock", clock_->now);
  d.add("the drive", drive_.digest());
  return d;
}

void ResidentHost::broken_escape(const std::string& what) {
  std::fprintf(stderr, "reached outside the drive: %s\n", what.c_str());
  broken("an input reached outside the drive's root");
}

}  // namespace fuzz
