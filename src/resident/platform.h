// Where the resident program meets the PC: software interrupts, I/O ports, the interrupt
// flag and its own data segment. Nothing else of the machine is reachable from here.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace resident {

class Platform {
 public:
  Platform(pc::Machine& m, uint16_t psp, uint16_t cs, uint16_t ds)
      : m_(&m), psp_(psp), cs_(cs), ds_(ds) {}

  uint16_t psp() const { return psp_; }
  uint16_t cs() const { return cs_; }
  uint16_t ds() const { return ds_; }
  pc::Machine& machine() { return *m_; }

  // A register block with DS and ES on the resident's data segment.
  pc::Regs regs() const {
    pc::Regs r;
    r.ds = r.es = ds_;
    return r;
  }
  void int86(uint8_t n, pc::Regs& r) { m_->int86(n, r); }
  uint8_t inp(uint16_t port) { return m_->in(port); }
  void outp(uint16_t port, uint8_t v) { m_->out(port, v); }
  void disable() { m_->cli(); }
  void enable() { m_->sti(); }

  // Far memory, as any real-mode program can reach it.
  pc::Memory& mem() { return m_->mem(); }
  // Near data: offsets in the resident's data segment.
  uint8_t peek(uint16_t off) const { return m_->mem().read8(ds_, off); }
  void poke(uint16_t off, uint8_t v) { m_->mem().write8(ds_, off, v); }
  uint16_t peekw(uint16_t off) const { return m_->mem().read16(ds_, off); }
  void pokew(uint16_t off, uint16_t v) { m_->mem().write16(ds_, off, v); }
  void copy_in(uint16_t off, const void* src, size_t n) { m_->mem().copy_in(ds_, off, src, n); }
  void copy_out(uint16_t off, void* dst, size_t n) const { m_->mem().copy_out(ds_, off, dst, n); }
  std::string read_string(uint16_t off, size_t limit) const {
    return m_->mem().read_string(ds_, off, limit);
  }
  void write_string(uint16_t off, const std::string& s) { m_->mem().write_string(ds_, off, s); }

  // The C library's stdio: text to DOS handle 1 (standard output) or 2 (standard error),
  // through INT 21h 40h from the stdio buffer.
  void write(uint16_t handle, std::string_view text);
  void printf(uint16_t handle, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
  void vprintf(uint16_t handle, const char* fmt, va_list ap);

 private:
  pc::Machine* m_;
  uint16_t psp_, cs_, ds_;
};

}  // namespace resident
