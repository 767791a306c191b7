#include "pc/bios/bios.h"

namespace pc {

Bios::Bios(Machine& m, Console& console) : m_(m), console_(console) {}

}  // namespace pc
