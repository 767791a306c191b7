/*
 * Feeds byte strings such as terminals send into a KeyDecoder and compares the keys that come out,
 * rendered as text, with the expected codes and modifiers. One table drives two tests, which feed
 * each string whole and then byte by byte and expect the same keys. The other tests pick the times
 * handed to feed and settle to reach the wait after an Escape, or leave input cut or garbled and
 * then check that a plain letter still decodes as itself. No clock runs: time is only the number
 * passed in.
 */
#include "pc/console/key_decoder.h"

#include <gtest/gtest.h>

#include <random>

namespace pc {
namespace {

constexpr uint8_t S = kModShift;
constexpr uint8_t C = kModCtrl;
constexpr uint8_t A = kModAlt;

// The word has the layout that INT 16h returns in AX, scan code high and character low: k(0x1E61)
// is scan code 1E with 'a'. A low byte of 00 is a key without a character, such as 0x3B00 for F1.
Key k(uint16_t word, uint8_t mods = 0) {
  return Key{static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word), mods};
}

// Comparing text makes a failure readable and also catches a missing or extra key. With S,
// k(0x1E41, S) gives "1E41/", the modifier bits in hex and a blank, nine bytes at most with the
// terminator.
std::string show(const std::vector<Key>& keys) {
  std::string s;
  char buf[32];
  for (const Key& key : keys) {
    std::snprintf(buf, sizeof buf, "%02X%02X/%X ", key.scan, key.ch, key.mods);
    s += buf;
  }
  return s;
}

// A fresh decoder for each call keeps cases apart. Settle is never called, so a sequence has to be
// complete from its bytes alone; a lone Escape would give nothing here.
std::vector<Key> decode(std::string_view bytes) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed(bytes, 0, out);
  return out;
}

// The bytes are a std::string because the Ctrl+@ case holds a NUL. In the table, literals such as
// "\x80" "a" are split because a hex escape takes in every hex digit that follows it.
struct Case {
  const char* what;
  std::string bytes;
  std::vector<Key> keys;
};

