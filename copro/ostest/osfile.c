/* OSFILE: save, load, catalogue information, attributes, create and delete, for the natures a
 * file's extension gives it and for directories. */
#include <stdio.h>
#include <string.h>

#include "ostest.h"

/* Takes OSFILE through its reasons by way of osfile, which fills the four register words and gets
   the answers in the same array, and save, a shorter form for writing the start of data.
   save_and_load has to run first: it fills data with the pattern the other functions save and
   compare. loaded receives what is read back and is cleared before each load, so old bytes cannot
   pass for new ones. OTSAVE stays on disk until test_osfile removes it at the end. */
static unsigned char data[64], loaded[64];

/* regs of OSFILE: load, exec, start or length, end or attributes. */
static os_error* osfile(int reason, const char* name, unsigned load, unsigned exec, unsigned start,
                        unsigned end, unsigned out[4], int* type) {
  /* out carries the arguments in and the answers back, so a caller must read what it needs before
     using the array again. */
  out[0] = load;
  out[1] = exec;
  out[2] = start;
  out[3] = end;
  *type = -1;
  /* type was set to -1 above, so a call that does not write it cannot look like a file (1) or a
     directory (2). */
  return xos_file(reason, name, out, type);
}

/* Drops the registers and the type that come back; a caller that wants them asks again with reason
   5. */
static os_error* save(const char* name, unsigned load, unsigned exec, unsigned n) {
  unsigned r[4];
  int type;
  return osfile(0, name, load, exec, (unsigned)data, (unsigned)data + n, r, &type);
}

static void save_and_load(void) {
  /* The pattern runs 1, 8, 15 and so on, cut to a byte, and none of its 64 values is 0. That makes
     a zero in loaded proof that the byte was not loaded. */
  for (int i = 0; i < 64; ++i) data[i] = (unsigned char)(i * 7 + 1);
  unsigned r[4];
  int type;
  os_error* e = osfile(0, "OTSAVE", 0x8000, 0x8000, (unsigned)data, (unsigned)data + 48, r, &type);
  ot_ok(e, "0 saves memory as a file");
  ot_true(type == 1 && r[2] == 48 && r[3] == 0x33, "0 answers a file, its length, attributes 33h");
  e = osfile(5, "OTSAVE", 0, 0, 0, 0, r, &type);
  ot_ok(e, "5 reads a file's catalogue information");
  ot_true(type == 1 && r[2] == 48 && r[3] == 0x33, "5: a file of 48 bytes, attributes 33h");
  /* A typed load address is FFFh, then three digits of type, then the top byte of the date. The
     mask drops the date byte, which varies. */
  ot_eq(r[0] & 0xFFFFFF00u, 0xFFFFFF00u, "5: a plain file's load address is typed FFFh");
  memset(loaded, 0, sizeof loaded);
  /* An execution address of 0 asks for loading at the address given; the 1 passed for OTSAVE.AXH
     further down asks for the file's own address. */
  e = osfile(0xFF, "OTSAVE", (unsigned)loaded, 0, 0, 0, r, &type);
  ot_ok(e, "FFh loads a file at a given address");
  ot_true(type == 1 && r[2] == 48 && memcmp(loaded, data, 48) == 0 && loaded[48] == 0,
          "FFh loads the bytes saved, and no more");
  e = osfile(0, "OTEMPTY", 0, 0, (unsigned)data, (unsigned)data, r, &type);
  ot_true(!e && type == 1 && r[2] == 0, "0 with start = end saves an empty file");
  /* The end lies one byte below the start, so the length would be -1. */
  e = osfile(0, "OTBACK", 0, 0, (unsigned)data + 1, (unsigned)data, r, &type);
  ot_pc_error(e, ERR_FILE_LENGTH, "Can't get file length", "0 with end below start");
  ot_pc_error(osfile(5, "OTBACK", 0, 0, 0, 0, r, &type), ERR_NOT_FOUND, "Not found",
              "0 with end below start leaves no file");
  ot_pc_error(osfile(5, "OTNONE", 0, 0, 0, 0, r, &type), ERR_NOT_FOUND, "Not found",
              "5 of a missing file");
  ot_pc_error(osfile(9, "OTSAVE", 0, 0, 0, 0, r, &type), ERR_UNKNOWN_OSFILE, "Unknown OSFILE",
              "reason 9");
  remove_file("OTEMPTY");
}

