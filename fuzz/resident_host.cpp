#include "fuzz/resident_host.h"

#include <unistd.h>

#include <string>

#include "fuzz/targets.h"
#include "pc/dos/host_drive.h"
#include "pc/psp.h"
#include "resident/core/init.h"
#include "resident/layout.h"
#include "resident/tube/tube_state.h"

namespace fuzz {

namespace {

struct QuietConsole : pc::Console {
  void con_write(int, std::string_view) override {}
};

constexpr uint16_t kCodeParas = resident::layout::kCodeBytes / 16;
constexpr uint16_t kDataParas = resident::layout::kDataBytes / 16;

}  // namespace

ResidentHost::ResidentHost() {
  std::string t = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
  c_drive_ = mkdtemp(t.data());
  pc_ = std::make_unique<pc::Pc>(std::make_unique<pc::VirtualClock>(),
                                 std::make_unique<QuietConsole>());
  pc_->dos().drives().mount(2, std::make_unique<pc::HostDrive>(c_drive_.string()));
  pc_->machine().ports().map(resident::kDefaultPortBase, 8, &peer_);
  const uint16_t psp = *pc_->dos().allocate(pc::psp::kParagraphs + kCodeParas + kDataParas, 0);
  pc_->dos().set_owner(psp, psp);
  const auto cs = static_cast<uint16_t>(psp + pc::psp::kParagraphs);
  z_ = std::make_unique<resident::Zembrin>(
      resident::Platform(pc_->machine(), psp, cs, static_cast<uint16_t>(cs + kCodeParas)));
  if (resident::init_all(*z_) != 0) broken("the resident does not start on the scripted peer");
  // The card as the end of a reset leaves it (detection leaves it held): every flag clear,
  // then I and J set.
  pc_->machine().out(resident::kDefaultPortBase, 0x7F);
  pc_->machine().out(resident::kDefaultPortBase, 0x86);
}

ResidentHost::~ResidentHost() {
  z_.reset();
  pc_.reset();
  std::error_code ec;
  std::filesystem::remove_all(c_drive_, ec);
}

}  // namespace fuzz
