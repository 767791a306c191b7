/* The card OS's SWIs, in the established ARM OS numbering, for coprocessor programs.
 *
 * Every call has two forms. xos_name returns 0, or the error block when the OS refused the
 * call (the SWI's X form: V set, R0 -> the block). os_name takes the same arguments and
 * returns nothing: an error goes to the program's error handler through OS_GenerateError, as
 * the plain SWI would send it. Output pointers may be null when the value is not wanted. */
#ifndef COPRO_OS_H
#define COPRO_OS_H

#define OS_WriteC 0x00
#define OS_WriteS 0x01
#define OS_Write0 0x02
#define OS_NewLine 0x03
#define OS_ReadC 0x04
#define OS_CLI 0x05
#define OS_Byte 0x06
#define OS_Word 0x07
#define OS_File 0x08
#define OS_Args 0x09
#define OS_BGet 0x0A
#define OS_BPut 0x0B
#define OS_GBPB 0x0C
#define OS_Find 0x0D
#define OS_ReadLine 0x0E
#define OS_GetEnv 0x10
#define OS_Exit 0x11
#define OS_GenerateError 0x2B
#define OS_ChangeEnvironment 0x40
#define OS_X 0x20000

/* OS_ChangeEnvironment's handler number for the error handler. */
#define OS_HANDLER_ERROR 6

/* R1 of OS_Exit: the word "ABEX". */
#define OS_EXIT_MAGIC 0x58454241

#ifndef __ASSEMBLER__

/* An error block: the error number, then the zero-terminated text. */
typedef struct os_error {
  int errnum;
  char errmess[252];
} os_error;

os_error* xos_writec(int c);
void os_writec(int c);
os_error* xos_write0(const char* text);
void os_write0(const char* text);
os_error* xos_newline(void);
void os_newline(void);
/* *escape: the C flag, set when escape was pressed. */
os_error* xos_readc(int* c, int* escape);
void os_readc(int* c, int* escape);
os_error* xos_cli(const char* command);
void os_cli(const char* command);
/* *carry: the C flag of the reply. */
os_error* xos_byte(int a, int x, int y, int* x_out, int* y_out, int* carry);
void os_byte(int a, int x, int y, int* x_out, int* y_out, int* carry);
os_error* xos_word(int a, void* block);
void os_word(int a, void* block);
/* regs: R2-R5 in and out; *type: R0 out, the object type. */
os_error* xos_file(int reason, const char* name, unsigned regs[4], int* type);
void os_file(int reason, const char* name, unsigned regs[4], int* type);
/* *arg: R2 in and out; *a_out: R0 out. */
os_error* xos_args(int reason, int handle, unsigned* arg, int* a_out);
void os_args(int reason, int handle, unsigned* arg, int* a_out);
/* *eof: the C flag, set when there was no byte to read. */
os_error* xos_bget(int handle, int* byte, int* eof);
void os_bget(int handle, int* byte, int* eof);
os_error* xos_bput(int byte, int handle);
void os_bput(int byte, int handle);
/* regs: R2 address, R3 count, R4 pointer, in and out; *incomplete: the C flag. They are set
 * even with an error: a transfer cut short by the end of the file says how far it got. */
os_error* xos_gbpb(int reason, int handle, unsigned regs[3], int* incomplete);
void os_gbpb(int reason, int handle, unsigned regs[3], int* incomplete);
/* reason 40h, 80h, C0h: open name, *handle gets the handle (0: not found). */
os_error* xos_find(int reason, const char* name, int* handle);
void os_find(int reason, const char* name, int* handle);
/* reason 0: close handle (0: every file). */
os_error* xos_find_close(int handle);
void os_find_close(int handle);
/* *length: R1 out; *escape: the C flag. */
os_error* xos_readline(char* buffer, int size, int lowest, int highest, int* length, int* escape);
void os_readline(char* buffer, int size, int lowest, int highest, int* length, int* escape);
os_error* xos_getenv(const char** command, unsigned* limit, const unsigned char** start_time);
void os_getenv(const char** command, unsigned* limit, const unsigned char** start_time);
/* Raises the error: with X it comes back (V set, R0 -> the block). */
os_error* xos_generateerror(const os_error* e);
void os_generateerror(const os_error* e) __attribute__((noreturn));
/* regs: R1-R3 in and out. For the error handler: its address, the R0 it is entered with, and
 * its buffer (the PC at the error, then the error block); 0 keeps a value. The old values come
 * back. The handler runs in user mode on the stack of the code that failed. */
os_error* xos_changeenvironment(int handler, unsigned regs[3]);
void os_changeenvironment(int handler, unsigned regs[3]);
/* Ends the program: e 0 or the error to report, rc the return code. */
void os_exit(const os_error* e, int rc) __attribute__((noreturn));

/* OS_WriteS: its text follows the SWI, so it takes a string literal. */
#define os_writes(literal) \
  __asm__ volatile("swi %0\n\t.asciz \"" literal "\"\n\t.balign 4" : : "i"(OS_WriteS) : "memory")

#endif
#endif