static void header_files(void) {
  unsigned r[4];
  int type;
  /* The load address saved is that of loaded, because the load below uses the file's own address
     and must land in a buffer that may be overwritten. */
  os_error* e = save("OTSAVE.AXH", (unsigned)loaded, 0x1234, 20);
  ot_ok(e, "0 saves a .AXH file");
  osfile(5, "OTSAVE.AXH", 0, 0, 0, 0, r, &type);
  ot_true(r[0] == (unsigned)loaded && r[1] == 0x1234 && r[2] == 20,
          "5 of a .AXH file answers the addresses saved and the data's length");
  memset(loaded, 0, sizeof loaded);
  e = osfile(0xFF, "OTSAVE.AXH", 0, 1, 0, 0, r, &type);
  ot_true(!e && memcmp(loaded, data, 20) == 0, "FFh loads a .AXH file at its own load address");
  e = osfile(1, "OTSAVE.AXH", 0x9000, 0x9004, 0, 0x33, r, &type);
  ot_true(!e && type == 1, "1 writes a .AXH file's addresses");
  osfile(2, "OTSAVE.AXH", 0xA000, 0, 0, 0, r, &type);
  osfile(3, "OTSAVE.AXH", 0, 0xA008, 0, 0, r, &type);
  osfile(5, "OTSAVE.AXH", 0, 0, 0, 0, r, &type);
  /* Each of the two calls passed 0 for the other address. A000h surviving reason 3 shows that it
     leaves the load address alone. */
  ot_true(r[0] == 0xA000 && r[1] == 0xA008, "2 and 3 write the load and execution address");

  char name[96];
  current_dos_name("OTSAVE.AXH", name, sizeof name);
  unsigned char head[36] = {0};
  unsigned length = 0;
  /* Goes through DOS, since OSFILE reports only the data's length and would not show the header. */
  dos_read_head(name, head, 35, &length);
  /* The header is 35 bytes: 15 up to the bracket, two addresses padded with spaces to 8, a comma,
     a bracket and two line-end bytes. With the 20 bytes of data that makes 55. */
  ot_true(length == 55 && memcmp(head, "ARM-PC_header_(    a000,    a008)\n\r", 35) == 0,
          "on DOS the header holds the addresses in hexadecimal");
  remove_file("OTSAVE.AXH");
}

/* A full load_mask marks an extension with fixed addresses, and then exec is compared too. The
   mask FFFFFF00h marks a typed one, where the low byte and the execution address hold the date, so
   exec goes unused. FFFFFE00h, for instance, is type FFEh. */
static const struct {
  const char* name;
  unsigned load_mask, load, exec;
} natures[] = {
    {"OTN.AX1", 0xFFFFFFFFu, 0x1000, 0x1000}, {"OTN.AXE", 0xFFFFFFFFu, 0x8000, 0x8000},
    {"OTN.AXM", 0xFFFFFF00u, 0xFFFFFE00u, 0}, {"OTN.AXR", 0xFFFFFF00u, 0xFFFFF800u, 0},
    {"OTN.TXT", 0xFFFFFF00u, 0xFFFFFF00u, 0},
};

