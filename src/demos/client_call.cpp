/*
 * Wraps the client interrupt for the demonstration programs, which pass buffers as offsets in
 * their own data segment.
 */
#include "demos/client_call.h"

#include "client/client.h"

namespace demos {

pc::Regs armint(pc::Process& p, uint16_t function, pc::Regs in) {
  in.ax = function;
  p.int86(client::kArmInt, in);
  return in;
}

bool start_partner(pc::Process& p, const Partner& partner) {
  // The partner's name and its zero have to fit in here; "kovaa" takes 6 bytes.
  constexpr uint16_t kNameBytes = 16;
  const uint16_t name_at = p.alloc(kNameBytes);
  p.mem().write_string(p.ds(), name_at, partner.program);
  p.printf("%s: Reset,  load and execute program '%s' in ARM\n", partner.who, partner.program);
  pc::Regs r = p.regs();
  r.dx = name_at;
  r = armint(p, client::ARMEXEC, r);
  if (r.ax != 0) {
    p.printf("%s: ARMEXEC failed:  error number = 0x%x\n", partner.who, r.ax);
    p.printf("%s", partner.missing);
    return false;
  }
  p.printf("%s: ARMEXEC succeeded\n", partner.who);
  // Serving comes only after a successful ARMEXEC, since the request is the started partner's.
  r = armint(p, client::ARMSERVE);
  if (r.ax != 0) {
    p.printf("%s: ARMSERV failed:  error number = 0x%x\n", partner.who, r.ax);
    return false;
  }
  if (partner.tell_served) p.printf("%s: ARMSERV succeeded\n", partner.who);
  return true;
}

std::string command_text(const pc::Process& p, size_t size) {
  std::string text;
  for (const std::string& arg : p.args()) text += arg + " ";
  // Drops the blank after the last argument; without arguments there is nothing to drop, and
  // pop_back needs a non-empty string.
  if (!text.empty()) text.pop_back();
  // Keeps one byte for the zero, so size 256 leaves at most 255 characters; size must be at least
  // 1.
  if (text.size() >= size) text.resize(size - 1);
  return text;
}

// Written whole rather than through printf, whose line would not hold a full buffer.
void print_buffer(pc::Process& p, const char* label, uint16_t off, uint16_t size) {
  p.write(1, std::string(label) + " = '" + p.mem().read_string(p.ds(), off, size) + "'\n");
}

}  // namespace demos
