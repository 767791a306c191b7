// Finding a line's command in the table, with abbreviation by a full stop and the check that
// only one entry answers, then the argument count that the entry allows.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "resident/cli/cli.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/zembrin.h"

namespace resident {

namespace {

// The cast matters here and in the two helpers below: the ctype functions accept only unsigned
// char values and EOF, and a top-bit character may be negative as a plain char.
bool word_char(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool blank(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

char upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The message for an argument count the entry does not allow, or nullptr when it is allowed.
const char* count_complaint(uint16_t args, bool have_first, bool rest_left, bool& known) {
  // A nullptr result means either an allowed count or an unknown indicator, so the caller has to
  // look at known as well.
  known = true;
  switch (args) {
    case kArgsNone:
      return have_first ? "%s: Too many arguments.\n" : nullptr;
    case kArgsAny:
      return nullptr;
    case kArgsAtMostOne:
      return have_first && rest_left ? "%s: Too many arguments.\n" : nullptr;
    case kArgsSome:
      return have_first ? nullptr : "%s: Expected some arguments.\n";
    case kArgsOne:
      return have_first && !rest_left ? nullptr : "%s: One argument needed.\n";
  }
  known = false;
  return nullptr;
}

}  // namespace

// Only the typed line is raised to upper case, so table names must be stored that way. "mon."
// against "MONITOR" stops at the full stop and matches as an abbreviation; "mon" without it does
// not match.
int cmd_match(const char* line, const char* syntax, int& abbreviated) {
  abbreviated = 0;
  while (*syntax != '\0' && !blank(*syntax) && upper(*line) == *syntax) {
    ++line;
    ++syntax;
  }
  // A full name must end the word: "CLS." is no command of the table.
  if (*syntax == '\0' || *syntax == ' ') return *line == '\0' || *line == ' ' || *line == '\r';
  if (*line != '.') return 0;
  abbreviated = 1;
  return 1;
}

bool rest_empty(const char* rest) {
  return *rest == '\0' || *rest == '\r';
}

// Takes the next word and moves position past the spaces after it. dest needs max + 1 bytes, and
// position must already be past leading spaces, or the word comes back empty. A word longer than
// max is cut, and its remainder is returned as the next one. At the end of the line dest is empty
// and position stays put.
int arg_extract(char* dest, size_t max, char*& position) {
  char* p = position;
  if (rest_empty(p)) {
    *dest = '\0';
    return 0;
  }
  size_t n = 0;
  while (*p != '\0' && *p != '\r' && *p != ' ' && n < max) dest[n++] = *p++;
  dest[n] = '\0';
  while (*p == ' ') ++p;
  position = p;
  return 1;
}

// Each character is read before its place is written, so source and destination may be the same
// buffer, as in do_monitor.
void string_to_upper(const char* source, char* destination) {
  while (*source != '\0') *destination++ = upper(*source++);
  *destination = '\0';
}

// The return value says whether the line was dealt with here, and result carries the outcome.
// After kNotBuiltin result is untouched and r2_cli goes on to look for a file.
int cli_builtin(Zembrin& z, const char* line, int& result) {
  // Handlers get pointers into this copy and may change it, as do_monitor does, while the caller's
  // line stays intact for messages.
  std::string copy(line);
  char* args = copy.data();
  while (word_char(*args)) ++args;
  while (blank(*args)) ++args;
  if (copy[0] == '.') return kNotBuiltin;

  int found = -1, found_abbreviated = 0;
  for (size_t i = 0; i < cmd_count; ++i) {
    int abbreviated = 0;
    if (!cmd_match(line, cmd_tab[i].syntax, abbreviated)) continue;
    // The search runs on after a match, so an abbreviation that fits two entries is refused
    // instead of going to whichever comes first in the table.
    if (found >= 0) {
      output_error_strings(z, "OSCLI: command '%s' is not UNIQUE.\n", line);
      result = kErrBadCommand;
      return 0;
    }
    found = static_cast<int>(i);
    found_abbreviated = abbreviated;
  }
  if (found < 0) return kNotBuiltin;
  const CmdEntry& entry = cmd_tab[found];

  // The scan for the arguments stopped at the full stop, which is no word character. Skipping it
  // makes "MON.R2 ON" and "MON. R2 ON" both start their arguments at R2.
  if (found_abbreviated && *args == '.') {
    ++args;
    while (blank(*args)) ++args;
  }
  char name[kArgSize + 1];
  const size_t name_len = std::min(std::strcspn(entry.syntax, " "), kArgSize);
  std::memcpy(name, entry.syntax, name_len);
  name[name_len] = '\0';

  char first[kArgSize + 1];
  const bool have_first = arg_extract(first, kArgSize, args) != 0;
  bool known = true;
  if (const char* complaint = count_complaint(entry.args, have_first, !rest_empty(args), known)) {
    output_error_strings(z, complaint, name);
    disp_help(z, found, 1);
    result = kErrSyntax;
    return 0;
  }
  if (!known) {
    output_error_string(z, "CODING: Illegal command argument reqd indicator.\n");
    result = kErrBadCommand;
    return 0;
  }
  result = entry.fn(z, first, args, found);
  return 0;
}

}  // namespace resident
