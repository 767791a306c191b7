/* OSCLI: the built-in commands as a program issues them, their effects seen through the other
 * calls, and the errors of the command interpreter. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

/* Runs commands through OS_CLI and judges them by their error result and, where they leave a
   trace, by asking OSBYTE, OSFILE, OSGBPB or the stream calls. The steps form chains: a file or
   directory made by one command is what the next one works on, so one failure can bring down the
   checks after it. Modes that a command switches, such as the naming style and error reporting,
   are switched back before other checks depend on them. SAVE takes its bytes from block and LOAD
   puts them in back, which starts as zeros. */
static unsigned char block[32], back[32];

/* Both an error and object type 0 count as absent. A directory counts as present, which the checks
   on OTCD need. */
static int exists(const char* name) {
  unsigned r[4] = {0};
  int type = 0;
  return xos_file(5, name, r, &type) == 0 && type != 0;
}

static void lookup(void) {
  ot_ok(xos_cli(""), "an empty line does nothing");
  ot_ok(xos_cli("| a comment"), "| is a comment");
  ot_ok(xos_cli("  **fx 220 65"), "spaces, stars and small letters are skipped and matched");
  int x = 0;
  xos_byte(220, 0, 0xFF, &x, 0, 0);
  ot_eq((unsigned)x, 65, "*FX 220 65 sets OSBYTE 220");
  /* Restores Escape, which the FX 220 65 above replaced with "A". */
  xos_cli("FX 220 27");
  ot_pc_error(xos_cli("OTNOSUCH"), ERR_BAD_COMMAND, "Bad command", "an unknown command");
  ot_pc_error(xos_cli("C."), ERR_BAD_COMMAND, "Bad command", "C. names several commands");
  ot_pc_error(xos_cli("CLOSE x"), ERR_SYNTAX, "Syntax", "CLOSE with an argument");
  ot_pc_error(xos_cli("FX x"), ERR_SYNTAX, "Syntax", "FX with no number");
  ot_pc_error(xos_cli("FX 150"), ERR_BAD_COMMAND, "Bad command", "FX of an unknown OSBYTE");
  /* Three letters are enough to single out CLOSE, where "C." fits several commands. */
  ot_ok(xos_cli("CLO."), "CLO. runs CLOSE");
  ot_ok(xos_cli("HELP"), "HELP");
  ot_ok(xos_cli("LIB"), "LIB shows the library path");
}

static void system_commands(void) {
  ot_ok(xos_cli("VDU 7"), "VDU 7");
  /* A VDU code is one byte, and 300 does not fit. */
  ot_pc_error(xos_cli("VDU 7 300"), ERR_SYNTAX, "Syntax", "VDU with a code above 255");
  ot_ok(xos_cli("MONITOR"), "MONITOR shows the switches");
  ot_pc_error(xos_cli("MONITOR R2"), ERR_SYNTAX, "Syntax", "MONITOR R2 without ON or OFF");
  ot_ok(xos_cli("MODE"), "MODE shows the PC's video mode");
  ot_pc_error(xos_cli("MODE x"), ERR_SYNTAX, "Syntax", "MODE x");
  ot_ok(xos_cli("FSSTATE"), "FSSTATE");
  ot_ok(xos_cli("CMDS"), "CMDS");
  ot_pc_error(xos_cli("CLS x"), ERR_SYNTAX, "Syntax", "CLS with an argument");
}

static void files(void) {
  for (int i = 0; i < 32; ++i) block[i] = (unsigned char)(0xC0 + i);
  char line[80];
  /* The buffer's address is known only at run time, so the line is built here. The command reads
     its numbers as hexadecimal: +10 means 16 bytes. */
  snprintf(line, sizeof line, "SAVE OTCLI %X +10", (unsigned)block);
  ot_ok(xos_cli(line), "SAVE start +length");
  unsigned r[4] = {0};
  int type = 0;
  xos_file(5, "OTCLI", r, &type);
  ot_eq(r[2], 0x10, "SAVE saved 10h bytes");
  snprintf(line, sizeof line, "LOAD OTCLI %X", (unsigned)back);
  ot_ok(xos_cli(line), "LOAD at an address");
  /* back[16] must still be 0. The byte after the saved ones is C0h + 16 = D0h in block, so a copy
     that ran on would show. */
  ot_true(memcmp(back, block, 16) == 0 && back[16] == 0, "LOAD loads the bytes SAVE saved");
  ot_pc_error(xos_cli("SAVE OTCLI 8000"), ERR_SYNTAX, "Syntax", "SAVE without an end");
  ot_ok(xos_cli("RENAME OTCLI OTCLI2"), "RENAME");
  ot_true(exists("OTCLI2") && !exists("OTCLI"), "RENAME moves the file to its new name");
  ot_pc_error(xos_cli("RENAME OTCLI2"), ERR_SYNTAX, "Syntax", "RENAME with one name");
  ot_ok(xos_cli("INFO OTCLI2"), "INFO");
  ot_ok(xos_cli("DEL OTCLI2"), "DEL");
  ot_true(!exists("OTCLI2"), "DEL deletes the file");
  ot_true(xos_cli("DEL OTCLI2") != 0, "DEL of a missing file fails");

  ot_ok(xos_cli("MKDIR OTCD"), "MKDIR");
  ot_ok(xos_cli("CD OTCD"), "CD into the new directory");
  unsigned char record[40] = {0};
  unsigned g[3] = {(unsigned)record, 1, 0};
  xos_gbpb(6, 0, g, 0);
  /* The record holds a drive length, the drive letter, a name length and the name. The last five
     characters of the name are compared: for "\OTCD\" the length is 6 and the comparison starts at
     record + 4. Requiring at least 6 leaves room for the leading backslash. */
  ot_true(record[2] >= 6 && memcmp(record + 3 + record[2] - 5, "OTCD\\", 5) == 0,
          "CD changes the directory OSGBPB 6 reads");
  /* Has to come before RMDIR, as DOS does not remove the current directory. */
  ot_ok(xos_cli("CD .."), "CD .. goes back");
  ot_ok(xos_cli("DIR"), "DIR");
  ot_ok(xos_cli("RMDIR OTCD"), "RMDIR");
  ot_true(!exists("OTCD"), "RMDIR removes the directory");
}

