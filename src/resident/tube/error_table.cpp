// The error table: which BBC error each internal code becomes, and how its text is composed.

#include <array>
#include <cstdio>
#include <iterator>

#include "resident/display/messages.h"
#include "resident/tube/errors.h"

namespace resident {

namespace {

// Numbers -1 to -5 select a composition of their own instead of being sent.
constexpr int kFatal = -1;
constexpr int kCoding = -2;
constexpr int kNumberless = -3;
constexpr int kVersion = -4;
constexpr int kUnrecognised = -5;

// One row of the table: the codes that share a BBC error. Several rows may carry the same number
// with different texts, as 254 does, because the lookup goes by code and not by number.
struct ErrorGroup {
  int16_t number;
  const char* message;
  // The 0 is not written out: a shorter list leaves the remaining elements zero, so a row holds at
  // most 19 codes.
  int16_t codes[20];  // ended by 0
};

// The last row must stay last, since it catches each code that no row lists.
constexpr ErrorGroup kErrors[] = {
    {150, "Can't delete CSD", {-375}},
    {176, "Bad rename", {-231, -382}},
    {176, "Bad rename device", {-381}},
    {183, "Outside file", {-153}},
    {189, "Access violation", {-374, -380, -371}},
    {192, "Too many open files", {-102, -112}},
    {194, "Can't - file open", {-106, -111}},
    {198, "Disc full", {-166}},
    {204, "Bad name", {-402, -101, -135, -113, -110, -136, -295, -296, -289, -290, -359, -456}},
    {204, "Bad dir name", {-186, -185, -180}},
    {205, "Bad drive", {-297, -377, -366, -137}},
    {206, "Dir not found", {-368, -348, -353, -373, -379, -370, -357, -181}},
    {214, "Not found", {-352, -378, -347, -358}},
    {220, "Syntax", {-401}},
    {222,
     "Illegal file handle",
     {-344, -341, -131, -151, -203, -170, -123, -121, -126, -172, -141}},
    {223, "EOF", {-132, -335}},
    {223, "BGET from EOF", {-156}},
    {254, "Bad command", {-406, -400}},
    {254, "Can't execute", {-409, -412}},
    {254, "Can't EXEC", {-410}},
    {154, "DOS file list failure", {-403, -363, -360, -213, -214, -210, -212, -362}},
    {155, "Illegal library list", {-223, -251, -252}},
    {156, "Can't get file time", {-171, -342}},
    {157, "Can't get file length", {-452, -254, -334, -332, -125, -415}},
    {158, "Cannot seek", {-261, -256, -271, -339, -333, -119, -152, -124}},
    {159, "Illegal open mode", {-260, -117, -107}},
    {160, "Can't close file", {-327, -331, -122}},
    {161, "Cannot create file", {-104, -326, -328}},
    {162, "Can't open", {-413, -330, -116}},
    {163, "Bad ARTHUR format", {-411, -174}},
    {164, "Can't set file time", {-345, -173}},
    {165, "Can't read", {-133, -262, -272, -336, -155}},
    {166, "Can't write", {-264, -257, -338, -165}},
    {167, "Can't create header", {-255, -253}},
    {171, "Bad header format", {-273, -263}},
    {172, "Library list corrupt", {-211}},
    {173, "Can't init file header", {-105}},
    {174, "Already open for writing", {-118}},
    {175, "Lib name too long", {-222}},
    {224, "Can't read file across tube", {-416}},
    {240, "Does not fit in coprocessor memory", {-417}},
    {225, "Can't change attributes", {-349}},
    {226, "Can't get attributes", {-350}},
    {227, "Can't get current dir", {-367}},
    {228, "Can't make dir", {-372}},
    {229, "Can't delete", {-329}},
    {230, "Can't delete this dir", {-376}},
    {231, "Can't set attributes", {-355, -354}},
    {232, "Can't change dir", {-369}},
    {233, "Bad open mode", {-270}},
    {234, "Unknown OSBYTE", {-479}},
    {235, "Unknown OSFILE", {-453}},
    {236, "Unknown ARG", {-451}},
    {237, "Unknown OSFIND", {-454}},
    {238, "Unknown OSGBPB", {-455}},
    {239, "Unknown tube reg 2 request", {-476}},
    {kVersion, "", {-478}},
    {kCoding,
     "",
     {-404, -301, -346, -365, -356, -209, -217, -364, -361, -340, -351, -343, -337, -216, -218,
      -325}},
    {292, "Unrecognised error", {-1}},
    {293, "Tube protocol", {-530}},
    {294, "Timeout on a tube register", {-526, -414}},
    {kFatal, "Insufficient memory", {-528, -219, -114, -103, -529}},
    {kUnrecognised, "Unknown system error", {}},
};

// Every internal code lies between -1 and this.
constexpr int kLowestCode = -530;

// The group of each code, worked out once: the first group that lists it, else the last.
constexpr auto kGroupOfCode = [] {
  // The index is the negated code, so -1 to -530 use elements 1 to 530. A listed code below
  // kLowestCode would index past the array and stop the build, because this runs as a constant
  // expression.
  std::array<uint8_t, 1 - kLowestCode> group{};
  // Row indexes are stored in one byte, hence at most 256 rows.
  static_assert(std::size(kErrors) <= 256);
  group.fill(static_cast<uint8_t>(std::size(kErrors) - 1));
  // Runs from the last row to the first, so that an earlier row overwrites a later one listing the
  // same code.
  for (size_t g = std::size(kErrors); g-- > 0;)
    for (const int16_t* c = kErrors[g].codes; *c != 0; ++c)
      group[static_cast<size_t>(-*c)] = static_cast<uint8_t>(g);
  return group;
}();

const ErrorGroup& group_of(int code) {
  // Zero, positive codes and those below -530, such as -533, have no element in the array, so they
  // must be turned away before the index is formed.
  if (code > -1 || code < kLowestCode) return kErrors[std::size(kErrors) - 1];
  return kErrors[kGroupOfCode[static_cast<size_t>(-code)]];
}

}  // namespace

// Looks up the row, then lets its number choose the wording. For example -410 gives 254 and "Can't
// EXEC" after the label, while -477, in range but in no row, gives number 0 and a text ending
// "CODING ERROR - -477 unrecognised". The caller's buffer must hold kErrorTextSize bytes; a longer
// text is cut to fit, with its NUL.
void find_error(Zembrin&, int code, int* number, char* text) {
  const ErrorGroup& g = group_of(code);
  *number = 0;
  switch (g.number) {
    // The row's own message is not used here, so -528 and -103 yield the same text.
    case kFatal:
      snprintf(text, kErrorTextSize, "%s: FATAL ERROR - use 'ARM -i' to re-initialise", kLabel);
      break;
    case kCoding:
      snprintf(text, kErrorTextSize, "%s: CODING ERROR - %d", kLabel, code);
      break;
    case kNumberless:
      snprintf(text, kErrorTextSize, "%s: ERROR - %s", kLabel, g.message);
      break;
    case kVersion:
      snprintf(text, kErrorTextSize, "%s", vrsn_id);
      break;
    case kUnrecognised:
      snprintf(text, kErrorTextSize, "%s: CODING ERROR - %d unrecognised", kLabel, code);
      break;
    // The full number is returned, but send_error passes on only its low byte: 292 reaches the
    // coprocessor as 36.
    default:
      *number = g.number;
      snprintf(text, kErrorTextSize, "%s: ERROR - %s", kLabel, g.message);
  }
}

}  // namespace resident
