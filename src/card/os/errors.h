// The errors the card's OS raises itself, when a program fails in a way the PC never sees.
// Numbers and texts in the established ARM OS style.
#pragma once

#include <cstdint>

namespace card::os {

enum class Fault {
  Undefined,
  PrefetchAbort,
  DataAbort,
  UnknownSwi,
  UnknownHandler,
  NotInMemory,
  AddressNotInMemory
};

struct FaultText {
  Fault fault;
  uint32_t number;
  const char* format;  // %X: the address, the SWI or the handler number; a block's two ends
};

inline constexpr FaultText kFaults[] = {
    {Fault::Undefined, 0x80000000u, "Undefined instruction at &%08X"},
    {Fault::PrefetchAbort, 0x80000001u, "Abort on instruction fetch at &%08X"},
    {Fault::DataAbort, 0x80000002u, "Abort on data transfer at &%08X"},
    {Fault::UnknownSwi, 0x1E6u, "SWI &%X not known"},
    {Fault::UnknownHandler, 0x1E7u, "Handler &%X not known"},
    {Fault::NotInMemory, 0x1E8u, "Block &%08X to &%08X is not in memory"},
    {Fault::AddressNotInMemory, 0x1E8u, "Address &%08X is not in memory"},
};

}  // namespace card::os
