// The coprocessor's filing calls as they arrive on register 2: each reads the rest of its
// request, does the work through the open-file table and the catalogue, and answers.
#pragma once

#include <cstdint>

namespace resident {

struct Zembrin;

// OSFIND with its reason byte already read.
int r2_find(Zembrin& z, uint8_t a);
// OSARGS with its six parameter bytes: the handle, the argument (most significant byte
// first) and the reason.
int r2_args(Zembrin& z, const uint8_t* parms);

// A name as it comes with a filing call, cut at its first blank, control character or byte
// with bit 7 set.
void cut_filing_name(char* name);
// A register-2 monitoring line on the debug stream, when monitoring is on.
void r2_monitor(Zembrin& z, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

}  // namespace resident