// Byte strings as xterm, tmux and the Linux console send them.
const Case kCases[] = {
    {"letter", "a", {k(0x1E61)}},
    {"capital has Shift", "A", {k(0x1E41, S)}},
    {"shifted punctuation", "?", {k(0x353F, S)}},
    {"digit", "7", {k(0x0837)}},
    {"space", " ", {k(0x3920)}},
    {"Return", "\r", {k(0x1C0D)}},
    {"Ctrl+J is Ctrl+Return", "\n", {k(0x1C0A, C)}},
    {"Tab", "\t", {k(0x0F09)}},
    {"Backspace (DEL)", "\x7f", {k(0x0E08)}},
    {"Backspace (BS)", "\b", {k(0x0E08)}},
    {"Ctrl+C", "\x03", {k(0x2E03, C)}},
    {"Ctrl+Z", "\x1a", {k(0x2C1A, C)}},
    {"Ctrl+@", std::string(1, '\0'), {k(0x0300, C)}},
    {"Ctrl+backslash", "\x1c", {k(0x2B1C, C)}},
    {"F1 SS3", "\x1bOP", {k(0x3B00)}},
    {"F4 SS3", "\x1bOS", {k(0x3E00)}},
    {"Shift+F1", "\x1b[1;2P", {k(0x5400, S)}},
    {"Ctrl+F1", "\x1b[1;5P", {k(0x5E00, C)}},
    {"Alt+F1", "\x1b[1;3P", {k(0x6800, A)}},
    {"Shift+Ctrl+F1", "\x1b[1;6P", {k(0x5E00, S | C)}},
    {"Shift+F2 old xterm SS3", "\x1bO2Q", {k(0x5500, S)}},
    {"F1 rxvt", "\x1b[11~", {k(0x3B00)}},
    {"F1 Linux console", "\x1b[[A", {k(0x3B00)}},
    {"F5 Linux console", "\x1b[[E", {k(0x3F00)}},
    {"F5", "\x1b[15~", {k(0x3F00)}},
    {"F6", "\x1b[17~", {k(0x4000)}},
    {"F10", "\x1b[21~", {k(0x4400)}},
    {"Shift+F10", "\x1b[21;2~", {k(0x5D00, S)}},
    {"Ctrl+F6", "\x1b[17;5~", {k(0x6300, C)}},
    {"Alt+F9", "\x1b[20;3~", {k(0x7000, A)}},
    {"Up", "\x1b[A", {k(0x4800)}},
    {"Down application mode", "\x1bOB", {k(0x5000)}},
    {"Right", "\x1b[C", {k(0x4D00)}},
    {"Ctrl+Left", "\x1b[1;5D", {k(0x7300, C)}},
    {"Ctrl+Right", "\x1b[1;5C", {k(0x7400, C)}},
    {"Shift+Up keeps the plain code", "\x1b[1;2A", {k(0x4800, S)}},
    {"Home", "\x1b[H", {k(0x4700)}},
    {"Home tmux", "\x1b[1~", {k(0x4700)}},
    {"Home rxvt", "\x1b[7~", {k(0x4700)}},
    {"Home SS3", "\x1bOH", {k(0x4700)}},
    {"End", "\x1b[F", {k(0x4F00)}},
    {"End tmux", "\x1b[4~", {k(0x4F00)}},
    {"Ctrl+Home", "\x1b[1;5H", {k(0x7700, C)}},
    {"Ctrl+End", "\x1b[1;5F", {k(0x7500, C)}},
    {"Ins", "\x1b[2~", {k(0x5200)}},
    {"Del", "\x1b[3~", {k(0x5300)}},
    {"PgUp", "\x1b[5~", {k(0x4900)}},
    {"PgDn", "\x1b[6~", {k(0x5100)}},
    {"Ctrl+PgUp", "\x1b[5;5~", {k(0x8400, C)}},
    {"Ctrl+PgDn", "\x1b[6;5~", {k(0x7600, C)}},
    {"Shift+Tab", "\x1b[Z", {k(0x0F00, S)}},
    {"Ctrl+Esc CSI u", "\x1b[27;5u", {k(0x011B, C)}},
    {"Ctrl+Esc modifyOtherKeys", "\x1b[27;5;27~", {k(0x011B, C)}},
    {"Ctrl+A CSI u", "\x1b[97;5u", {k(0x1E01, C)}},
    {"Ctrl+Shift+A CSI u", "\x1b[97;6u", {k(0x1E01, S | C)}},
    {"Shift+a CSI u is A", "\x1b[97;2u", {k(0x1E41, S)}},
    {"Ctrl+Return CSI u", "\x1b[13;5u", {k(0x1C0A, C)}},
    {"Ctrl+Backspace CSI u", "\x1b[127;5u", {k(0x0E7F, C)}},
    {"Shift+Tab CSI u", "\x1b[9;2u", {k(0x0F00, S)}},
    {"Ctrl+Tab modifyOtherKeys", "\x1b[27;5;9~", {k(0x0F09, C)}},
    {"CSI u with kitty sub-fields", "\x1b[97:65;5u", {k(0x1E01, C)}},
    {"keypad 7", "\x1bOw", {k(0x4737)}},
    {"keypad 0", "\x1bOp", {k(0x5230)}},
    {"keypad .", "\x1bOn", {k(0x532E)}},
    {"keypad +", "\x1bOk", {k(0x4E2B)}},
    {"keypad Enter", "\x1bOM", {k(0x1C0D)}},
    {"Alt+x", "\x1bx", {k(0x2D00, A)}},
    {"Alt+1",
     "\x1b"
     "1",
     {k(0x7800, A)}},
    {"Alt+0",
     "\x1b"
     "0",
     {k(0x8100, A)}},
    {"Alt+=", "\x1b=", {k(0x8300, A)}},
    {"Esc Esc", "\x1b\x1b[A", {k(0x011B), k(0x4800)}},
    {"Esc then the prefix key", "\x1b\x1dq", {k(0x011B), k(0x1B1D, C), k(0x1071)}},
    {"Alt+Ctrl+A stays one key", "\x1b\x01", {k(0x1E01, A | C)}},
    {"pound sign", "\xc2\xa3", {k(0x009C)}},
    {"e acute", "\xc3\xa9", {k(0x0082)}},
    {"box drawing", "\xe2\x94\x80", {k(0x00C4)}},
    {"euro has no PC glyph",
     "\xe2\x82\xac"
     "a",
     {k(0x1E61)}},
    {"stray continuation byte",
     "\x80"
     "a",
     {k(0x1E61)}},
    {"cut UTF-8",
     "\xc3"
     "a",
     {k(0x1E61)}},
    {"mouse report",
     "\x1b[<0;10;5M"
     "a",
     {k(0x1E61)}},
    {"device attributes answer",
     "\x1b[?1;2c"
     "a",
     {k(0x1E61)}},
    {"unknown tilde key",
     "\x1b[99~"
     "a",
     {k(0x1E61)}},
    {"unknown final",
     "\x1b[1;5X"
     "a",
     {k(0x1E61)}},
    {"focus report",
     "\x1b[I"
     "a",
     {k(0x1E61)}},
    {"broken by a control code", "\x1b[1;\x03", {k(0x2E03, C)}},
    {"overlong parameters", "\x1b[" + std::string(200, '1') + "~a", {k(0x1E61)}},
    {"huge number",
     "\x1b[99999999999999999999;5u"
     "a",
     {k(0x1E61)}},
};

