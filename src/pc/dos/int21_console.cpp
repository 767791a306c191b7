// INT 21h 06h: direct console I/O, without echo and without waiting.
#include "pc/dos/dos.h"

namespace pc {

void Dos::install_console_functions() {
  set_function(0x06, [this](Regs& r) {
    if (r.dl() != 0xFF) {
      con_.echo(std::string(1, static_cast<char>(r.dl())));
      r.set_al(r.dl());
      return;
    }
    const auto c = con_.direct_input();
    r.set_al(c.value_or(0));
    r.set_zf(!c);
  });
}

}  // namespace pc
