// KOVAP: starts kovaa on the coprocessor, serves its first request, hands it the text of the
// command line as the pseudo-file it loads, and shows the reply it saves back.
#include "client/client.h"
#include "demos/client_call.h"
#include "demos/demos.h"

namespace demos {

namespace {

constexpr uint16_t kTextBytes = 256;
constexpr uint16_t kReplyBytes = 1024;
// The closing false only silences the report that the first request was served; a failure is still
// told.
constexpr Partner kPartner{"kovap", "kovaa",
                           "The program kovaa.ax1 must be in the ARM's library path.\n", false};

int kovap_main(pc::Process& p) {
  p.printf("kovap: Main of kovap.exe entered.\n");
  const std::string text = command_text(p, kTextBytes);
  // The zero travels with the text, so "hello" is sent as 6 bytes. The longest text, 255
  // characters, gives 256 and just fills the buffer.
  const uint32_t length = static_cast<uint32_t>(text.size()) + 1;
  // Tested before the first INT 64h, which has a handler to answer it only once the resident is
  // loaded.
  if (client::chkrrsig(p.machine()) == 0) {
    p.printf("kovap:  ARM interface sortware is not loaded.  Use zembrin.\n");
    return 1;
  }
  const uint16_t text_at = p.alloc(kTextBytes);
  const uint16_t reply_at = p.alloc(kReplyBytes);
  p.mem().write_string(p.ds(), text_at, text);
  // A reply that arrives without its own zero, or not at all, still prints as a terminated string
  // because the rest of the buffer is zero.
  p.mem().fill(p.ds(), reply_at, 0, kReplyBytes);

  if (!start_partner(p, kPartner)) return 1;

  p.printf("kovap: Send block of data to ARM.  Size = %lx\n", static_cast<unsigned long>(length));
  p.printf("kovap: Block is the string = '%s'\n", text.c_str());
  pc::Regs r = p.regs();
  r.dx = text_at;
  r.bx = static_cast<uint16_t>(length);
  r.cx = static_cast<uint16_t>(length >> 16);
  r = armint(p, client::ARMLOADM, r);
  if (r.ax != 0) p.printf("kovap: Send transfer failed,  error code 0x%x\n", r.ax);
  p.printf("kovap: Send complete.\n");

  p.printf("kovap: Receive string back from ARM\n");
  r = p.regs();
  r.dx = reply_at;
  // Going in, CX:BX is the room in the buffer; coming back, it is the count that is printed below.
  r.bx = kReplyBytes;
  r.cx = 0;
  r = armint(p, client::ARMSAVEM, r);
  if (r.ax != 0) p.printf("kovap: Receive transfer failed,  error code 0x%x\n", r.ax);
  p.printf("kovap: Number of bytes recieved %lx\n", static_cast<unsigned long>(count_of(r)));
  print_buffer(p, "kovap: Receive buffer contents", reply_at, kReplyBytes);
  p.printf("kovap: Exiting.\n");
  return 0;
}

}  // namespace

pc::ProgramSpec kovap_program() {
  return {"KOVAP", 0x2000, 0x2000, kovap_main};
}

}  // namespace demos
