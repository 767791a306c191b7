// The whole machine as a user runs it: the PC on a virtual clock with the coprocessor card at
// 300h, C: on a fresh folder whose \ARM\LIBRARY\ holds the coprocessor's programs, and the
// plain console, whose standard output and echo of the screen's lines the test reads.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "arm/arm.h"
#include "card/plug.h"
#include "demos/demos.h"
#include "frontend/shipped_library.h"
#include "pc/console/keys.h"
#include "pc/console/plain_console.h"
#include "programs/support/pc_fixture.h"
#include "resident/core/zembrin_main.h"
#include "system/system.h"

namespace programs::testing {

// The plain console with its keys typed one at a time, each only once the PC waits on the
// keyboard, as a user at the keys would: a program that looks for a key gets the next one,
// while keys never pile up ahead of it. After the last one the keyboard has no more. A program
// that prints on and on (a wait that never ends) has the PC switched off under it.
class TypistConsole : public pc::PlainConsole {
 public:
  TypistConsole(std::FILE* out, std::FILE* err) : PlainConsole(Io{-1, out, err}, true) {}
  void type(const std::string& keys) { keys_ += keys; }

  static constexpr size_t kOutputLimit = 1 << 20;

  void con_write(int handle, std::string_view bytes) override {
    PlainConsole::con_write(handle, bytes);
    written_ += bytes.size();
    if (written_ > kOutputLimit) bios().machine().power_off(-1);
  }
  void poll() override {}
  bool wait_input(uint64_t /*ns*/) override {
    if (input_ended()) return false;
    const pc::Key k = *pc::char_key(static_cast<uint8_t>(keys_[next_++]));
    bios().keyboard().push(k.scan, k.ch, k.mods);
    return true;
  }
  bool input_ended() override { return next_ == keys_.size(); }

 private:
  std::string keys_;
  size_t next_ = 0;
  size_t written_ = 0;
};

// The card's eight ports as the PC reaches them, each access counted by port and direction.
class CountedPorts : public pc::PortDevice {
 public:
  explicit CountedPorts(pc::PortDevice& card) : card_(card) {}
  uint8_t in(uint16_t port) override {
    ++reads[port & 7];
    return card_.in(port);
  }
  void out(uint16_t port, uint8_t value) override {
    ++writes[port & 7];
    card_.out(port, value);
  }
  std::array<uint64_t, 8> reads{}, writes{};

 private:
  pc::PortDevice& card_;
};

class CardPcFixture : public ::testing::Test {
 protected:
  CardPcFixture() {
    std::string t = (std::filesystem::temp_directory_path() / "vantrel-programs-XXXXXX").string();
    dir_ = mkdtemp(t.data());
    out_ = open_memstream(&out_bytes_, &out_size_);
    err_ = std::fopen("/dev/null", "w");
    vantrel::Config config;
    auto console = std::make_unique<TypistConsole>(out_, err_);
    console_ = console.get();
    config.console = std::move(console);
    auto clock = std::make_unique<pc::VirtualClock>(pc::VirtualClock{}.start_local(), 1000);
    clock_ = clock.get();
    config.clock = std::move(clock);
    config.drives.push_back({2, (dir_ / "C").string(), frontend::shipped_library()});
    config.card = vantrel::CardConfig{};
    system_ = std::make_unique<vantrel::System>(std::move(config));
    EXPECT_EQ(system_->error(), "");
    // The card's ports through the counter, in the place the system gave the card.
    ports_ = std::make_unique<CountedPorts>(card());
    pc::Ports& bus = machine().ports();
    bus.unmap(&card());
    counted_ = pc::PortMapping(bus, vantrel::CardConfig{}.base, 8, *ports_);
  }
  ~CardPcFixture() override {
    counted_.unmap();
    system_.reset();
    std::fclose(out_);
    std::fclose(err_);
    std::free(out_bytes_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // A file in C:\, as a user would leave it there.
  void put_file(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen((dir_ / "C" / name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }

  // Keys for the programs to come, typed in order as they look for them.
  void type(const std::string& keys) { console_->type(keys); }
  // Keys typed ahead in a burst: in the BIOS's buffer before the next program starts.
  void type_ahead(const std::string& keys) {
    for (const char c : keys) {
      const pc::Key k = *pc::char_key(static_cast<uint8_t>(c));
      ASSERT_TRUE(system_->pc().bios().keyboard().push(k.scan, k.ch, k.mods));
    }
  }

  // Runs the program; what it printed or drew on the screen from its start on. A PC switched
  // off because the program waited for a key that can never come ends the run with status -1.
  Outcome run(const pc::ProgramSpec& spec, const std::string& tail = "") {
    std::fflush(out_);
    const size_t from = out_size_;
    int status = -1;
    try {
      status = system_->pc().run(spec, tail);
    } catch (const pc::PowerOff&) {
    }
    std::fflush(out_);
    return {status, std::string(out_bytes_ + from, out_size_ - from)};
  }

  // How far the virtual clock moves at every safe point (a port access, a BIOS or DOS call).
  void set_clock_step(uint64_t ns) { clock_->set_step(ns); }

  pc::Machine& machine() { return system_->machine(); }
  card::Card& card() { return *system_->card(); }
  const CountedPorts& ports() const { return *ports_; }
  // The card back on its ports as the system plugs it, served through the machine's port
  // window; the counter sees no more accesses.
  void plug_card_through_window() {
    counted_.unmap();
    counted_ = card::plug(card(), machine(), vantrel::CardConfig{}.base);
    ASSERT_TRUE(counted_.mapped());
  }

  // The rows of the live text screen (page 0), without their trailing blanks.
  std::vector<std::string> screen_rows() {
    const uint16_t seg = system_->pc().bios().video().segment();
    std::vector<std::string> rows;
    for (uint16_t row = 0; row < 25; ++row) {
      std::string s;
      for (uint16_t col = 0; col < 80; ++col)
        s.push_back(
            static_cast<char>(system_->pc().machine().mem().read8(seg, (row * 80 + col) * 2)));
      rows.push_back(s.substr(0, s.find_last_not_of(' ') + 1));
    }
    return rows;
  }

  // The resident loaded, as the user would with ZEMBRIN.
  void load_zembrin() { ASSERT_EQ(run(resident::zembrin_program()).status, 0); }

 private:
  std::filesystem::path dir_;
  char* out_bytes_ = nullptr;
  size_t out_size_ = 0;
  std::FILE* out_ = nullptr;
  std::FILE* err_ = nullptr;
  TypistConsole* console_ = nullptr;
  pc::VirtualClock* clock_ = nullptr;
  std::unique_ptr<vantrel::System> system_;
  std::unique_ptr<CountedPorts> ports_;
  pc::PortMapping counted_;
};

}  // namespace programs::testing
