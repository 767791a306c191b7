/* Dhrystone 1.1, second half: Proc_6 to Proc_8 and Func_1 to Func_3. */
#include <string.h>

#include "dhry.h"

/* The switch has the last word except for Ident_4, which keeps the value stored before it. Ident_3
   passes Func_3 and is stored unchanged, then becomes Ident_2. */
void Proc_6(Enumeration Enum_Par_In, Enumeration* Enum_Par_Out) {
  *Enum_Par_Out = Enum_Par_In;
  if (!Func_3(Enum_Par_In)) *Enum_Par_Out = Ident_4;
  switch (Enum_Par_In) {
    case Ident_1:
      *Enum_Par_Out = Ident_1;
      break;
    case Ident_2:
      if (Int_Glob > 100) {
        *Enum_Par_Out = Ident_1;
      } else {
        *Enum_Par_Out = Ident_4;
      }
      break;
    case Ident_3:
      *Enum_Par_Out = Ident_2;
      break;
    case Ident_4:
      break;
    case Ident_5:
      *Enum_Par_Out = Ident_3;
      break;
  }
}

/* Inputs come by value, so Proc_1 can pass a field as input and its address as output. */
void Proc_7(One_Fifty Int_Par_I1, One_Fifty Int_Par_I2, One_Fifty* Int_Par_Out) {
  One_Fifty Int_Loc;

  Int_Loc = Int_Par_I1 + 2;
  *Int_Par_Out = Int_Par_I2 + Int_Loc;
}

/* Int_Par_I1 must lie between -4 and 14 to keep the indexes inside the arrays' 50 elements: 3
   gives Int_Loc 8, touching elements 8, 9 and 38 of the first array and rows 8 and 28 of the
   second. */
void Proc_8(Arr_1_Dim Arr_1_Par, Arr_2_Dim Arr_2_Par, One_Fifty Int_Par_I1, One_Fifty Int_Par_I2) {
  One_Fifty Int_Loc;
  One_Fifty Int_Index;

  Int_Loc = Int_Par_I1 + 5;
  Arr_1_Par[Int_Loc] = Int_Par_I2;
  Arr_1_Par[Int_Loc + 1] = Arr_1_Par[Int_Loc];
  Arr_1_Par[Int_Loc + 30] = Int_Loc;
  for (Int_Index = Int_Loc; Int_Index <= Int_Loc + 1; ++Int_Index) {
    Arr_2_Par[Int_Loc][Int_Index] = Int_Loc;
  }
  ++Arr_2_Par[Int_Loc][Int_Loc - 1];
  Arr_2_Par[Int_Loc + 20][Int_Loc] = Arr_1_Par[Int_Loc];
  Int_Glob = 5;
}

Enumeration Func_1(Capital_Letter Ch_Par_1, Capital_Letter Ch_Par_2) {
  Capital_Letter Ch_Loc_1;
  Capital_Letter Ch_Loc_2;

  Ch_Loc_1 = Ch_Par_1;
  Ch_Loc_2 = Ch_Loc_1;
  if (Ch_Loc_2 != Ch_Par_2) return Ident_1;
  return Ident_2;
}

/* The loop ends only if the second character of one string differs from the third of the other,
   here 'H' against 'R'. Ch_Loc is then 'A', so both letter tests fail and strcmp decides. */
Boolean Func_2(Str_30 Str_Par_I1, Str_30 Str_Par_I2) {
  One_Thirty Int_Loc;
  Capital_Letter Ch_Loc = 0;

  Int_Loc = 1;
  while (Int_Loc <= 1) {
    if (Func_1(Str_Par_I1[Int_Loc], Str_Par_I2[Int_Loc + 1]) == Ident_1) {
      Ch_Loc = 'A';
      ++Int_Loc;
    }
  }
  if (Ch_Loc >= 'W' && Ch_Loc <= 'Z') Int_Loc = 7;
  if (Ch_Loc == 'X') return TRUE;
  if (strcmp(Str_Par_I1, Str_Par_I2) > 0) {
    Int_Loc += 7;
    return TRUE;
  }
  return FALSE;
}

Boolean Func_3(Enumeration Enum_Par_In) {
  Enumeration Enum_Loc;

  Enum_Loc = Enum_Par_In;
  if (Enum_Loc == Ident_3) return TRUE;
  return FALSE;
}
