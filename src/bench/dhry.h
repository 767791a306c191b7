/* Dhrystone 1.1, as published (Weicker's benchmark in its C form of 1985), with the time-of-day
 * timing variant. The clock and the output belong to the program that runs it, so the same
 * text builds for the PC, the host and the ARM. */
#ifndef BENCH_DHRY_H
#define BENCH_DHRY_H

#ifdef __cplusplus
extern "C" {
#endif

#define DHRY_LOOPS 50000L

struct dhry_env {
  long (*seconds)(void* ctx);              /* time of day in whole seconds (HZ is 1) */
  void (*print)(void* ctx, const char* s); /* one finished output line */
  void* ctx;
};

/* Runs Proc0 with LOOPS passes and prints the two result lines through env. */
void dhry_run(const struct dhry_env* env);
/* The same with another pass count (at least 1), for machines fast enough that LOOPS passes
 * take less than a tick of the seconds clock. */
void dhry_run_passes(const struct dhry_env* env, long passes);

/* Runs `passes` passes from a fresh start, untimed, then prints the final values of the
 * globals a line at a time: two builds of the source that agree computed the same. */
void dhry_check(long passes, void (*print)(void* ctx, const char* line), void* ctx);

/* Formats the two result lines for the passes run in a measured benchmark time; a time of 0
 * seconds or less (a machine faster than the clock can show) gets its own line instead of a
 * division. */
void dhry_result_lines(long passes, long benchtime, char* line1, char* line2, unsigned size);

#ifdef __cplusplus
}
#endif

#endif
