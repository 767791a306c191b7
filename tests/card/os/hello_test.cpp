// HELLO.AXE, built for the ARM, run end to end: reset, the supervisor's command, the PC
// loading and starting the file, its output, its exit. And the same run twice gives the same
// bytes.
#include <fstream>
#include <iterator>

#include "card/os/os_fixture.h"

namespace card::test {
namespace {

std::vector<uint8_t> hello_image() {
  std::ifstream f(COPRO_HELLO_BINARY, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A whole session on a fresh card: everything the card sent on registers 1 and 2.
std::string session() {
  Card card;
  Host host(card);
  std::string seen;
  if (!host.reset(&seen)) return "no banner";
  auto request = [&] {
    const int code = host.next_request();
    seen += "[" + std::to_string(code) + "]";
    return code;
  };
  auto skip = [&](size_t n) {
    for (int b : host.read(2, n)) seen += char(b);
  };
  request();  // OSBYTE 253
  skip(3);
  host.write(2, {0x00, 0xFF, 0x01});
  request();  // the top of memory
  skip(4);
  for (char c : std::string("HELLO world\r")) {
    request();
    host.write(2, {0x00, uint8_t(c)});
  }
  request();  // OSBYTE
  skip(3);
  host.write(2, {0x00, 0x00, 0x00});
  request();  // OSCLI
  skip(12);
  host.load(kLoad, hello_image());
  host.start(kLoad);
  host.write(2, 0x80);
  request();  // OSWORD 1
  skip(3);
  host.write(2, {0x00, 0x00, 0x00, 0x00, 0x10});
  request();  // OS_Exit, once HELLO has printed
  return seen + host.output;
}

TEST(Hello, PrintsItsGreetingAndCommandLineThenExits) {
  ASSERT_FALSE(hello_image().empty());
  const std::string s = session();
  EXPECT_NE(s.find("Vantrel ARM Coprocessor 4096K"), std::string::npos) << s;
  EXPECT_NE(s.find("Hello from the ARM coprocessor.\n\r"), std::string::npos) << s;
  EXPECT_NE(s.find("Command line: HELLO world\n\r"), std::string::npos) << s;
  EXPECT_NE(s.find("[24]"), std::string::npos) << s;  // the exit request, 18h
}

TEST(Hello, TwoRunsGiveTheSameBytes) {
  EXPECT_EQ(session(), session());
}

}  // namespace
}  // namespace card::test