// Cases whose bytes make no key end in a plain 'a'. Getting 1E61 and nothing else shows that the
// sequence was swallowed whole and that the decoder was ready for the next key.
TEST(KeyDecoderTest, CapturedSequences) {
  for (const Case& c : kCases) EXPECT_EQ(show(decode(c.bytes)), show(c.keys)) << c.what;
}

// Bytes come 1000 ns apart, so the longest case, 204 bytes, ends 203 microseconds after its start.
// The Escape wait must not run out within that time, or a sequence would be settled halfway.
TEST(KeyDecoderTest, SequencesSplitAcrossReadsStillDecode) {
  for (const Case& c : kCases) {
    KeyDecoder d;
    std::vector<Key> out;
    for (size_t i = 0; i < c.bytes.size(); ++i) d.feed(c.bytes.substr(i, 1), i * 1000, out);
    EXPECT_EQ(show(out), show(c.keys)) << c.what;
  }
}

// An Escape byte may be the Esc key or the start of a sequence, so feed holds it back and sets a
// deadline. The limit is inclusive: settling 1 ns early gives nothing, settling at the deadline
// gives Esc and clears it. Whoever drives the decoder has to call settle even when no more bytes
// come.
TEST(KeyDecoderTest, LoneEscIsEscAfterTheWait) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed("\x1b", 1000, out);
  EXPECT_TRUE(out.empty());
  ASSERT_TRUE(d.deadline().has_value());
  EXPECT_EQ(*d.deadline(), 1000 + KeyDecoder::kEscWaitNs);
  d.settle(1000 + KeyDecoder::kEscWaitNs - 1, out);
  EXPECT_TRUE(out.empty());
  d.settle(1000 + KeyDecoder::kEscWaitNs, out);
  EXPECT_EQ(show(out), show({k(0x011B)}));
  EXPECT_FALSE(d.deadline().has_value());
}

// There is no settle between the two feeds, so feed itself has to notice that the Escape has
// expired before it looks at the new bytes. In time, the same three bytes would have been Up.
TEST(KeyDecoderTest, LateBytesAfterEscAreTypedAfresh) {
  KeyDecoder d;
  std::vector<Key> out;
  d.feed("\x1b", 0, out);
  d.feed("[A", KeyDecoder::kEscWaitNs + 1, out);
  // The wait ran out: an Esc, then '[' and 'A' as typed.
  EXPECT_EQ(show(out), show({k(0x011B), k(0x1A5B), k(0x1E41, S)}));
}

TEST(KeyDecoderTest, CutSequencesSettleWithoutHanging) {
  struct Cut {
    std::string bytes;
    std::vector<Key> keys;
  };
  // Escape with just '[' or 'O' settles as Alt with that character, the capital O adding Shift.
  // Once parameters have begun, or when a UTF-8 character is cut, no key fits and the bytes are
  // dropped.
  for (const Cut& c : {Cut{"\x1b[", {k(0x1A00, A)}}, Cut{"\x1bO", {k(0x1800, S | A)}},
                       Cut{"\x1b[1;5", {}}, Cut{"\xe2\x94", {}}}) {
    KeyDecoder d;
    std::vector<Key> out;
    d.feed(c.bytes, 0, out);
    d.settle(KeyDecoder::kEscWaitNs, out);
    // The letter comes at the very time of the settle. Anything still pending would take it in,
    // and the last key would be missing or changed.
    d.feed("a", KeyDecoder::kEscWaitNs, out);
    std::vector<Key> want = c.keys;
    want.push_back(k(0x1E61));
    EXPECT_EQ(show(out), show(want));
  }
}

TEST(KeyDecoderTest, RandomBytesNeverStickTheDecoder) {
  // A fixed seed gives the same noise on each run, so a failing round can be repeated.
  std::mt19937 rng(4);
  for (int round = 0; round < 200; ++round) {
    KeyDecoder d;
    std::vector<Key> out;
    std::string noise(rng() % 64, '\0');
    // About three bytes in four are below 0x80, where Escape and the characters of its sequences
    // lie. The rest come from the whole range, which brings in broken UTF-8.
    for (char& c : noise) c = static_cast<char>(rng() % 4 ? rng() % 0x80 : rng() % 0x100);
    d.feed(noise, 0, out);
    d.settle(KeyDecoder::kEscWaitNs, out);
    // What the noise decodes to does not matter and is thrown away. The rule under test is that
    // one settle after the wait brings the decoder back to its starting state.
    out.clear();
    d.feed("a", KeyDecoder::kEscWaitNs, out);
    EXPECT_EQ(show(out), show({k(0x1E61)})) << round;
  }
}

}  // namespace
}  // namespace pc
