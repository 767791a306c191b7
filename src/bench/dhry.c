/* Dhrystone 1.1: the procedures and globals of the published text. */
#include "bench/dhry.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Sets the pass count dhry_run uses; dhry_run_passes and dhry_check take theirs from the caller. */
#define LOOPS DHRY_LOOPS
#define HZ 1L

static const char Version[] = "1.1";

typedef enum { Ident1, Ident2, Ident3, Ident4, Ident5 } Enumeration;

typedef int OneToThirty;
typedef int OneToFifty;
typedef char CapitalLetter;
/* Holds 30 characters and the terminator. The benchmark's strings are exactly 30 long, so a longer
   one would overrun the strcpy targets. */
typedef char String30[31];
typedef int Array1Dim[51];
typedef int Array2Dim[51][51];

struct Record {
  struct Record* PtrComp;
  Enumeration Discr;
  Enumeration EnumComp;
  OneToFifty IntComp;
  String30 StringComp;
};

typedef struct Record RecordType;
typedef RecordType* RecordPtr;
typedef int boolean;

#define TRUE 1
#define FALSE 0

#define structassign(d, s) d = s

/* These globals carry results between procedures and from pass to pass, so only one run can be
   under way at a time and the order of calls in Passes matters. */
static int IntGlob;
static boolean BoolGlob;
static char Char1Glob;
static char Char2Glob;
static Array1Dim Array1Glob;
static Array2Dim Array2Glob;
static RecordPtr PtrGlb;
static RecordPtr PtrGlbNext;

static void Proc1(RecordPtr PtrParIn);
static void Proc2(OneToFifty* IntParIO);
static void Proc3(RecordPtr* PtrParOut);
static void Proc4(void);
static void Proc5(void);
static void Proc6(Enumeration EnumParIn, Enumeration* EnumParOut);
static void Proc7(OneToFifty IntParI1, OneToFifty IntParI2, OneToFifty* IntParOut);
static void Proc8(Array1Dim Array1Par, Array2Dim Array2Par, OneToFifty IntParI1,
                  OneToFifty IntParI2);
static Enumeration Func1(CapitalLetter CharPar1, CapitalLetter CharPar2);
static boolean Func2(String30 StrParI1, String30 StrParI2);
static boolean Func3(Enumeration EnumParIn);

/* The size is the room in each of the two buffers, not their total. With 50000 passes in 10
   seconds the second line reports 50000 / 10 = 5000, without a fraction. */
void dhry_result_lines(long passes, long benchtime, char* line1, char* line2, unsigned size) {
  snprintf(line1, size, "Dhrystone(%s) time for %ld passes = %ld\n", Version, passes,
           benchtime / HZ);
  if (benchtime > 0)
    snprintf(line2, size, "This machine benchmarks at %ld dhrystones/second\n",
             ((long)HZ * passes) / benchtime);
  else
    snprintf(line2, size, "This machine benchmarks at more than %ld dhrystones/second\n",
             (long)HZ * passes);
}

/* The records and strings as the benchmark sets them up; 0 when the heap has no room. */
static int Setup(String30 String1Loc) {
  /* Both blocks are requested before either is checked, so the failure path can free whichever
     succeeded; free(NULL) does nothing. */
  PtrGlbNext = (RecordPtr)malloc(sizeof(RecordType));
  PtrGlb = (RecordPtr)malloc(sizeof(RecordType));
  if (!PtrGlb || !PtrGlbNext) {
    free(PtrGlb);
    free(PtrGlbNext);
    PtrGlb = PtrGlbNext = NULL;
    return 0;
  }
  /* Only the first record is filled here. The second has no contents until Proc1 copies the first
     over it, so at least one pass must run before it is read. */
  PtrGlb->PtrComp = PtrGlbNext;
  PtrGlb->Discr = Ident1;
  PtrGlb->EnumComp = Ident3;
  PtrGlb->IntComp = 40;
  strcpy(PtrGlb->StringComp, "DHRYSTONE PROGRAM, SOME STRING");
  strcpy(String1Loc, "DHRYSTONE PROGRAM, 1'ST STRING");
  /* Proc8 adds one to this element on each pass, so it ends at 10 plus the number of passes. */
  Array2Glob[8][7] = 10; /* was missing in the first published program */
  return 1;
}

