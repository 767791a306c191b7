/* Dhrystone 1.1 (R. P. Weicker's synthetic benchmark, in its C form of 1985), as portable C
 * that builds for the card's ARM and for the host alike. The time source and the output are
 * the caller's, so the same core serves the ARM program and the PC one.
 *
 * The two halves of the benchmark stay in two files (dhry_1.c, dhry_2.c) so that the
 * compiler cannot inline across them, as the benchmark's rules ask. */
#ifndef DHRY_H
#define DHRY_H

typedef enum { Ident_1, Ident_2, Ident_3, Ident_4, Ident_5 } Enumeration;

typedef int One_Thirty;
typedef int One_Fifty;
typedef char Capital_Letter;
typedef int Boolean;
typedef char Str_30[31];
typedef int Arr_1_Dim[50];
typedef int Arr_2_Dim[50][50];

typedef struct record {
  struct record* Ptr_Comp;
  Enumeration Discr;
  Enumeration Enum_Comp;
  One_Fifty Int_Comp;
  Str_30 Str_Comp;
} Rec_Type, *Rec_Pointer;

#define TRUE 1
#define FALSE 0

extern Rec_Pointer Ptr_Glob, Next_Ptr_Glob;
extern One_Fifty Int_Glob;
extern Boolean Bool_Glob;
extern char Ch_1_Glob, Ch_2_Glob;
extern Arr_1_Dim Arr_1_Glob;
extern Arr_2_Dim Arr_2_Glob;

void Proc_6(Enumeration Enum_Par_In, Enumeration* Enum_Par_Out);
void Proc_7(One_Fifty Int_Par_I1, One_Fifty Int_Par_I2, One_Fifty* Int_Par_Out);
void Proc_8(Arr_1_Dim Arr_1_Par, Arr_2_Dim Arr_2_Par, One_Fifty Int_Par_I1, One_Fifty Int_Par_I2);
Enumeration Func_1(Capital_Letter Ch_Par_1, Capital_Letter Ch_Par_2);
Boolean Func_2(Str_30 Str_Par_I1, Str_30 Str_Par_I2);
Boolean Func_3(Enumeration Enum_Par_In);

/* Runs the benchmark's main loop (Proc_0) runs times, from a fresh start. */
void dhry_loop(long runs);

/* Times dhry_loop(runs) with the caller's clock; returns the ticks it took. */
long dhry_timed(long (*clock)(void), long runs);

/* The final values of the globals, one line each (without newline), through print. */
void dhry_report(void (*print)(const char* line));

#endif
