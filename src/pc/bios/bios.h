// The PC BIOS services: video (INT 10h), keyboard (INT 16h) and serial (INT 14h).
#pragma once

#include "pc/console.h"
#include "pc/machine.h"

namespace pc {

class Bios {
 public:
  Bios(Machine& m, Console& console);

 private:
  Machine& m_;
  Console& console_;
};

}  // namespace pc