static void names_and_errors(void) {
  unsigned r[4] = {0};
  int type = 0;
  xos_file(7, "OTNAMES.TXT", r, &type);
  ot_ok(xos_cli("ADFS_NAMES"), "ADFS_NAMES");
  ot_true(exists("OTNAMES#TXT") && exists("@.OTNAMES#TXT"), "ADFS names: # and @");
  /* Goes back to DOS names before the checks and the removal that use "OTNAMES.TXT". */
  ot_ok(xos_cli("DOS_NAMES"), "DOS_NAMES");
  ot_true(exists("OTNAMES.TXT"), "DOS names again");
  ot_ok(xos_cli("FS_ERRORS OFF"), "FS_ERRORS OFF");
  /* Starting from -1 shows that the failed open really wrote the 0. */
  int h = -1;
  ot_ok(xos_find(0x40, "OTNONE", &h), "with FS_ERRORS OFF a failed open raises nothing");
  ot_eq((unsigned)h, 0, "with FS_ERRORS OFF a failed open answers 0");
  /* Turns the errors on again for the checks that follow, and tries the command in small letters
     as well. */
  ot_ok(xos_cli("fs_errors on"), "fs_errors on");
  ot_pc_error(xos_find(0x40, "OTNONE", &h), ERR_CANT_OPEN, "Can't open",
              "FS_ERRORS ON reports a failed open again");
  ot_pc_error(xos_cli("FS_ERRORS maybe"), ERR_SYNTAX, "Syntax", "FS_ERRORS maybe");
  remove_file("OTNAMES.TXT");
}

static void exec_and_spool(void) {
  int h = 0;
  xos_find(0x80, "OTEXEC", &h);
  /* Eight bytes for two readers: OS_ReadC takes "xyz", then OS_ReadLine takes "line" up to the
     carriage return. */
  for (const char* p = "xyzline\r"; *p; ++p) xos_bput(*p, h);
  xos_find_close(h);
  ot_ok(xos_cli("EXEC OTEXEC"), "EXEC");
  int x = 0;
  xos_byte(198, 0, 0xFF, &x, 0, 0);
  ot_true(x != 0, "OSBYTE 198 reads the exec file's handle");
  char got[4] = {0};
  for (int i = 0; i < 3; ++i) {
    int c = 0, escape = 0;
    xos_readc(&c, &escape);
    got[i] = (char)c;
  }
  ot_str(got, "xyz", "OS_ReadC reads the exec file first");
  char line[16] = {0};
  int length = 0, escape = 0;
  ot_ok(xos_readline(line, sizeof line, 32, 126, &length, &escape),
        "OS_ReadLine from the exec file");
  /* The length leaves out the carriage return, so the zero lands on it and makes a C string. */
  line[length] = 0;
  ot_str(line, "line", "OS_ReadLine reads the exec file's line");
  xos_byte(119, 0, 0, 0, 0, 0);
  xos_byte(198, 0, 0xFF, &x, 0, 0);
  ot_eq((unsigned)x, 0, "OSBYTE 119 closes the exec file");
  /* Opens the exec file again, so that there is one to close. OSBYTE 125 sets the escape condition
     and 126 acknowledges it. */
  xos_cli("EXEC OTEXEC");
  xos_byte(125, 0, 0, 0, 0, 0);
  xos_byte(126, 0, 0, 0, 0, 0);
  xos_byte(198, 0, 0xFF, &x, 0, 0);
  ot_eq((unsigned)x, 0, "acknowledging an escape closes the exec file");
  ot_pc_error(xos_cli("EXEC"), ERR_SYNTAX, "Syntax", "EXEC without a name");

  /* Both results are kept and checked after the spool file has ended. A check made here would
     print its line into the file ahead of "spooled". */
  os_error* on = xos_cli("SPOOL OTSPOOL");
  printf("spooled\n");
  os_error* off = xos_cli("SPOOL");
  ot_ok(on, "SPOOL");
  ot_ok(off, "SPOOL ends the spool file");
  char text[16] = {0};
  h = 0;
  xos_find(0x40, "OTSPOOL", &h);
  /* Stops at 15 bytes, so the last byte of text stays zero. */
  for (int i = 0; i < 15; ++i) {
    int c = 0, eof = 0;
    if (xos_bget(h, &c, &eof) || eof) break;
    text[i] = (char)c;
  }
  xos_find_close(h);
  /* Seven characters are compared, which leaves the form of the line ending open. */
  ot_true(strncmp(text, "spooled", 7) == 0, "the spool file holds what was printed");
  remove_file("OTSPOOL");
  remove_file("OTEXEC");
}

void test_oscli(void) {
  lookup();
  system_commands();
  files();
  names_and_errors();
  exec_and_spool();
}
