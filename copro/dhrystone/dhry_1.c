/* Dhrystone 1.1, first half: the globals, the main loop and Proc_1 to Proc_5. */
#include <stdio.h>
#include <string.h>

#include "dhry.h"

Rec_Pointer Ptr_Glob, Next_Ptr_Glob;
One_Fifty Int_Glob;
Boolean Bool_Glob;
char Ch_1_Glob, Ch_2_Glob;
Arr_1_Dim Arr_1_Glob;
Arr_2_Dim Arr_2_Glob;

/* The two records the original allocates with malloc. */
static Rec_Type Glob_Record, Next_Glob_Record;

static void Proc_1(Rec_Pointer Ptr_Par_In);
static void Proc_2(One_Fifty* Int_Par_IO);
static void Proc_3(Rec_Pointer* Ptr_Par_Out);
static void Proc_4(void);
static void Proc_5(void);

static void Proc_0(long runs) {
  One_Fifty Int_Loc_1;
  One_Fifty Int_Loc_2;
  One_Fifty Int_Loc_3;
  char Ch_Index;
  Enumeration Enum_Loc;
  Str_30 Str_1_Loc;
  Str_30 Str_2_Loc;
  long Run_Index;

  Next_Ptr_Glob = &Next_Glob_Record;
  Ptr_Glob = &Glob_Record;
  Ptr_Glob->Ptr_Comp = Next_Ptr_Glob;
  Ptr_Glob->Discr = Ident_1;
  Ptr_Glob->Enum_Comp = Ident_3;
  Ptr_Glob->Int_Comp = 40;
  /* The text is 30 characters, which with its zero exactly fills Str_30's 31 bytes. */
  strcpy(Ptr_Glob->Str_Comp, "DHRYSTONE PROGRAM, SOME STRING");
  strcpy(Str_1_Loc, "DHRYSTONE PROGRAM, 1'ST STRING");
  Arr_2_Glob[8][7] = 10; /* missing from the first published program */

  for (Run_Index = 0; Run_Index < runs; ++Run_Index) {
    Proc_5();
    Proc_4();
    Int_Loc_1 = 2;
    Int_Loc_2 = 3;
    strcpy(Str_2_Loc, "DHRYSTONE PROGRAM, 2'ND STRING");
    Enum_Loc = Ident_2;
    /* The strings first differ at '1' against '2', so Func_2 returns FALSE and Bool_Glob becomes
       1. */
    Bool_Glob = !Func_2(Str_1_Loc, Str_2_Loc);
    /* Runs once: 2 and 3 give 5 * 2 - 3 = 7, Proc_7 stores 3 + 4 = 7 again, and Int_Loc_1 becomes
       3. */
    while (Int_Loc_1 < Int_Loc_2) {
      Int_Loc_3 = 5 * Int_Loc_1 - Int_Loc_2;
      Proc_7(Int_Loc_1, Int_Loc_2, &Int_Loc_3);
      ++Int_Loc_1;
    }
    /* Called with 3 and 7, this adds 1 to Arr_2_Glob[8][7] each pass, so that element ends at 10 +
       runs. */
    Proc_8(Arr_1_Glob, Arr_2_Glob, Int_Loc_1, Int_Loc_3);
    Proc_1(Ptr_Glob);
    /* Proc_4 left 'B' in Ch_2_Glob, so 'A' and 'B' are tried; neither equals 'C', and Enum_Loc
       stays Ident_2 without a call to Proc_6. */
    for (Ch_Index = 'A'; Ch_Index <= Ch_2_Glob; ++Ch_Index) {
      if (Enum_Loc == Func_1(Ch_Index, 'C')) Proc_6(Ident_1, &Enum_Loc);
    }
    Int_Loc_3 = Int_Loc_2 * Int_Loc_1;
    Int_Loc_2 = Int_Loc_3 / Int_Loc_1;
    Int_Loc_2 = 7 * (Int_Loc_3 - Int_Loc_2) - Int_Loc_1;
    Proc_2(&Int_Loc_1);
  }
}

/* Copies the first record over the second, then gives each its own Int_Comp: Proc_3 sets the first
   to 17, Proc_7 the second to 10 + 6 + 2 = 18. The copied Discr is Ident_1, so the else branch is
   not taken. */
