// Handle I/O: standard output and standard error reach the console.
#include "pc/dos/dos.h"

namespace pc {

void install_handle_functions(Dos& dos) {
  dos.set_function(0x40, [&dos](Regs& r) {
    if (r.bx != 1 && r.bx != 2) {
      dos_fail(r, 6);
      return;
    }
    std::string bytes(r.cx, '\0');
    dos.machine().mem().copy_out(r.ds, r.dx, bytes.data(), bytes.size());
    dos.console().con_write(r.bx, bytes);
    r.ax = r.cx;
    dos_ok(r);
  });
}

}  // namespace pc