static void TearDown(void) {
  free(PtrGlb);
  free(PtrGlbNext);
  PtrGlb = PtrGlbNext = NULL;
}

/* The measured passes of Proc0's loop. */
static void Passes(unsigned long passes, String30 String1Loc) {
  OneToFifty IntLoc1;
  OneToFifty IntLoc2;
  OneToFifty IntLoc3 = 0;
  char CharIndex;
  Enumeration EnumLoc;
  String30 String2Loc;
  /* Volatile like the counter of Proc0's empty loop, so that the loop cost subtracted there
     resembles the cost here. */
  volatile unsigned long i;

  for (i = 0; i < passes; ++i) {
    /* Proc5 must come first: Proc4 reads Char1Glob, and Proc2 at the end of the pass needs it to
       be 'A'. */
    Proc5();
    Proc4();
    IntLoc1 = 2;
    IntLoc2 = 3;
    strcpy(String2Loc, "DHRYSTONE PROGRAM, 2'ND STRING");
    EnumLoc = Ident2;
    /* The 1'ST string does not sort after the 2'ND, so Func2 returns FALSE and BoolGlob becomes 1. */
    BoolGlob = !Func2(String1Loc, String2Loc);
    /* Runs once: IntLoc3 is 5 * 2 - 3 = 7, Proc7 stores 2 + 2 + 3 = 7 again, and IntLoc1 reaches
       3. */
    while (IntLoc1 < IntLoc2) {
      IntLoc3 = 5 * IntLoc1 - IntLoc2;
      Proc7(IntLoc1, IntLoc2, &IntLoc3);
      ++IntLoc1;
    }
    /* Called with 3 and 7. It has to precede Proc1, which reaches Proc3 and there uses the IntGlob
       of 5 set by this call. */
    Proc8(Array1Glob, Array2Glob, IntLoc1, IntLoc3);
    Proc1(PtrGlb);
    /* Tries 'A' and 'B', the latter from Proc4. Neither equals 'C', so Func1 gives Ident1, EnumLoc
       stays Ident2 and Proc6 is not called. */
    for (CharIndex = 'A'; CharIndex <= Char2Glob; ++CharIndex)
      if (EnumLoc == Func1(CharIndex, 'C')) Proc6(Ident1, &EnumLoc);
    /* From 3 and 3 these give 9, then 9 / 3 = 3, then 7 * (9 - 3) - 3 = 39. */
    IntLoc3 = IntLoc2 * IntLoc1;
    IntLoc2 = IntLoc3 / IntLoc1;
    IntLoc2 = 7 * (IntLoc3 - IntLoc2) - IntLoc1;
    Proc2(&IntLoc1);
  }
}

/* Times an empty loop, then the real one, and subtracts. The clock counts whole seconds, so the
   difference can be zero or less, which dhry_result_lines handles. */
static void Proc0(const struct dhry_env* env, long passes) {
  String30 String1Loc;
  volatile unsigned long i;
  long starttime;
  long benchtime;
  long nulltime;
  char line1[80], line2[80];

  starttime = env->seconds(env->ctx);
  for (i = 0; i < (unsigned long)passes; ++i) {
  }
  nulltime = env->seconds(env->ctx) - starttime; /* the loop's overhead */

  if (!Setup(String1Loc)) {
    env->print(env->ctx, "Dhrystone: out of memory\n");
    return;
  }
  starttime = env->seconds(env->ctx);
  Passes((unsigned long)passes, String1Loc);
  benchtime = env->seconds(env->ctx) - starttime - nulltime;

  dhry_result_lines(passes, benchtime, line1, line2, sizeof line1);
  env->print(env->ctx, line1);
  env->print(env->ctx, line2);
  TearDown();
}

