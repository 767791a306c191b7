// Arbitrary PC accesses to the card's ports through the wire trace decoder, at chosen times:
// every stream must come out as whole lines, each with its time and one newline at its end,
// with the text inside printable and its quotes closed, and a flush must leave nothing open.
#include <cstdio>
#include <string>

#include "card/trace/wire_trace.h"
#include "fuzz/targets.h"

namespace fuzz {

namespace {

void check_line(const std::string& line) {
  // What the check finds wrong: the line, then the promise it breaks.
  const auto fail = [&](const char* what) {
    std::fprintf(stderr, "trace line: %s\n", line.c_str());
    broken(what);
  };
  if (line.empty() || line.back() != '\n' || line.find('\n') != line.size() - 1)
    fail("a trace line not ended by exactly one newline");
  size_t quotes = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c >= 0x7F) fail("a trace line with a byte that is not printable");
    quotes += c == '"';
  }
  if (quotes % 2 != 0) fail("a trace line with a quote left open");
}

}  // namespace

void fuzz_wire_trace(const uint8_t* data, size_t size) {
  uint64_t now = 0;
  size_t lines = 0;
  card::trace::WireTrace trace(
      [&](const std::string& line) {
        check_line(line);
        ++lines;
      },
      [&] { return now; });
  // Each access: bits 2-0 the port, bit 3 a write, bits 7-4 the time since the last one;
  // then the byte read or written.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const uint8_t op = data[i];
    now += static_cast<uint64_t>(op >> 4) * 1000;
    if (op & 8)
      trace.pc_out(op & 7, data[i + 1]);
    else
      trace.pc_in(op & 7, data[i + 1]);
  }
  trace.flush();
  const size_t flushed = lines;
  trace.flush();
  if (lines != flushed) broken("a second flush found something still open");
}

}  // namespace fuzz
