// DOS packed dates and times against the host's time stamps (local time, as DOS keeps it).
#pragma once

#include <ctime>

#include "pc/dos/drive.h"

namespace pc {

// Times before 1980 become 1980-01-01 00:00, the earliest DOS can hold.
Stamp stamp_from_tm(const std::tm& t);
Stamp stamp_from_time(std::time_t t);
std::time_t time_from_stamp(Stamp s);

}  // namespace pc
