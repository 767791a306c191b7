/* The little of the C library's stdlib.h that the coprocessor runtime has. */
#ifndef COPRO_STDLIB_H
#define COPRO_STDLIB_H

#include <stddef.h>

int atoi(const char* s);
long atol(const char* s);
int abs(int v);
/* The heap lies between the program's bss and a reserve kept below the memory limit for the
   stack; malloc returns 0 once it is used up. */
void* malloc(size_t n);
void free(void* p);
/* OS_Exit with the return code. */
void exit(int rc) __attribute__((noreturn));

#endif
