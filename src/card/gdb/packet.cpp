/*
 * Turns a byte stream into protocol events one byte at a time, and builds the replies that go
 * back. The reader keeps its state, partial payload and running sum between calls, so a packet may
 * arrive in any number of pieces. In the other direction, binary data must be escaped before it is
 * framed, because framing copies escaped pairs untouched and adds only run lengths and the
 * checksum.
 */
#include "card/gdb/packet.h"

namespace card::gdb {
namespace {

constexpr char kDigits[] = "0123456789abcdef";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_hex(std::string& out, uint8_t v) {
  out += kDigits[v >> 4];
  out += kDigits[v & 15];
}

// Repeat counts travel as count + 29; those that would give '#' or '$' are not used.
constexpr size_t kMinRepeat = 3, kMaxRepeat = 126 - 29;
// The count character runs from a space (3 + 29 = 32) to '~' (97 + 29 = 126). Repeats of 6 and 7
// are excluded because they would give '#' and '$'.
bool usable_repeat(size_t n) {
  return n >= kMinRepeat && n <= kMaxRepeat && n + 29 != '#' && n + 29 != '$';
}

}  // namespace

void PacketReader::feed(std::string_view bytes, std::vector<Event>& out) {
  for (const char ch : bytes) {
    const auto b = static_cast<uint8_t>(ch);
    switch (state_) {
      case State::Idle:
        if (ch == '$') {
          state_ = State::Data;
          payload_.clear();
          too_long_ = false;
          sum_ = 0;
        } else if (ch == '+') {
          out.push_back({Kind::Ack, {}});
        } else if (ch == '-') {
          out.push_back({Kind::Nak, {}});
        } else if (b == 0x03) {
          out.push_back({Kind::Interrupt, {}});
        }
        break;  // anything else between packets is line noise
      case State::Data:
      case State::Escape:
        if (ch == '$') {  // a packet cut short: start again
          payload_.clear();
          too_long_ = false;
          sum_ = 0;
          state_ = State::Data;
          break;
        }
        // Right after '}' a '#' is payload, so it ends the packet only in the Data state.
        if (ch == '#' && state_ == State::Data) {
          state_ = State::Check1;
          break;
        }
        // The sum covers the bytes as sent, so '}' and the still escaped byte are added before any
        // decoding.
        sum_ = static_cast<uint8_t>(sum_ + b);
        if (state_ == State::Data && ch == '}') {
          state_ = State::Escape;
          break;
        }
        // An overlong packet is still parsed to its checksum, which keeps the reader in step with
        // the stream.
        if (payload_.size() < kMaxPayload) {
          payload_ += state_ == State::Escape ? static_cast<char>(b ^ 0x20) : ch;
        } else {
          too_long_ = true;
        }
        state_ = State::Data;
        break;
      case State::Check1:
        // A bad first digit is kept as -1 and reported only once the second character has been
        // consumed, so that one is not taken for a new event.
        check_ = hex_digit(ch);
        state_ = State::Check2;
        break;
      case State::Check2: {
        const int low = hex_digit(ch);
        state_ = State::Idle;
        // The negative tests come first so that -1 is never shifted. A wrong checksum takes
        // precedence over an overlong payload.
        if (check_ < 0 || low < 0 || ((check_ << 4) | low) != sum_) {
          out.push_back({Kind::BadChecksum, {}});
        } else if (too_long_) {
          out.push_back({Kind::TooLong, {}});
        } else {
          out.push_back({Kind::Packet, std::move(payload_)});
        }
        // A moved-from string has an unspecified value, so it is emptied explicitly.
        payload_.clear();
        break;
      }
    }
  }
}

std::string frame(std::string_view payload) {
  std::string body;
  body.reserve(payload.size());
  for (size_t i = 0; i < payload.size();) {
    const char c = payload[i];
    if (c == '}' && i + 1 < payload.size()) {  // an escaped pair goes as it is
      body.append(payload.substr(i, 2));
      i += 2;
      continue;
    }
    // One encoding carries at most kMaxRepeat repeats, so the run is counted no further:
    // the rest of a long run is counted again from where this encoding ends.
    size_t run = 1;
    while (run <= kMaxRepeat && c != '*' && c != '#' && c != '$' && i + run < payload.size() &&
           payload[i + run] == c)
      ++run;
    body += c;
    // The first character stands for itself and only the rest are repeats. Eight 'a' give 7
    // repeats, lowered to 5 and sent as a*" (5 + 29 = 34); the last two are then sent plainly on
    // the next pass.
    size_t repeats = run - 1;
    while (repeats >= kMinRepeat && !usable_repeat(repeats)) --repeats;
    if (usable_repeat(repeats)) {
      body += '*';
      body += static_cast<char>(repeats + 29);
    } else {
      body.append(repeats, c);
    }
    i += 1 + repeats;
  }
  // Summed after encoding, modulo 256, since the receiver checks the bytes it sees on the wire.
  uint8_t sum = 0;
  for (const char c : body) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
  std::string out = "$" + body + "#";
  append_hex(out, sum);
  return out;
}

std::string escape_binary(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    if (c == '#' || c == '$' || c == '}' || c == '*') {
      out += '}';
      out += static_cast<char>(c ^ 0x20);
    } else {
      out += c;
    }
  }
  return out;
}

std::string to_hex(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) append_hex(out, static_cast<uint8_t>(c));
  return out;
}

// Any bad digit discards the whole result; empty text is valid and gives an empty string.
std::optional<std::string> from_hex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(text.size() / 2);
  for (size_t i = 0; i < text.size(); i += 2) {
    const int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi << 4 | lo);
  }
  return out;
}

// Sixteen digits of 4 bits fill the value exactly, so the shift never loses a digit. Leading zeros
// count towards the limit.
std::optional<uint64_t> parse_hex64(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t v = 0;
  for (const char c : text) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<uint64_t>(d);
  }
  return v;
}

// The length limit makes the narrowing lossless; empty text is refused by parse_hex64.
std::optional<uint32_t> parse_hex32(std::string_view text) {
  if (text.size() > 8) return std::nullopt;
  const auto v = parse_hex64(text);
  if (!v) return std::nullopt;
  return static_cast<uint32_t>(*v);
}

}  // namespace card::gdb
