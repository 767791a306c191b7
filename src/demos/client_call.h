// What the demonstration programs share: the client interrupt with a whole register block,
// the text they build from their arguments, and how they show a receive buffer.
#pragma once

#include <cstdint>
#include <string>

#include "pc/program.h"

namespace demos {

// INT 64h with the block given (DS and ES on the program's data segment unless set); the
// block that comes back.
pc::Regs armint(pc::Process& p, uint16_t function, pc::Regs in);
inline pc::Regs armint(pc::Process& p, uint16_t function) {
  return armint(p, function, p.regs());
}

// CX:BX as a 32-bit count, CX the high word.
inline uint32_t count_of(const pc::Regs& r) {
  return (uint32_t{r.cx} << 16) | r.bx;
}

// How a program that starts a partner on the coprocessor names itself and its partner.
struct Partner {
  const char* who;      // "kovap"
  const char* program;  // "kovaa"
  const char* missing;  // the line that follows a failed start
  bool tell_served;     // whether serving the first request is reported when it works
};

// Resets the coprocessor, runs the partner from its library path and serves its first
// request, saying so; false once any of it failed (and was told).
bool start_partner(pc::Process& p, const Partner& partner);

// The arguments joined by single blanks, cut to fit a buffer of `size` bytes with its zero.
std::string command_text(const pc::Process& p, size_t size);

// Prints "<label> = '<buffer>'" and a new line, the buffer as "%s" shows it: up to its zero,
// or to its end when it holds none.
void print_buffer(pc::Process& p, const char* label, uint16_t off, uint16_t size);

}  // namespace demos
