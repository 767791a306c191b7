// Where the resident's text goes: the output stream byte and the switches decoded from it,
// and the spool file.
#pragma once

#include <cstdint>

namespace resident {

struct Output {
  uint16_t output_stream = 0;
  uint16_t op_rs232 = 0;
  uint16_t op_scrn = 1;
  uint16_t op_lpt = 1;
  uint16_t lpt_enable = 0;
  uint16_t spool_handle = 0;  // ADFS handle of the spool file; 0 when not spooling
};

}  // namespace resident