static void typed_files(void) {
  for (size_t i = 0; i < sizeof natures / sizeof natures[0]; ++i) {
    unsigned r[4];
    int type;
    /* Saves every file with 8000h, so an answer of 1000h or a type must come from the extension. */
    save(natures[i].name, 0x8000, 0x8000, 4);
    os_error* e = osfile(5, natures[i].name, 0, 0, 0, 0, r, &type);
    char what[64];
    snprintf(what, sizeof what, "%s reports the addresses its extension gives", natures[i].name);
    ot_true(!e && (r[0] & natures[i].load_mask) == natures[i].load &&
                (natures[i].load_mask != 0xFFFFFFFFu || r[1] == natures[i].exec),
            what);
  }
  unsigned r[4];
  int type;
  os_error* e = osfile(1, "OTN.AXE", 0x9000, 0x9000, 0, 0x33, r, &type);
  ot_true(e != 0, "1 refuses other addresses for a .AXE file");
  /* 8000h lacks the FFFh at the top that makes a load address typed. */
  ot_pc_error(osfile(2, "OTN.TXT", 0x8000, 0, 0, 0, r, &type), ERR_ARTHUR_FORMAT,
              "Bad ARTHUR format", "2 of an untyped load address on a plain file");
  osfile(5, "OTN.TXT", 0, 0, 0, 0, r, &type);
  /* Writes back the addresses just read, which are typed and so acceptable. */
  ot_ok(osfile(1, "OTN.TXT", r[0], r[1], 0, 0x33, r, &type), "1 writes a plain file's date stamp");
  for (size_t i = 0; i < sizeof natures / sizeof natures[0]; ++i) remove_file(natures[i].name);
}

static void create_delete_attributes(void) {
  unsigned r[4];
  int type;
  /* With start 0 and end 100 the two serve only to give a length; no memory is saved. */
  os_error* e = osfile(7, "OTMADE", 0, 0, 0, 100, r, &type);
  ot_true(!e && type == 1, "7 creates a file");
  osfile(5, "OTMADE", 0, 0, 0, 0, r, &type);
  ot_eq(r[2], 100, "7 makes the file as long as end - start");
  /* 99h sets read and locked, for owner and public alike; 33h sets read and write. */
  e = osfile(4, "OTMADE", 0, 0, 0, 0x99, r, &type);
  ot_true(!e && type == 1, "4 writes attributes");
  osfile(5, "OTMADE", 0, 0, 0, 0, r, &type);
  ot_eq(r[3], 0x99, "5 reads the file locked and read only: 99h");
  ot_pc_error(osfile(6, "OTMADE", 0, 0, 0, 0, r, &type), ERR_CANT_DELETE, "Can't delete",
              "6 of a read-only file");
  /* Has to come before the second delete, which would be refused like the first. */
  osfile(4, "OTMADE", 0, 0, 0, 0x33, r, &type);
  e = osfile(6, "OTMADE", 0, 0, 0, 0, r, &type);
  ot_true(!e && type == 1, "6 deletes a file");
  ot_pc_error(osfile(5, "OTMADE", 0, 0, 0, 0, r, &type), ERR_NOT_FOUND, "Not found",
              "5 of the deleted file");
}

static void directories(void) {
  unsigned r[4];
  int type;
  ot_ok(xos_cli("MKDIR OTDIR"), "*MKDIR makes a directory");
  /* Passes 1 in three registers, so the zeros expected back must have been written by the call. */
  os_error* e = osfile(5, "OTDIR", 1, 1, 1, 0, r, &type);
  ot_true(!e && type == 2 && r[0] == 0 && r[1] == 0 && r[2] == 0 && r[3] == 0x33,
          "5 of a directory: type 2, no addresses or length, attributes 33h");
  e = osfile(6, "OTDIR", 0, 0, 0, 0, r, &type);
  ot_true(!e && type == 2, "6 removes a directory");
  ot_pc_error(osfile(5, "OTDIR", 0, 0, 0, 0, r, &type), ERR_NOT_FOUND, "Not found",
              "5 of the removed directory");
}

void test_osfile(void) {
  save_and_load();
  header_files();
  typed_files();
  create_delete_attributes();
  directories();
  remove_file("OTSAVE");
}
