// Raising errors on the coprocessor: every failure inside the resident is a negative internal
// code; when it ends a request it reaches the coprocessor as a BBC error, a number and a text.
#pragma once

#include <cstddef>
#include <cstdint>

namespace resident {

struct Zembrin;

// The internal codes that the link and the OS call service raise themselves.
constexpr int kErrUnknownR2 = -476;      // "Unknown tube reg 2 request"
constexpr int kErrPending = -477;        // a character read left outstanding, not an error
constexpr int kErrVersion = -478;        // OSBYTE 0 with X = 0: the version text as the error
constexpr int kErrUnknownOsbyte = -479;  // "Unknown OSBYTE"
constexpr int kErrProtocol = -530;       // "Tube protocol"

// The composed error text: the longest is well below this.
constexpr size_t kErrorTextSize = 60;

// The BBC error number (0 for the fatal and coding errors) and the text for an internal code.
void find_error(Zembrin& z, int code, int* number, char* text);
// Raises the error for an internal code on the coprocessor: 0 sent, -1 the report timed out.
int report_error(Zembrin& z, int code);
// The error sequence itself; code (or 0) is only shown on the PC should the sequence fail.
int send_error(Zembrin& z, int code, int number, const char* text);

}  // namespace resident
