// gdb's remote serial protocol on the wire: "$payload#cs" packets with a two-digit checksum,
// '+' and '-' acknowledgements, the 0x03 interrupt byte between packets, "}" escapes (the
// byte after '}' is XORed with 20h) and the run-length encoding "c*n" of replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace card::gdb {

// Splits the bytes gdb sends into what they mean, across any split of the stream.
class PacketReader {
 public:
  // The longest payload taken, once unescaped; a longer one is read to its end and dropped.
  static constexpr size_t kMaxPayload = 16384;

  enum class Kind {
    Packet,       // a whole packet with a good checksum: payload, unescaped
    Interrupt,    // 0x03 outside a packet
    Ack,          // '+'
    Nak,          // '-': send the last packet again
    BadChecksum,  // a packet whose checksum is wrong or not hexadecimal: answer '-'
    TooLong,      // a packet longer than kMaxPayload: answer with an error
  };
  struct Event {
    Kind kind;
    std::string payload;
    bool operator==(const Event&) const = default;
  };

  void feed(std::string_view bytes, std::vector<Event>& out);

 private:
  enum class State { Idle, Data, Escape, Check1, Check2 };
  State state_ = State::Idle;
  std::string payload_;
  bool too_long_ = false;
  uint8_t sum_ = 0;  // of the bytes between '$' and '#', as sent
  int check_ = 0;    // the checksum's first digit, or -1 when it was not one
};

// A reply as it goes on the wire: payload (already escaped where it carries binary data)
// run-length encoded, framed and checksummed.
std::string frame(std::string_view payload);

// Binary data with '#', '$', '}' and '*' escaped, as qXfer replies carry it.
std::string escape_binary(std::string_view bytes);

// Hexadecimal, two digits a byte.
std::string to_hex(std::string_view bytes);
// Hexadecimal text to bytes; nullopt for an odd length or a character that is not a digit.
std::optional<std::string> from_hex(std::string_view text);
// A hexadecimal number of at most 8 digits (16 for the 64-bit form), nothing else.
std::optional<uint32_t> parse_hex32(std::string_view text);
std::optional<uint64_t> parse_hex64(std::string_view text);

}  // namespace card::gdb
