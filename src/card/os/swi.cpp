// The SWIs a coprocessor program calls, in the established ARM OS numbering. Those that
// reach the PC are served in requests.cpp and supervisor.cpp.
#include <cstdio>
#include <cstring>

#include "card/os/errors.h"
#include "card/os/os.h"
#include "card/os/wait.h"

namespace card::os {

const Os::SwiEntry Os::kSwis[] = {
    {0x00, "OS_WriteC", &Os::swi_writec},
    {0x01, "OS_WriteS", &Os::swi_writes},
    {0x02, "OS_Write0", &Os::swi_write0},
    {0x03, "OS_NewLine", &Os::swi_newline},
    {0x04, "OS_ReadC", &Os::swi_readc},
    {0x05, "OS_CLI", &Os::swi_cli},
    {0x06, "OS_Byte", &Os::swi_byte},
    {0x07, "OS_Word", &Os::swi_word},
    {0x08, "OS_File", &Os::swi_file},
    {0x09, "OS_Args", &Os::swi_args},
    {0x0A, "OS_BGet", &Os::swi_bget},
    {0x0B, "OS_BPut", &Os::swi_bput},
    {0x0C, "OS_GBPB", &Os::swi_gbpb},
    {0x0D, "OS_Find", &Os::swi_find},
    {0x0E, "OS_ReadLine", &Os::swi_readline},
    {0x10, "OS_GetEnv", &Os::swi_getenv},
    {0x11, "OS_Exit", &Os::swi_exit},
    {0x2B, "OS_GenerateError", &Os::swi_generate_error},
    {0x40, "OS_ChangeEnvironment", &Os::swi_change_environment},
};

Task<Os::Next> Os::swi(uint32_t number) {
  set_overflow(false);
  // OS_WriteI: the character is the low byte of the SWI number.
  if (number >= 0x100 && number <= 0x1FF) {
    co_await put(1, uint8_t(number));
    co_return Next::Resume;
  }
  for (const SwiEntry& e : kSwis)
    if (e.number == number) co_return co_await (this->*e.serve)();
  co_return fault(Fault::UnknownSwi, number);
}

// A string in program memory up to its terminator: NUL, or for names and command lines any
// control character. Bounded, so a string without an end fails instead of running on.
bool Os::read_string(uint32_t address, bool control_ends, std::string& out) const {
  constexpr size_t kLongest = 1024;
  out.clear();
  for (size_t i = 0; i < kLongest; ++i) {
    uint8_t c;
    if (!cpu_.read8(address + uint32_t(i), c)) return false;
    if (c == 0 || (control_ends && c < 0x20)) return true;
    out += char(c);
  }
  return true;
}

Task<Os::Next> Os::swi_writec() {
  co_await put(1, uint8_t(cpu_.reg(0)));
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_newline() {
  co_await write_text("\n\r");
  co_return Next::Resume;
}

Os::Text Os::put_text(uint32_t& a) {
  uint8_t chunk[tube::Registers::kR1Depth];
  for (;;) {
    // What memory holds of the next stretch, as long as the register at most, up to the
    // terminator or the end of memory.
    size_t n = 0;
    if (cpu_.read_block(a, chunk, sizeof chunk)) {
      const void* end = std::memchr(chunk, 0, sizeof chunk);
      n = end ? size_t(static_cast<const uint8_t*>(end) - chunk) : sizeof chunk;
    } else {
      while (n < sizeof chunk && cpu_.read8(a + uint32_t(n), chunk[n]) && chunk[n] != 0) ++n;
    }
    const bool ends = n < sizeof chunk;
    const size_t put = regs_.copro_write_text(chunk, n);
    moved_ += put;
    a += uint32_t(put);
    if (put < n) return Text::Full;
    if (!ends) continue;
    uint8_t c;
    return cpu_.read8(a, c) ? Text::Ended : Text::Abort;
  }
}

// Waits for room whenever the register is full; ends with `a` at the terminator.
Task<Os::Text> Os::write_program_text(uint32_t& a) {
  for (;;) {
    const Text t = put_text(a);
    if (t != Text::Full) co_return t;
    uint8_t c = 0;
    cpu_.read8(a, c);  // put_text has seen it: in memory and no terminator
    co_await put(1, c);
    ++a;
  }
}

// The text after the SWI; the program resumes at the word after its terminator.
Task<Os::Next> Os::swi_writes() {
  uint32_t a = cpu_.reg(15);
  if (co_await write_program_text(a) == Text::Abort) co_return fault(Fault::DataAbort, swi_pc_);
  cpu_.set_reg(15, (a + 4) & ~3u);
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_write0() {
  uint32_t a = cpu_.reg(0);
  if (co_await write_program_text(a) == Text::Abort) co_return fault(Fault::DataAbort, swi_pc_);
  cpu_.set_reg(0, a + 1);
  co_return Next::Resume;
}

// Edited here, character by character from OSRDCH: the PC serves no line input.
Task<Os::Next> Os::swi_readline() {
  const uint32_t buffer = cpu_.reg(0) & 0x3FFFFFFFu;  // bits 31-30 are flags
  const uint32_t size = cpu_.reg(1) & 0xFFFF;
  uint8_t probe;
  if (size > 0 && (!cpu_.read8(buffer, probe) || !cpu_.read8(buffer + size - 1, probe)))
    co_return fault(Fault::DataAbort, swi_pc_);
  const Line line =
      co_await read_line(size > 0 ? size - 1 : 0, uint8_t(cpu_.reg(2)), uint8_t(cpu_.reg(3)));
  cpu_.write_block(buffer, line.text.data(), line.text.size());
  if (!line.escape && size > 0) cpu_.write8(buffer + uint32_t(line.text.size()), 0x0D);
  cpu_.set_reg(1, uint32_t(line.text.size()));
  set_carry(line.escape);
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_getenv() {
  cpu_.set_reg(0, Workspace::kCommandLine);
  cpu_.set_reg(1, uint32_t(cpu_.ram_size()));
  cpu_.set_reg(2, Workspace::kStartTime);
  co_return Next::Resume;
}

Task<Os::Next> Os::swi_generate_error() {
  uint32_t number = 0;
  std::string text;
  const uint32_t block = cpu_.reg(0);
  if (!cpu_.read32(block, number) || !read_string(block + 4, false, text))
    co_return fault(Fault::DataAbort, swi_pc_);
  if (swi_x_) {  // the X form hands the block back as it is
    set_overflow(true);
    co_return Next::Resume;
  }
  co_return fail(number, text);
}

// Handler 6, the error handler, is the one handler a program can change: R1 its address, R2
// the R0 it is entered with, R3 its buffer; 0 keeps a value, and the old values come back.
Task<Os::Next> Os::swi_change_environment() {
  constexpr uint32_t kErrorHandlerNumber = 6;
  if (cpu_.reg(0) != kErrorHandlerNumber) co_return fault(Fault::UnknownHandler, cpu_.reg(0));
  uint32_t* values[] = {&error_handler_.address, &error_handler_.r0, &error_handler_.buffer};
  for (int i = 0; i < 3; ++i) {
    const uint32_t v = cpu_.reg(1 + i);
    cpu_.set_reg(1 + i, *values[i]);
    if (v != 0) *values[i] = v;
  }
  co_return Next::Resume;
}

}  // namespace card::os
