// The register-2 request codes: the byte that opens every OS call request of the coprocessor.
#pragma once

#include <cstdint>

namespace card::tube {

enum RequestCode : uint8_t {
  RDCHNO = 0x00,
  CLINO = 0x02,
  SBYTENO = 0x04,
  BYTENO = 0x06,
  WORDNO = 0x08,
  RDLNNO = 0x0A,
  ARGSNO = 0x0C,
  BGETNO = 0x0E,
  BPUTNO = 0x10,
  FINDNO = 0x12,
  FILENO = 0x14,
  GBPBNO = 0x16,
  EXITNO = 0x18,
  // The PC's own additions after EXITNO: a line or program that ended with a status other
  // than 0 (one byte, 1 to 255, follows), and the top of the card's memory (four bytes).
  EXITRCNO = 0x1A,
  MEMTOPNO = 0x1C,
};

}  // namespace card::tube
