#include "fuzz/resident_host.h"

#include <unistd.h>

#include <string>

#include "fuzz/targets.h"
#include "pc/psp.h"
#include "resident/core/init.h"
#include "resident/layout.h"
#include "resident/tube/tube_state.h"

namespace fuzz {

namespace {

constexpr uint16_t kCodeParas = resident::layout::kCodeBytes / 16;
constexpr uint16_t kDataParas = resident::layout::kDataBytes / 16;

}  // namespace

ResidentHost::ResidentHost() {
  std::string t = (std::filesystem::temp_directory_path() / "vantrel-fuzz-XXXXXX").string();
  c_drive_ = mkdtemp(t.data());
  vantrel::Config config;
  config.drives.push_back({2, c_drive_.string(), {}});
  config.programs = false;
  system_ = std::make_unique<vantrel::System>(std::move(config));
  if (!system_->error().empty()) broken("the fuzz host has no C: drive");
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
}

ResidentHost::~ResidentHost() {
  z_.reset();
  plugged_.unmap();
  system_.reset();
  std::error_code ec;
  std::filesystem::remove_all(c_drive_, ec);
}

}  // namespace fuzz
