// The console for a user at a terminal: the live PC screen on the alternate screen, redrawn
// differentially at most about 60 times a second, and the user's keys as PC key presses.
//
// Keys a terminal cannot send come through the prefix key Ctrl+]:
//   Ctrl+] Esc (or e)    Ctrl+Esc
//   Ctrl+] s (or space)  a Shift key pressed on its own (releases paged output)
//   Ctrl+] q             power the PC off
//   Ctrl+] z             suspend vantrel to the shell
//   Ctrl+] Ctrl+]        Ctrl+] itself
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "pc/console/console_base.h"
#include "pc/console/host_input.h"
#include "pc/console/key_decoder.h"
#include "pc/console/renderer.h"
#include "pc/console/terminal.h"

namespace pc {

class TerminalConsole : public ConsoleBase {
 public:
  static constexpr uint64_t kFrameNs = 16'666'667;
  static constexpr uint64_t kInputCheckNs = 1'000'000;
  static constexpr Key kPrefix{0x1B, 0x1D, kModCtrl};
  // The text of the help about the prefix key.
  static const char* const kPrefixHelp;

  struct Io {
    int in_fd = 0;
    int out_fd = 1;
    std::function<uint64_t()> now = host_now_ns;
  };

  explicit TerminalConsole(Io io);
  // Takes the terminal over; false when the input is not a terminal.
  bool start();

  void con_write(int handle, std::string_view bytes) override;
  void poll() override;
  bool wait_input(uint64_t ns) override;
  bool input_ended() override { return ended_; }
  bool input_closed() override { return ended_; }
  void bell() override { bell_ = true; }
  void power_off(int status) override;

 private:
  // Keys read ahead of the keyboard buffer. The terminal is read on whether or not the PC
  // takes its keys, so that the prefix keys always work; past this many a key is lost with a
  // bell, as a full keyboard buffer beeps.
  static constexpr size_t kMaxPending = 64 * 1024;

  void read_input(uint64_t wait_ns);
  void deliver(const Key& k);
  void queue(const Key& k);
  void prefix_command(const Key& k);
  void feed_keyboard();
  void refresh(bool now_or_never);
  uint64_t frame_wait(uint64_t now) const;

  Io io_;
  Terminal terminal_;
  KeyDecoder decoder_;
  Renderer renderer_;
  std::deque<Key> pending_;
  int rows_ = TextScreen::kRows;
  int cols_ = TextScreen::kColumns;
  uint64_t last_frame_ = 0;
  uint64_t last_input_ = 0;
  bool drawn_ = false;
  bool prefix_ = false;
  bool bell_ = false;
  bool ended_ = false;
  bool off_ = false;
};

}  // namespace pc
