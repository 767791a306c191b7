#include "pc/shell.h"

#include <cctype>

namespace pc {

namespace {
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The shell's own scratch memory below the first program.
constexpr uint16_t kShellSeg = 0x0600;
constexpr uint16_t kBuffer = 0x0000;
constexpr uint16_t kBufferSize = 0x0100;
}  // namespace

void Shell::say(const std::string& text) {
  Memory& mem = pc_.machine().mem();
  for (size_t done = 0; done < text.size();) {
    const size_t n = std::min<size_t>(text.size() - done, kBufferSize);
    mem.copy_in(kShellSeg, kBuffer, text.data() + done, n);
    Regs r;
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = static_cast<uint16_t>(n);
    r.ds = kShellSeg;
    r.dx = kBuffer;
    pc_.machine().int86(0x21, r);
    if (r.cf()) return;
    done += n;
  }
}

std::string Shell::prompt() {
  Regs r;
  r.ax = 0x1900;
  pc_.machine().int86(0x21, r);
  const char drive = r.cf() || r.al() > 25 ? 'C' : static_cast<char>('A' + r.al());
  r = Regs{};
  r.ax = 0x4700;
  r.dx = 0;
  r.ds = kShellSeg;
  r.si = kBuffer;
  pc_.machine().int86(0x21, r);
  const std::string dir = r.cf() ? "" : pc_.machine().mem().read_string(kShellSeg, kBuffer, 64);
  return std::string(1, drive) + ":\\" + dir + ">";
}

bool Shell::read_line(std::string& line) {
  Regs r;
  r.ax = 0x3F00;
  r.bx = 0;
  r.cx = kBufferSize;
  r.ds = kShellSeg;
  r.dx = kBuffer;
  pc_.machine().int86(0x21, r);
  if (r.cf() || r.ax == 0) return false;
  line.assign(r.ax, '\0');
  pc_.machine().mem().copy_out(kShellSeg, kBuffer, line.data(), line.size());
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

int Shell::run_line(const std::string& line) {
  size_t b = line.find_first_not_of(" \t");
  if (b == std::string::npos) return last_status_;
  size_t e = line.find_first_of(" \t", b);
  const std::string name = upper(line.substr(b, e == std::string::npos ? e : e - b));
  std::string tail = e == std::string::npos ? "" : line.substr(e);
  if (name == "EXIT") pc_.machine().power_off(last_status_);
  if (const ProgramSpec* spec = pc_.programs().find(name)) {
    last_status_ = pc_.run(*spec, tail);
  } else {
    say("Bad command or file name\r\n");
    last_status_ = 1;
  }
  return last_status_;
}

void Shell::run_batch(const std::vector<std::string>& lines) {
  for (const std::string& l : lines) run_line(l);
  pc_.machine().power_off(last_status_);
}

void Shell::interactive() {
  for (;;) {
    say(prompt());
    std::string line;
    if (!read_line(line)) pc_.machine().power_off(last_status_);
    run_line(line);
    say("\r\n");
  }
}

}  // namespace pc
