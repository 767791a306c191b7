/* Output for coprocessor programs: the formatter understands %d %i %u %x %X %s %c %p %% with
   the l length, the - 0 and + flags, a width (or *) and a precision. putchar sends '\n' as
   OS_NewLine, so text lines reach the PC's screen as LF CR. */
#ifndef COPRO_STDIO_H
#define COPRO_STDIO_H

#include <stdarg.h>
#include <stddef.h>

int putchar(int c);
int puts(const char* s);
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char* format, va_list ap);
int snprintf(char* buffer, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int vsnprintf(char* buffer, size_t size, const char* format, va_list ap);

#endif
