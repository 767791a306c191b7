// The console for scripts and pipes. Bytes from standard input become key presses, a byte per
// key (CR, LF or CR LF is Return); DOS output on handles 1 and 2 goes to standard output and
// standard error and is drawn on the PC screen too; what programs draw through the BIOS
// character functions is echoed to standard output as lines. Once the input has ended and the
// PC can only wait for a key, the BIOS switches it off.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "pc/console/console_base.h"
#include "pc/console/host_input.h"
#include "pc/console/row_echo.h"

namespace pc {

class PlainConsole : public ConsoleBase {
 public:
  // Piped input is typed as a person types: a key at a time, once the PC waits for one (a
  // read that blocks, or kTypingPolls looks in a row at an empty buffer), so that the key goes
  // to the program that waits for it rather than to whichever looked first.
  static constexpr uint32_t kTypingPolls = 16;

  struct Io {
    int in_fd = 0;
    std::FILE* out = stdout;
    std::FILE* err = stderr;
    std::function<uint64_t()> now = host_now_ns;
  };

  PlainConsole(Io io, bool echo);

  void con_write(int handle, std::string_view bytes) override;
  void poll() override;
  bool wait_input(uint64_t ns) override;
  bool input_ended() override { return ended_ && pending_at_ == pending_.size(); }
  bool input_closed() override { return ended_; }
  void power_off(int status) override;

  bool follows_text() const override { return echo_.has_value(); }
  void text_drawn(uint8_t row, uint8_t col, uint16_t cells) override;
  void cursor_moved(uint8_t row, uint8_t col) override;
  void scrolling(uint8_t top, uint8_t bottom) override;
  void mode_setting() override;

 private:
  // Input read ahead of the keyboard buffer; more waits in the pipe.
  static constexpr size_t kMaxPending = 64 * 1024;
  static constexpr uint64_t kInputCheckNs = 1'000'000;

  void read_input(uint64_t wait_ns);
  void feed_keyboard(bool waiting);
  bool echoing() const { return echo_.has_value() && !drawing(); }

  Io io_;
  std::optional<RowEcho> echo_;
  std::string pending_;
  size_t pending_at_ = 0;
  bool after_cr_ = false;
  bool ended_ = false;
  uint64_t last_check_ = 0;
};

}  // namespace pc
