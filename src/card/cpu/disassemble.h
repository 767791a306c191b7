// ARM instruction words as text, in the syntax binutils' objdump prints (unified syntax, the
// register names sl, fp, ip, sp, lr and pc), for fault messages, test failures and tools.
#pragma once

#include <cstdint>
#include <string>

namespace card::cpu {

// The instruction op at address addr (branch targets and literal addresses are absolute).
// A word the core refuses as undefined reads "undefined" with the word, whatever later
// architectures make of it.
std::string disassemble(uint32_t op, uint32_t addr);

}  // namespace card::cpu
