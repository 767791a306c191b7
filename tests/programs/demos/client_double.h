// A stand-in for the resident on INT 64h: the signature set, and every client call recorded
// and answered by the test's own function, so that a demonstration program's registers,
// messages and exit statuses can be checked against any answer, failures included.
#pragma once

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "client/client.h"
#include "programs/support/pc_fixture.h"

namespace programs::testing {

class ClientDouble : public PcFixture {
 protected:
  // The registers of each call as the program made it.
  std::vector<pc::Regs> calls;
  // Answers a call: AX holds the function number on entry and the result on return.
  std::function<void(pc::Regs&)> answer = [](pc::Regs& r) { r.ax = 0; };

  void load_resident() {
    pc::Machine& m = pc.machine();
    m.set_vector(client::kArmInt, m.add_rom_handler([this](pc::Regs& r) {
      calls.push_back(r);
      answer(r);
    }));
    client::setrrsig(m);
  }

  // The functions called, in order.
  std::vector<uint16_t> functions() const {
    std::vector<uint16_t> out;
    for (const pc::Regs& r : calls) out.push_back(r.ax);
    return out;
  }

  std::string text_at(const pc::Regs& r) { return pc.machine().mem().read_string(r.ds, r.dx, 256); }
  std::string bytes_at(const pc::Regs& r, size_t n) {
    std::string s(n, '\0');
    pc.machine().mem().copy_out(r.ds, r.dx, s.data(), n);
    return s;
  }
  void put_bytes(const pc::Regs& r, const std::string& s) {
    pc.machine().mem().copy_in(r.ds, r.dx, s.data(), s.size());
  }
};

}  // namespace programs::testing
