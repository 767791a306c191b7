/* malloc and free: first fit over a circular list of free blocks kept in address order, each
   block headed by its size in header units; freeing merges a block with free neighbours. The
   heap grows from the end of the bss towards the stack, never into the reserve kept for it. */
#include <stdlib.h>

#include "os.h"

typedef union header {
  struct {
    union header* next;
    size_t units; /* the block's size, header included */
  } s;
  long long align;
} header;

#define STACK_RESERVE (64u * 1024u)

extern char __bss_end[];

static header base;
static header* freep;
static char* heap_top;

static header* morecore(size_t units) {
  unsigned limit;
  char* end;
  header* h;
  if (heap_top == 0)
    heap_top = (char*)(((unsigned)__bss_end + sizeof(header) - 1) & ~(sizeof(header) - 1));
  os_getenv(0, &limit, 0);
  end = (char*)limit - STACK_RESERVE;
  if (end <= heap_top || units > (size_t)(end - heap_top) / sizeof(header)) return 0;
  h = (header*)heap_top;
  h->s.units = units;
  heap_top += units * sizeof(header);
  free(h + 1);
  return freep;
}

void* malloc(size_t n) {
  header* prevp;
  header* p;
  size_t units;
  if (n == 0 || n > ((size_t)-1 >> 1)) return 0; /* keeps the units below from wrapping */
  units = (n + sizeof(header) - 1) / sizeof(header) + 1;
  if (freep == 0) {
    base.s.next = freep = &base;
    base.s.units = 0;
  }
  prevp = freep;
  for (p = prevp->s.next;; prevp = p, p = p->s.next) {
    if (p->s.units >= units) {
      if (p->s.units == units) {
        prevp->s.next = p->s.next;
      } else {
        p->s.units -= units;
        p += p->s.units;
        p->s.units = units;
      }
      freep = prevp;
      return p + 1;
    }
    if (p == freep && (p = morecore(units)) == 0) return 0;
  }
}

void free(void* ptr) {
  header* bp;
  header* p;
  if (ptr == 0 || freep == 0) return;
  bp = (header*)ptr - 1;
  for (p = freep; !(bp > p && bp < p->s.next); p = p->s.next)
    if (p >= p->s.next && (bp > p || bp < p->s.next)) break; /* at either end of the heap */
  if (bp + bp->s.units == p->s.next) {
    bp->s.units += p->s.next->s.units;
    bp->s.next = p->s.next->s.next;
  } else {
    bp->s.next = p->s.next;
  }
  if (p + p->s.units == bp) {
    p->s.units += bp->s.units;
    p->s.next = bp->s.next;
  } else {
    p->s.next = bp;
  }
  freep = p;
}
