/*
 * Runs the benchmark as a program of the PC, with lambdas that recover the process from ctx to
 * read the DOS clock and print.
 */
#include "bench/dhrystone.h"

#include <ctime>

#include "bench/dhry.h"

namespace bench {

// DOS gives the full year and a month from 1, where tm wants years since 1900 and months from 0.
long dos_time_seconds(pc::Process& p) {
  pc::Regs d = p.regs();
  d.ax = 0x2A00;
  p.int86(0x21, d);
  pc::Regs t = p.regs();
  t.ax = 0x2C00;
  p.int86(0x21, t);
  std::tm tm{};
  tm.tm_year = d.cx - 1900;
  tm.tm_mon = d.dh() - 1;
  tm.tm_mday = d.dl();
  tm.tm_hour = t.ch();
  tm.tm_min = t.cl();
  tm.tm_sec = t.dh();
  return static_cast<long>(timegm(&tm));
}

pc::ProgramSpec dhrystone_program() {
  return {"DHRYSTONE", 0x2000, 0x8000, [](pc::Process& p) {
            const dhry_env env{
                [](void* ctx) { return dos_time_seconds(*static_cast<pc::Process*>(ctx)); },
                [](void* ctx, const char* s) { static_cast<pc::Process*>(ctx)->printf("%s", s); },
                &p};
            dhry_run(&env);
            return 0;
          }};
}

}  // namespace bench
