// Message output: every message, listing and diagnostic of the resident goes through these.
// On the PC screen through the VDU driver, or in standard I/O mode to DOS standard output and
// standard error with a copy to the spool file. Each message is built in a 512-byte buffer
// and cut to fit it.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace resident {

struct Zembrin;

// The product label that leads every console message ("%s: ...").
inline constexpr const char* kLabel = "Vantrel";
inline constexpr const char* vrsn_id = "Version 0.4k 14th August 1987";
inline constexpr size_t kMessageBuffer = 512;

void output_strings(Zembrin& z, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// A fixed text: any conversion in it prints nothing.
void output_string(Zembrin& z, const char* s);
void output_error_strings(Zembrin& z, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void output_error_string(Zembrin& z, const char* s);

// Decodes `output_stream` into the four stream switches.
void op_change(Zembrin& z);
void version(Zembrin& z);
// The version line on standard output, whatever the mode.
void version_printf(Zembrin& z);

void scr_puts(Zembrin& z, const char* s);
void spool_printf(Zembrin& z, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// The text of `s` with each conversion left empty and "%%" as "%", in a buffer of `size`.
void format_fixed(char* out, size_t size, const char* s);

}  // namespace resident
