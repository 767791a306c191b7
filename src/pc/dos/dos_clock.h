// DOS's date and time (2Ah-2Dh). The time is the BIOS tick count at 0040:006C, which
// INT 08h advances; the date starts from the machine's switch-on date and moves on each
// time the BIOS flags a midnight. Setting either changes only the machine.
#pragma once

#include <cstdint>

#include "pc/dos/drive.h"
#include "pc/machine.h"

namespace pc {

struct DosDate {
  uint16_t year;
  uint8_t month, day;
};

struct DosTime {
  uint8_t hour, minute, second, hundredths;
};

class DosClock {
 public:
  explicit DosClock(Machine& m);

  DosDate date();
  // 0 = Sunday.
  uint8_t weekday();
  bool set_date(DosDate d);
  DosTime time();
  bool set_time(DosTime t);
  // Now, for the stamp of a file written.
  Stamp stamp();

  static bool valid(DosDate d);

 private:
  friend class Snapshot;
  void catch_up();  // takes in a midnight the BIOS has flagged

  Machine& m_;
  int32_t days_;  // since 1980-01-01
};

}  // namespace pc
