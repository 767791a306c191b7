// The coprocessor's filing calls as they arrive on register 2: each reads the rest of its
// request, does the work through the open-file table and the catalogue, and answers.
#pragma once

#include <cstdint>

#include "resident/filing/filing_state.h"
#include "resident/oscalls/monitor.h"

namespace resident {

struct Zembrin;

// OSFIND with its reason byte already read.
int r2_find(Zembrin& z, uint8_t a);
// OSARGS with its six parameter bytes: the handle, the argument (most significant byte
// first) and the reason.
int r2_args(Zembrin& z, const uint8_t* parms);

// OSFILE with its 16-byte control block: end or attributes, start or length, execution and
// load address, each most significant byte first.
int r2_file(Zembrin& z, const uint8_t* parms);
// The four values are in-out; `type` is the object type answered (0 none, 1 file, 2 directory).
int osfile(Zembrin& z, uint8_t a, const char* name, uint32_t& load, uint32_t& exec, uint32_t& start,
           uint32_t& end, uint8_t& type);
void osfile_atts_to_record(uint32_t word, AdfsAtts& atts);
void record_to_osfile_atts(const AdfsAtts& atts, uint32_t& word);

// OSGBPB with its 14 parameter bytes: the sequential pointer, the count and the address (each
// most significant byte first), the handle and the reason.
int r2_gbpb(Zembrin& z, const uint8_t* parms);

// A name as it comes with a filing call, cut at its first blank, control character or byte
// with bit 7 set.
void cut_filing_name(char* name);

}  // namespace resident