static void Proc_1(Rec_Pointer Ptr_Par_In) {
  Rec_Pointer Next_Record = Ptr_Par_In->Ptr_Comp;

  *Next_Record = *Ptr_Glob;
  Ptr_Par_In->Int_Comp = 5;
  Next_Record->Int_Comp = Ptr_Par_In->Int_Comp;
  Next_Record->Ptr_Comp = Ptr_Par_In->Ptr_Comp;
  Proc_3(&Next_Record->Ptr_Comp);
  if (Next_Record->Discr == Ident_1) {
    Next_Record->Int_Comp = 6;
    Proc_6(Ptr_Par_In->Enum_Comp, &Next_Record->Enum_Comp);
    Next_Record->Ptr_Comp = Ptr_Glob->Ptr_Comp;
    Proc_7(Next_Record->Int_Comp, 10, &Next_Record->Int_Comp);
  } else {
    *Ptr_Par_In = *Next_Record;
  }
}

/* Needs 'A' in Ch_1_Glob, which Proc_5 sets each pass; with another value the loop would never
   end. An input of 3 becomes 13, then 12, and 12 - 5 = 7 is stored. */
static void Proc_2(One_Fifty* Int_Par_IO) {
  One_Fifty Int_Loc;
  Enumeration Enum_Loc = Ident_2;

  Int_Loc = *Int_Par_IO + 10;
  for (;;) {
    if (Ch_1_Glob == 'A') {
      --Int_Loc;
      *Int_Par_IO = Int_Loc - Int_Glob;
      Enum_Loc = Ident_1;
    }
    if (Enum_Loc == Ident_1) break;
  }
}

static void Proc_3(Rec_Pointer* Ptr_Par_Out) {
  if (Ptr_Glob != 0) {
    *Ptr_Par_Out = Ptr_Glob->Ptr_Comp;
  } else {
    Int_Glob = 100;
  }
  /* Int_Glob is 5 after Proc_8, so this stores 5 + 12 = 17. */
  Proc_7(10, Int_Glob, &Ptr_Glob->Int_Comp);
}

static void Proc_4(void) {
  Boolean Bool_Loc;

  Bool_Loc = Ch_1_Glob == 'A';
  Bool_Loc |= Bool_Glob;
  (void)Bool_Loc; /* computed and dropped, as in 1.1 */
  Ch_2_Glob = 'B';
}

static void Proc_5(void) {
  Ch_1_Glob = 'A';
  Bool_Glob = FALSE;
}

/* Clears the arrays and scalars, while Proc_0 refills the first record, so a repeated run does not
   build on the last. */
void dhry_loop(long runs) {
  memset(Arr_1_Glob, 0, sizeof Arr_1_Glob);
  memset(Arr_2_Glob, 0, sizeof Arr_2_Glob);
  Int_Glob = 0;
  Bool_Glob = FALSE;
  Ch_1_Glob = Ch_2_Glob = 0;
  Proc_0(runs);
}

/* The result is in the caller's clock unit and includes the clearing of the arrays. */
long dhry_timed(long (*clock)(void), long runs) {
  const long start = clock();
  dhry_loop(runs);
  return clock() - start;
}

/* Reads through both record pointers, which are null until dhry_loop has run. */
void dhry_report(void (*print)(const char* line)) {
  char line[80];
  snprintf(line, sizeof line, "Int_Glob: %d", Int_Glob);
  print(line);
  snprintf(line, sizeof line, "Bool_Glob: %d", Bool_Glob);
  print(line);
  snprintf(line, sizeof line, "Ch_1_Glob: %c Ch_2_Glob: %c", Ch_1_Glob, Ch_2_Glob);
  print(line);
  snprintf(line, sizeof line, "Arr_1_Glob[8]: %d Arr_2_Glob[8][7]: %d", Arr_1_Glob[8],
           Arr_2_Glob[8][7]);
  print(line);
  snprintf(line, sizeof line, "Ptr_Glob: %d %d %d %s", Ptr_Glob->Discr, Ptr_Glob->Enum_Comp,
           Ptr_Glob->Int_Comp, Ptr_Glob->Str_Comp);
  print(line);
  snprintf(line, sizeof line, "Next_Ptr_Glob: %d %d %d %s", Next_Ptr_Glob->Discr,
           Next_Ptr_Glob->Enum_Comp, Next_Ptr_Glob->Int_Comp, Next_Ptr_Glob->Str_Comp);
  print(line);
}