/* After n passes the values are 5, 1, A, B; then 7 and 10 + n; then 0 2 17 and 0 1 18 for the two
   records. Enumerators print as integers, with Ident1 as 0. */
void dhry_check(long passes, void (*print)(void* ctx, const char* line), void* ctx) {
  String30 String1Loc;
  char line[96];

  if (!Setup(String1Loc)) {
    print(ctx, "Dhrystone: out of memory");
    return;
  }
  Passes((unsigned long)passes, String1Loc);
  snprintf(line, sizeof line, "IntGlob %d BoolGlob %d Char1Glob %c Char2Glob %c", IntGlob, BoolGlob,
           Char1Glob, Char2Glob);
  print(ctx, line);
  snprintf(line, sizeof line, "Array1Glob[8] %d Array2Glob[8][7] %d", Array1Glob[8],
           Array2Glob[8][7]);
  print(ctx, line);
  snprintf(line, sizeof line, "PtrGlb %d %d %d %s", PtrGlb->Discr, PtrGlb->EnumComp,
           PtrGlb->IntComp, PtrGlb->StringComp);
  print(ctx, line);
  snprintf(line, sizeof line, "PtrGlbNext %d %d %d %s", PtrGlbNext->Discr, PtrGlbNext->EnumComp,
           PtrGlbNext->IntComp, PtrGlbNext->StringComp);
  print(ctx, line);
  TearDown();
}

void dhry_run(const struct dhry_env* env) {
  Proc0(env, LOOPS);
}

void dhry_run_passes(const struct dhry_env* env, long passes) {
  Proc0(env, passes);
}

/* Passes hands in PtrGlb, so PtrParIn and PtrGlb are one record and NextRecord is PtrGlbNext. The
   copied Discr is Ident1, so the first branch runs. */
static void Proc1(RecordPtr PtrParIn) {
#define NextRecord (*(PtrParIn->PtrComp))
  structassign(NextRecord, *PtrGlb);
  PtrParIn->IntComp = 5;
  NextRecord.IntComp = PtrParIn->IntComp;
  NextRecord.PtrComp = PtrParIn->PtrComp;
  Proc3(&NextRecord.PtrComp);
  if (NextRecord.Discr == Ident1) {
    NextRecord.IntComp = 6;
    Proc6(PtrParIn->EnumComp, &NextRecord.EnumComp);
    NextRecord.PtrComp = PtrGlb->PtrComp;
    /* Stores 6 + 2 + 10 = 18. The input goes by value, so it may also be the output field. */
    Proc7(NextRecord.IntComp, 10, &NextRecord.IntComp);
  } else {
    structassign(*PtrParIn, NextRecord);
  }
#undef NextRecord
}

/* Turns 3 into 7: 3 + 10 - 1 = 12, less the IntGlob of 5. The loop ends only if Char1Glob is 'A'. */
static void Proc2(OneToFifty* IntParIO) {
  OneToFifty IntLoc;
  Enumeration EnumLoc = Ident2; /* always set before the test while Char1Glob is 'A' */

  IntLoc = *IntParIO + 10;
  for (;;) {
    if (Char1Glob == 'A') {
      --IntLoc;
      *IntParIO = IntLoc - IntGlob;
      EnumLoc = Ident1;
    }
    if (EnumLoc == Ident1) break;
  }
}

static void Proc3(RecordPtr* PtrParOut) {
  if (PtrGlb != NULL)
    *PtrParOut = PtrGlb->PtrComp;
  else
    IntGlob = 100;
  /* Stores 10 + 2 + 5 = 17 over the 5 that Proc1 has just put in the first record. */
  Proc7(10, IntGlob, &PtrGlb->IntComp);
}

