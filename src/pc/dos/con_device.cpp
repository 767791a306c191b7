#include "pc/dos/con_device.h"

#include <algorithm>

namespace pc {

namespace {
constexpr uint8_t kBackspace = 0x08;
constexpr uint8_t kReturn = 0x0D;
constexpr uint8_t kEscape = 0x1B;
constexpr uint8_t kEndOfFile = 0x1A;
constexpr uint8_t kBell = 0x07;
}  // namespace

uint16_t ConDevice::key_wait() {
  Regs r;
  r.ax = 0x0000;
  m_.int86(0x16, r);
  return r.ax;
}

bool ConDevice::key_waiting() {
  Regs r;
  r.ax = 0x0100;
  r.set_zf(true);
  m_.int86(0x16, r);
  return !r.zf();
}

void ConDevice::echo(std::string_view text) {
  console_.con_write(1, text);
}

bool ConDevice::read_line() {
  std::string line;
  for (;;) {
    const uint16_t key = key_wait();
    // No key code at all means there is no keyboard to wait for: the end of input.
    if (key == 0) {
      if (line.empty()) return false;
      break;
    }
    const auto c = static_cast<uint8_t>(key);
    if (c == kReturn) break;
    if (c == 0) continue;  // extended keys do not edit a cooked line
    if (c == kBackspace) {
      if (!line.empty()) {
        const bool control = static_cast<uint8_t>(line.back()) < 0x20;
        line.pop_back();
        echo(control ? "\b \b\b \b" : "\b \b");
      }
      continue;
    }
    if (c == kEscape) {  // DOS abandons the line and starts a new one below
      line.clear();
      echo("\\\r\n");
      continue;
    }
    if (line.size() + 1 >= kLineMax) {
      echo(std::string(1, static_cast<char>(kBell)));
      continue;
    }
    line.push_back(static_cast<char>(c));
    if (c < 0x20 && c != '\t')
      echo(std::string{'^', static_cast<char>(c + 0x40)});
    else
      echo(std::string(1, static_cast<char>(c)));
  }
  echo("\r\n");
  // A line that starts with Ctrl+Z is the end of input, as DOS reads it from CON.
  if (!line.empty() && static_cast<uint8_t>(line[0]) == kEndOfFile) return false;
  pending_ = line + "\r\n";
  return true;
}

Result<uint32_t> ConDevice::read(std::span<uint8_t> out) {
  if (out.empty()) return 0u;
  if (pending_.empty() && !read_line()) return 0u;
  const size_t n = std::min(out.size(), pending_.size());
  std::copy_n(pending_.begin(), n, out.begin());
  pending_.erase(0, n);
  return static_cast<uint32_t>(n);
}

Result<uint32_t> ConDevice::write(uint16_t handle, std::span<const uint8_t> in) {
  console_.con_write(handle == 2 ? 2 : 1,
                     std::string_view(reinterpret_cast<const char*>(in.data()), in.size()));
  return static_cast<uint32_t>(in.size());
}

bool ConDevice::input_ready() {
  return !pending_.empty() || key_waiting();
}

std::optional<uint8_t> ConDevice::direct_input() {
  if (scan_) {
    const uint8_t s = *scan_;
    scan_.reset();
    return s;
  }
  if (!key_waiting()) return std::nullopt;
  const uint16_t key = key_wait();
  if ((key & 0xFF) == 0) scan_ = static_cast<uint8_t>(key >> 8);
  return static_cast<uint8_t>(key);
}

}  // namespace pc
