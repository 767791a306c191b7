/* The checks' lines: "ok" or "FAIL", the group and what was checked; a failure adds what was
 * seen instead. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

/* Borrowed from ot_group's caller, not copied, so the name must outlast the checks that print it. */
static const char* group = "";
static int passed, failed;

void ot_group(const char* name) {
  group = name;
}

/* Counts the result and prints the line without its newline, so that the caller can add what was
   seen and then end it. */
static int line(int ok, const char* what) {
  if (ok)
    ++passed;
  else
    ++failed;
  printf("%-4s %s: %s", ok ? "ok" : "FAIL", group, what);
  return ok;
}

int ot_true(int ok, const char* what) {
  line(ok, what);
  printf("\n");
  return ok;
}

int ot_eq(unsigned got, unsigned want, const char* what) {
  const int ok = got == want;
  line(ok, what);
  if (!ok) printf(" (got &%X, expected &%X)", got, want);
  printf("\n");
  return ok;
}

int ot_str(const char* got, const char* want, const char* what) {
  const int ok = strcmp(got, want) == 0;
  line(ok, what);
  if (!ok) printf(" (got \"%s\", expected \"%s\")", got, want);
  printf("\n");
  return ok;
}

/* A null error pointer means the call succeeded. */
int ot_ok(const os_error* e, const char* what) {
  line(e == 0, what);
  if (e) printf(" (error &%X \"%s\")", (unsigned)e->errnum, e->errmess);
  printf("\n");
  return e == 0;
}

/* Passes only if an error came and both its number and its exact text match; the null test comes
   first because the others read through the pointer. */
int ot_error(const os_error* e, int number, const char* text, const char* what) {
  const int ok = e && e->errnum == number && strcmp(e->errmess, text) == 0;
  line(ok, what);
  if (!e)
    printf(" (no error, expected &%X \"%s\")", (unsigned)number, text);
  else if (!ok)
    printf(" (error &%X \"%s\", expected &%X \"%s\")", (unsigned)e->errnum, e->errmess,
           (unsigned)number, text);
  printf("\n");
  return ok;
}

/* The expected text is cut to 127 characters, prefix included, so a longer PC message would not
   match. */
int ot_pc_error(const os_error* e, int number, const char* message, const char* what) {
  char text[128];
  snprintf(text, sizeof text, "Vantrel: ERROR - %s", message);
  return ot_error(e, number, text, what);
}

int ot_failed(void) {
  return failed;
}

void ot_summary(void) {
  printf("%d passed, %d failed\n", passed, failed);
}
