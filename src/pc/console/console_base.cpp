#include "pc/console/console_base.h"

namespace pc {

namespace {
constexpr int kTabStop = 8;
}  // namespace

TextScreen ConsoleBase::screen() const {
  return read_screen(bios_->machine().mem());
}

void ConsoleBase::mode_setting() {
  dump_screen();
}

void ConsoleBase::dump_screen() {
  if (dump_ && attached()) dump_->write(screen());
}

void ConsoleBase::draw(std::string_view bytes) {
  if (!attached()) return;
  struct Drawing {
    bool& flag;
    ~Drawing() { flag = false; }
  } guard{drawing_};
  drawing_ = true;
  Machine& m = bios_->machine();
  Video& video = bios_->video();
  auto put = [&](uint8_t c) {
    Regs r;
    r.set_ah(0x0E);
    r.set_al(c);
    r.set_bh(video.active_page());
    r.set_bl(0x07);
    m.int86(0x10, r);
  };
  for (const char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    // The C runtime of a DOS program writes its text lines with CR LF; a bare LF from one
    // that leaves it out still starts the next line at its first column.
    if (c == '\n' && last_drawn_ != '\r') put('\r');
    last_drawn_ = c;
    if (c != '\t') {
      put(c);
      continue;
    }
    const int col = video.cursor(video.active_page()) & 0xFF;
    for (int n = kTabStop - col % kTabStop; n > 0; --n) put(' ');
  }
}

}  // namespace pc
