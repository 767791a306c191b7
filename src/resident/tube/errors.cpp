// Raising an error on the coprocessor: 80h on register 4 interrupts it into its error handler,
// which then takes the number and the text on register 2.

#include "resident/tube/errors.h"

#include "resident/display/messages.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"
#include "resident/zembrin.h"

namespace resident {

int report_error(Zembrin& z, int code) {
  int number = 0;
  char text[kErrorTextSize];
  find_error(z, code, &number, text);
  return send_error(z, code, number, text);
}

int send_error(Zembrin& z, int code, int number, const char* text) {
  const bool room = (z.pc.inp(z.tube.reg2_status) & kRoom) != 0;
  int result = wr_reg4(z, 0x80);
  if (result == 0) {
    // A coprocessor that waits for a reply byte is let go with 0, and a byte it had begun to
    // send is thrown away, so that the number comes next on the register.
    if (room) z.pc.outp(z.tube.reg2_data, 0x00);
    z.pc.inp(z.tube.reg2_data);
    result = wr_reg2(z, static_cast<uint16_t>(number & 0xFF));
  }
  if (result == 0) result = wrstr_reg2(z, text);
  if (result == 0) return 0;

  output_error_string(z, "Timeout during error report over Tube\n");
  output_error_strings(z, "BBC error = %d - %s\n", number, text);
  if (code != 0) output_error_strings(z, "System error number %d\n", code);
  output_error_strings(z, "Use 'ARM -I' to re-initialise the system\n");
  return -1;
}

}  // namespace resident
