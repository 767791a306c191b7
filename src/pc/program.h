// The PC's programs: C++ entry points registered by name, run with a PSP, a code segment
// and a data segment of their own in emulated memory, as DOS would load them.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/machine.h"

namespace pc {

class Pc;
class Process;

struct ProgramSpec {
  std::string name;         // upper case, as typed at the prompt
  uint32_t code_bytes = 0;  // size of the program's code
  uint32_t data_bytes = 0;  // its data segment: static data, then the stack at the top
  std::function<int(Process&)> main;
};

class Programs {
 public:
  void add(ProgramSpec spec);
  const ProgramSpec* find(std::string_view name) const;
  std::vector<std::string> names() const;

 private:
  std::map<std::string, ProgramSpec, std::less<>> specs_;
};

class Process {
 public:
  // The first bytes of the data segment hold the C library's stdio buffer.
  static constexpr uint16_t kStdioBuffer = 0;
  static constexpr uint16_t kStdioBufferSize = 0x200;

  Process(Pc& pc, uint16_t psp, uint16_t cs, uint16_t ds, uint32_t data_bytes, std::string tail);

  Pc& pc() { return pc_; }
  Machine& machine();
  Memory& mem();
  uint16_t psp() const { return psp_; }
  uint16_t cs() const { return cs_; }
  uint16_t ds() const { return ds_; }
  uint32_t data_bytes() const { return data_bytes_; }
  // Offset of the top of the stack in the data segment (the stack lies below it).
  uint16_t stack_top() const;
  const std::string& tail() const { return tail_; }
  // The tail split at blanks, as a C start-up would give argv[1..].
  std::vector<std::string> args() const;

  // A register block with DS, ES and SS on the data segment and SP at the stack top.
  Regs regs() const;
  void int86(uint8_t n, Regs& r);

  // Reserves static data in the data segment, above the stdio buffer; returns its offset.
  uint16_t alloc(uint16_t bytes);

  // C stdio over DOS handles (1 standard output, 2 standard error).
  void write(uint16_t handle, std::string_view text);
  void printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void eprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
  void vprintf(uint16_t handle, const char* fmt, va_list ap);

  // INT 21h 4Ch: does not return.
  [[noreturn]] void exit(uint8_t code);
  // Native state that must outlive main() if the program stays resident.
  void keep_resident_state(std::shared_ptr<void> state) { resident_state_ = std::move(state); }
  std::shared_ptr<void> take_resident_state() { return std::move(resident_state_); }

 private:
  Pc& pc_;
  uint16_t psp_, cs_, ds_;
  uint32_t data_bytes_;
  std::string tail_;
  uint16_t next_static_ = kStdioBufferSize;
  std::shared_ptr<void> resident_state_;
};

}  // namespace pc