static void Proc4(void) {
  boolean BoolLoc;

  BoolLoc = Char1Glob == 'A';
  BoolLoc |= BoolGlob;
  (void)BoolLoc;
  Char2Glob = 'B';
}

static void Proc5(void) {
  Char1Glob = 'A';
  BoolGlob = FALSE;
}

/* The value set before the switch survives only for Ident4. Proc1 passes Ident3, which yields
   Ident2. */
static void Proc6(Enumeration EnumParIn, Enumeration* EnumParOut) {
  *EnumParOut = EnumParIn;
  if (!Func3(EnumParIn)) *EnumParOut = Ident4;
  switch (EnumParIn) {
    case Ident1:
      *EnumParOut = Ident1;
      break;
    case Ident2:
      if (IntGlob > 100)
        *EnumParOut = Ident1;
      else
        *EnumParOut = Ident4;
      break;
    case Ident3:
      *EnumParOut = Ident2;
      break;
    case Ident4:
      break;
    case Ident5:
      *EnumParOut = Ident3;
  }
}

static void Proc7(OneToFifty IntParI1, OneToFifty IntParI2, OneToFifty* IntParOut) {
  OneToFifty IntLoc;

  IntLoc = IntParI1 + 2;
  *IntParOut = IntParI2 + IntLoc;
}

/* The first index must stay at 15 or below, since IntParI1 + 35 has to fit in 51 elements. With 3
   and 7, elements 8 and 9 become 7 and element 38 becomes 8. */
static void Proc8(Array1Dim Array1Par, Array2Dim Array2Par, OneToFifty IntParI1,
                  OneToFifty IntParI2) {
  OneToFifty IntLoc;
  OneToFifty IntIndex;

  IntLoc = IntParI1 + 5;
  Array1Par[IntLoc] = IntParI2;
  Array1Par[IntLoc + 1] = Array1Par[IntLoc];
  Array1Par[IntLoc + 30] = IntLoc;
  for (IntIndex = IntLoc; IntIndex <= (IntLoc + 1); ++IntIndex)
    Array2Par[IntLoc][IntIndex] = IntLoc;
  ++Array2Par[IntLoc][IntLoc - 1];
  Array2Par[IntLoc + 20][IntLoc] = Array1Par[IntLoc];
  IntGlob = 5;
}

/* The sense is easy to misread: Ident1 means the characters differ, Ident2 that they match. */
static Enumeration Func1(CapitalLetter CharPar1, CapitalLetter CharPar2) {
  CapitalLetter CharLoc1;
  CapitalLetter CharLoc2;

  CharLoc1 = CharPar1;
  CharLoc2 = CharLoc1;
  if (CharLoc2 != CharPar2)
    return (Ident1);
  else
    return (Ident2);
}

static boolean Func2(String30 StrParI1, String30 StrParI2) {
  OneToThirty IntLoc;
  CapitalLetter CharLoc = 0; /* set by the loop on the benchmark's strings */

  IntLoc = 1;
  /* Advances only when the compared characters differ. Here they are 'H' and 'R', so it runs once
     and CharLoc becomes 'A'. */
  while (IntLoc <= 1)
    if (Func1(StrParI1[IntLoc], StrParI2[IntLoc + 1]) == Ident1) {
      CharLoc = 'A';
      ++IntLoc;
    }
  if (CharLoc >= 'W' && CharLoc <= 'Z') IntLoc = 7;
  if (CharLoc == 'X')
    return (TRUE);
  else {
    if (strcmp(StrParI1, StrParI2) > 0) {
      IntLoc += 7;
      return (TRUE);
    } else
      return (FALSE);
  }
}

static boolean Func3(Enumeration EnumParIn) {
  Enumeration EnumLoc;

  EnumLoc = EnumParIn;
  if (EnumLoc == Ident3) return (TRUE);
  return (FALSE);
}
