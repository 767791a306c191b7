// The wire: packets split and checked from any cut of the byte stream, escapes, the
// interrupt byte, and replies framed with run-length encoding that gdb's rules decode back.
#include "card/gdb/packet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace card::gdb {
namespace {

using Kind = PacketReader::Kind;
using Events = std::vector<PacketReader::Event>;

}  // namespace

// Declared in card::gdb, outside the unnamed namespace, because gtest finds it by
// argument-dependent lookup, which does not see into an unnamed namespace.
void PrintTo(const PacketReader::Event& e, std::ostream* os) {
  *os << "{kind " << int(e.kind) << ", \"" << e.payload.substr(0, 40) << "\"}";
}

namespace {

std::string big(size_t n) {
  return std::string(n, 'a');
}

struct ReadCase {
  // Becomes the end of the gtest name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string bytes;
  // What the reader must give once all the bytes are in, in order; empty if no packet was
  // finished.
  Events events;
};

class Reading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(Reading, GivesTheEventsWhateverTheCutsOfTheStream) {
  const ReadCase& c = GetParam();
  // Piece sizes go 1, 2, ... 8, then 16, 32 and so on: small ones split the short streams at every
  // place, and doubling keeps the long case to a few passes.
  for (size_t cut = 1; cut <= c.bytes.size(); cut = cut < 8 ? cut + 1 : cut * 2) {
    PacketReader reader;
    Events got;
    // substr clamps the last piece to what is left.
    for (size_t i = 0; i < c.bytes.size(); i += cut) reader.feed(c.bytes.substr(i, cut), got);
    EXPECT_EQ(got, c.events) << "in pieces of " << cut;
  }
}

// One byte over the limit but with a correct checksum, so that length is its only fault. The loop
// runs to kMaxPayload inclusive, to sum that extra byte too.
const std::string kLong = "$" + big(PacketReader::kMaxPayload + 1) + "#" + [] {
  unsigned sum = 0;
  for (size_t i = 0; i <= PacketReader::kMaxPayload; ++i) sum += 'a';
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", sum & 0xFF);
  return std::string(hex);
}();

// Checksums are the low byte of the sum of the bytes between '$' and '#': "qC" is 71h + 43h = B4h,
// and "}\x03}\x04" is 101h, sent as 01. After a restart only the bytes behind the second '$'
// count, so "$gar$g" ends in 67 as "$g" does.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reading,
    ::testing::Values(
        ReadCase{"Plain", "$g#67", {{Kind::Packet, "g"}}},
        ReadCase{"UpperCaseChecksum", "$qC#B4", {{Kind::Packet, "qC"}}},
        ReadCase{"Empty", "$#00", {{Kind::Packet, ""}}},
        ReadCase{"WrongChecksum", "$g#68", {{Kind::BadChecksum, ""}}},
        ReadCase{"ChecksumNotHex", "$g#6z", {{Kind::BadChecksum, ""}}},
        // }] is ']' ^ 20h = '}', summed as sent
        ReadCase{"Escapes", "$X0,1:}]#f9", {{Kind::Packet, "X0,1:}"}}},
        ReadCase{"EscapedHashAndDollar", "$}\x03}\x04#01", {{Kind::Packet, "#$"}}},
        ReadCase{"AcksInterruptAndNoise",
                 "+-\x03xyz$?#3f",
                 {{Kind::Ack, ""}, {Kind::Nak, ""}, {Kind::Interrupt, ""}, {Kind::Packet, "?"}}},
        ReadCase{"InterruptInsideAPacketIsData", "$\x03#03", {{Kind::Packet, "\x03"}}},
        ReadCase{"RestartOnDollar", "$gar$g#67", {{Kind::Packet, "g"}}},
        ReadCase{"TwoInARow", "$g#67$?#3f", {{Kind::Packet, "g"}, {Kind::Packet, "?"}}},
        ReadCase{
            "TooLongIsReadToItsEnd", kLong + "$g#67", {{Kind::TooLong, ""}, {Kind::Packet, "g"}}},
        ReadCase{"Unfinished", "$g#6", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// gdb's reading of a reply: checksum over what was sent, then "c*n" repeats c n - 29 times.
std::string gdb_decodes(const std::string& wire) {
  EXPECT_EQ(wire.front(), '$');
  // The checksum's two digits cannot be '#', so the last '#' is the one that ends the body.
  const size_t hash = wire.rfind('#');
  const std::string body = wire.substr(1, hash - 1);
  unsigned sum = 0;
  for (char c : body) sum += uint8_t(c);
  EXPECT_EQ(std::stoul(wire.substr(hash + 1), nullptr, 16), sum & 0xFF) << wire;
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '*' && !out.empty()) {
      // A space (32) stands for 3 repeats, the fewest allowed here, and '~' (126) for 97.
      const int n = uint8_t(body[++i]) - 29;
      EXPECT_TRUE(n >= 3 && body[i] != '#' && body[i] != '$') << wire;
      // The byte itself is already in the output, so "0* " comes to four zeros: one sent and three
      // repeated.
      out.append(size_t(n), out.back());
    } else {
      EXPECT_TRUE(body[i] != '#' && body[i] != '$') << wire;
      out += body[i];
    }
  }
  return out;
}

// A count byte is the repeats plus 29: six repeats give 35, '#', and seven give 36, '$', so both
// fall back to five, 34, and send the rest plainly. 300 zeros are three encodings of 98, then one
// zero with five repeats.
TEST(Framing, RunsAreEncodedWhereTheyPayAndNeverAsHashOrDollar) {
  struct Case {
    std::string payload, wire;
  } cases[] = {
      {"OK", "$OK#"},
      {"", "$#"},
      {"000", "$000#"},
      {"0000", "$0* #"},                  // three repeats: ' '
      {std::string(7, '0'), "$0*\"0#"},   // six repeats would be '#': five, then one more
      {std::string(8, '0'), "$0*\"00#"},  // seven would be '$'
      {std::string(9, '0'), "$0*%#"},
      {std::string(100, 'f'), "$f*~ff#"},          // 97 repeats at most
      {std::string(300, '0'), "$0*~0*~0*~0*\"#"},  // a long run in encodings of 98
      {"}]]]]", "$}]]]]#"},                        // an escaped pair is not the start of a run
  };
  for (const Case& c : cases) {
    const std::string wire = frame(c.payload);
    EXPECT_EQ(gdb_decodes(wire), c.payload);
    // The table leaves out the two checksum digits, which gdb_decodes has already checked.
    EXPECT_EQ(wire.substr(0, wire.size() - 2), c.wire) << c.payload;
  }
}

TEST(Framing, AnyPayloadComesBackAsItWent) {
  // The fixed seed gives the same payloads on each run, so a failure can be repeated.
  std::mt19937 random(23);
  for (int round = 0; round < 500; ++round) {
    std::string payload;
    // A least length, not an exact one: runs of 1 to 40 equal bytes are added until it is reached,
    // and 0 tests the empty payload.
    const size_t n = random() % 300;
    while (payload.size() < n) payload.append(random() % 40 + 1, "0f}a"[random() % 3]);
    // Escaped binary: every '}' escapes the byte after it.
    const std::string binary = escape_binary(payload);
    std::string unescaped;
    for (size_t i = 0; i < binary.size(); ++i)
      unescaped += binary[i] == '}' ? char(binary[++i] ^ 0x20) : binary[i];
    EXPECT_EQ(unescaped, payload);
    // Only the run lengths are undone here, so the result is compared with the escaped text, not
    // with the payload.
    EXPECT_EQ(gdb_decodes(frame(binary)), binary);
  }
}

TEST(Hex, ParsesOnlyWhatIsWellFormed) {
  EXPECT_EQ(parse_hex32("8000"), 0x8000u);
  EXPECT_EQ(parse_hex32("FFFFffff"), 0xFFFFFFFFu);
  // Nine digits need 33 bits: the value is refused, not cut down to 0.
  EXPECT_EQ(parse_hex32("100000000"), std::nullopt);
  EXPECT_EQ(parse_hex32(""), std::nullopt);
  EXPECT_EQ(parse_hex32("12g"), std::nullopt);
  EXPECT_EQ(parse_hex32("-1"), std::nullopt);
  // The length is given because the string starts with a zero byte, which would otherwise end it.
  EXPECT_EQ(from_hex("00ff7A"), std::string("\x00\xff\x7a", 3));
  EXPECT_EQ(from_hex("abc"), std::nullopt);
  EXPECT_EQ(from_hex("zz"), std::nullopt);
  EXPECT_EQ(to_hex(std::string("\x00\xff\x10", 3)), "00ff10");
}

}  // namespace
}  // namespace card::gdb
