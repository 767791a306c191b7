/* The little of the C library's stdlib.h that the coprocessor runtime has. */
#ifndef COPRO_STDLIB_H
#define COPRO_STDLIB_H

#include <stddef.h>

int atoi(const char* s);
long atol(const char* s);
int abs(int v);
/* OS_Exit with the return code. */
void exit(int rc) __attribute__((noreturn));

#endif
