/* Error handlers: OS_ChangeEnvironment reads and sets the error handler, errors that no X SWI
 * takes reach it with their number and text, and the old handler comes back. */
#include <string.h>

#include "ostest.h"

/* Installs OSTEST's handler, provokes errors in several ways, then puts the old handler back. The
   small functions that follow are bodies for ot_try, which answers 1 when an error reached the
   handler and 0 when the body returned; caught then looks at what the handler left in ot_caught.
   The handler has to be in place before the first ot_try, and the old one has to return at the
   end, or errors in later code would still go to ot_handler. */
static const os_error own = {0x1234, "OSTEST's own error"};

static void generate(void* arg) {
  (void)arg;
  os_generateerror(&own);
}
static void bput_closed(void* arg) {
  (void)arg;
  os_bput('x', 9);
}
static void unknown_command(void* arg) {
  (void)arg;
  os_cli("OTNOSUCH");
}
static void undefined(void* arg) {
  (void)arg;
  /* The word goes straight into the code, so the processor meets it as an instruction and traps. */
  __asm__ volatile(".word 0xE7F000F0");
}
static void fine(void* arg) {
  *(int*)arg = 1;
}

/* Reads the block left by the latest error, so it has a meaning only after ot_try answered 1; the
   && in the callers keeps that order. */
static int caught(int number, const char* text) {
  return ot_caught.error.errnum == number && strcmp(ot_caught.error.errmess, text) == 0;
}

void test_handlers(void) {
  /* Three zeros ask for the current values and change nothing. */
  unsigned old[3] = {0, 0, 0};
  ot_ok(xos_changeenvironment(OS_HANDLER_ERROR, old), "OS_ChangeEnvironment reads handler 6");
  ot_true(old[0] != 0 && old[2] != 0, "the default handler has an address and a buffer");
  unsigned mine[3] = {(unsigned)ot_handler, (unsigned)ot_jump, (unsigned)&ot_caught};
  /* The call swaps in place: mine goes in with the new values and comes back with the old. */
  ot_ok(xos_changeenvironment(OS_HANDLER_ERROR, mine), "OS_ChangeEnvironment sets handler 6");
  ot_true(mine[0] == old[0] && mine[1] == old[1] && mine[2] == old[2],
          "setting the handler answers the old one");

  int ran = 0;
  ot_true(ot_try(fine, &ran) == 0 && ran, "a call without an error returns past the handler");
  ot_true(ot_try(generate, 0) && caught(0x1234, "OSTEST's own error") && ot_caught.pc != 0,
          "OS_GenerateError reaches the handler with its block and the PC");
  ot_true(ot_try(bput_closed, 0) && caught(ERR_CANT_WRITE, "Vantrel: ERROR - Can't write"),
          "an error from the PC reaches the handler");
  ot_true(ot_try(unknown_command, 0) && caught(ERR_BAD_COMMAND, "Vantrel: ERROR - Bad command"),
          "an OS_CLI that fails reaches the handler");
  ot_true(ot_try(undefined, 0) && ot_caught.error.errnum == (int)0x80000000u,
          "an undefined instruction reaches the handler");
  /* The X form hands its error back as a pointer, so it needs no ot_try even while ot_handler is
     installed. */
  ot_pc_error(xos_bput('x', 9), ERR_CANT_WRITE, "Can't write",
              "the X form still takes its own error");

  /* A copy goes in, because the call overwrites its array and old is still needed for the
     comparison. */
  unsigned again[3] = {old[0], old[1], old[2]};
  xos_changeenvironment(OS_HANDLER_ERROR, again);
  unsigned now[3] = {0, 0, 0};
  xos_changeenvironment(OS_HANDLER_ERROR, now);
  ot_true(now[0] == old[0] && now[2] == old[2], "the old handler is put back");
}
