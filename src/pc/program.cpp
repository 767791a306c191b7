/*
 * Registers programs under upper-case names and gives a running one its view of the PC: registers,
 * arguments, static data, output and exit. A Process works within the data segment it was given,
 * with the stdio buffer at the bottom, alloc() growing upwards from there and the stack starting
 * at the top.
 */
#include "pc/program.h"

#include <cctype>

#include "pc/pc.h"
#include "pc/stdio.h"

namespace pc {

void Programs::add(ProgramSpec spec) {
  std::string key = spec.name;
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  spec.name = key;
  // Adding a name again replaces the earlier program. The key is its own copy, so moving spec
  // leaves it intact.
  specs_[key] = std::move(spec);
}

const ProgramSpec* Programs::find(std::string_view name) const {
  std::string key(name);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto it = specs_.find(key);
  // The pointer stays valid while other programs are added, because map nodes do not move.
  return it == specs_.end() ? nullptr : &it->second;
}

std::vector<std::string> Programs::names() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : specs_) out.push_back(k);
  return out;
}

Process::Process(Pc& pc, uint16_t psp, uint16_t cs, uint16_t ds, uint32_t data_bytes,
                 std::string tail)
    : pc_(pc), psp_(psp), cs_(cs), ds_(ds), data_bytes_(data_bytes), tail_(std::move(tail)) {}

Machine& Process::machine() {
  return pc_.machine();
}
Memory& Process::mem() {
  return pc_.machine().mem();
}

uint16_t Process::stack_top() const {
  // Offset 10000h does not fit in SP, so a full segment starts at FFFEh. Smaller sizes round down
  // to even: 1235h gives 1234h.
  return static_cast<uint16_t>(data_bytes_ >= 0x10000 ? 0xFFFE : (data_bytes_ & ~1u));
}

std::vector<std::string> Process::args() const {
  std::vector<std::string> out;
  std::string cur;
  for (char c : tail_) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) out.push_back(std::move(cur));
      // A moved-from string has no specified content, so it is emptied before the next word.
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(std::move(cur));
  return out;
}

Regs Process::regs() const {
  Regs r;
  r.ds = r.es = r.ss = ds_;
  r.sp = stack_top();
  return r;
}

void Process::int86(uint8_t n, Regs& r) {
  pc_.machine().int86(n, r);
}

uint16_t Process::alloc(uint16_t bytes) {
  const uint16_t at = next_static_;
  // Sizes round up to even to keep later data word-aligned: alloc(3) at 200h moves the next offset
  // to 204h.
  next_static_ = static_cast<uint16_t>(next_static_ + ((bytes + 1u) & ~1u));
  return at;
}

void Process::write(uint16_t handle, std::string_view text) {
  dos_write(machine(), {ds_, kStdioBuffer, kStdioBufferSize}, handle, text);
}

void Process::vprintf(uint16_t handle, const char* fmt, va_list ap) {
  dos_vprintf(machine(), {ds_, kStdioBuffer, kStdioBufferSize}, handle, fmt, ap);
}

void Process::printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(1, fmt, ap);
  va_end(ap);
}

void Process::eprintf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vprintf(2, fmt, ap);
  va_end(ap);
}

void Process::exit(uint8_t code) {
  Regs r = regs();
  // AH is 4Ch and AL the exit code, so code 3 gives 4C03h.
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  int86(0x21, r);
  throw ProcessExit{code, false};  // reached only if INT 21h is not DOS's
}

}  // namespace pc
