// LUMEP: starts lumea on the coprocessor, learns where its shared block lies, and swaps a text
// with it by reading and writing coprocessor memory directly, with two flag words as the
// handshake: the data-ready word at A, the reply-ready word at A + 2, the text at A + 4.
#include "client/client.h"
#include "demos/client_call.h"
#include "demos/demos.h"

namespace demos {

namespace {

constexpr uint16_t kTextBytes = 256;
constexpr uint16_t kReplyBytes = 256;
constexpr uint16_t kAddressBytes = 4;
constexpr uint16_t kIntBytes = 2;
constexpr Partner kPartner{"lumep", "lumea",
                           "The program lumea.ax1 must be in the ARM's library path\n", true};

// Offsets in the shared block.
constexpr uint32_t kDataReady = 0;
constexpr uint32_t kReplyReady = 2;
constexpr uint32_t kText = 4;

struct Lumep {
  pc::Process& p;
  uint16_t int_at;  // the word that asy_write_int and asy_read_int pass

  pc::Regs block_call(uint16_t function, uint32_t a, uint16_t n, uint16_t buf) {
    pc::Regs r = p.regs();
    r.dx = buf;
    r.bx = n;
    r.cx = 0;
    r.es = static_cast<uint16_t>(a >> 16);
    r.si = static_cast<uint16_t>(a);
    return armint(p, function, r);
  }

  void asy_write_block(uint32_t a, uint16_t n, uint16_t buf) {
    const pc::Regs r = block_call(client::ARMSEND, a, n, buf);
    if (r.ax == 0) return;
    p.printf("lumep: asy_write_block:  Send transfer failed,  error code %d\n", r.ax);
    p.printf("aborting\n");
  }

  bool asy_read_block(uint32_t a, uint16_t n, uint16_t buf) {
    const pc::Regs r = block_call(client::ARMRECV, a, n, buf);
    if (r.ax == 0) return true;
    p.printf("lumep: asy_read_block:  Receive transfer failed,  error code %d\n", r.ax);
    p.printf("aborting\n");
    return false;
  }

  void asy_write_int(uint32_t a, uint16_t v) {
    p.mem().write16(p.ds(), int_at, v);
    asy_write_block(a, kIntBytes, int_at);
  }

  // A read that failed gives 0, whatever the word holds: a flag is only seen set when the
  // coprocessor was heard setting it.
  uint16_t asy_read_int(uint32_t a) {
    if (!asy_read_block(a, kIntBytes, int_at)) return 0;
    return p.mem().read16(p.ds(), int_at);
  }
};

int lumep_main(pc::Process& p) {
  p.printf("lumep: Main of lumep.exe entered.\n");
  const std::string text = command_text(p, kTextBytes);
  if (client::chkrrsig(p.machine()) == 0) {
    p.printf("ARM interface sortware is not loaded.  Use zembrin.\n");
    return 1;
  }
  const uint16_t text_at = p.alloc(kTextBytes);
  const uint16_t reply_at = p.alloc(kReplyBytes);
  const uint16_t address_at = p.alloc(kAddressBytes);
  Lumep l{p, p.alloc(kIntBytes)};
  p.mem().fill(p.ds(), text_at, 0, kTextBytes);
  p.mem().fill(p.ds(), reply_at, 0, kReplyBytes);
  p.mem().write_string(p.ds(), text_at, text);

  if (!start_partner(p, kPartner)) return 1;

  p.printf("lumep: Receiving address from ARM.\n");
  pc::Regs r = p.regs();
  r.dx = address_at;
  r.bx = kAddressBytes;
  r.cx = 0;
  r = armint(p, client::ARMSAVEM, r);
  if (r.ax != 0) {
    p.printf("lumep: Receive transfer failed,  error code 0x%x\n", r.ax);
    return 1;
  }
  if (count_of(r) != kAddressBytes) {
    p.printf("lumep: Receive transfer failed, number recieved = 0x%lx\n",
             static_cast<unsigned long>(count_of(r)));
    return 1;
  }
  const uint32_t a = p.mem().read32(p.ds(), address_at);
  p.printf("lumep: Receive succeeded. ARM address = 0x%lx\n", static_cast<unsigned long>(a));
  p.printf("lumep: Block is the string = '%s'\n", text.c_str());

  l.asy_write_block(a + kText, static_cast<uint16_t>(text.size() + 1), text_at);
  p.printf("lumep: Send complete.\n");
  p.printf("lumep: Signal to ARM that the data is ready.\n");
  l.asy_write_int(a + kDataReady, 1);
  while (l.asy_read_int(a + kReplyReady) != 1) p.printf("lumep: Waiting for ARM.\n");

  p.printf("lumep: Receive string back from ARM\n");
  l.asy_read_block(a + kText, kReplyBytes, reply_at);
  print_buffer(p, "lumep: Receive buffer contents", reply_at, kReplyBytes);
  p.printf("lumep: Signal to ARM that the data has been taken.\n");
  l.asy_write_int(a + kReplyReady, 0);
  p.printf("lumep: Exiting.\n");
  return 0;
}

}  // namespace

pc::ProgramSpec lumep_program() {
  return {"LUMEP", 0x2000, 0x2000, lumep_main};
}

}  // namespace demos
