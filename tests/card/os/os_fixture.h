// A card after its reset, with the tests playing the PC's serve loop on its ports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/card.h"
#include "card/os/arm_code.h"
#include "card/os/host.h"

namespace card::test {

constexpr uint32_t kLoad = 0x8000;

class CardOs : public ::testing::Test {
 protected:
  void SetUp() override { boot(); }

  void boot() {
    banner.clear();
    ASSERT_TRUE(host.reset(&banner));
    expect_request({0x06, 0x00, 0xFF, 0xFD});  // the reset type, read with OSBYTE 253
    reply({0x00, 0xFF, 0x01});
    expect_request({0x1C, 0x00, 0x40, 0x00, 0x00});  // the top of its 4 MiB of memory
  }

  // Reads the next request: its code, then as many bytes as `bytes` has after the code.
  void expect_request(const std::vector<int>& bytes) {
    ASSERT_EQ(host.next_request(), bytes[0]);
    std::vector<int> got{bytes[0]};
    for (int b : host.read(2, bytes.size() - 1)) got.push_back(b);
    EXPECT_EQ(got, bytes);
  }
  void reply(const std::vector<uint8_t>& bytes) { host.write(2, bytes); }
  // The word to the PC that a line or a program has ended: EXITNO when it succeeded, else
  // EXITRCNO with the status.
  void expect_exit(uint8_t status = 0) {
    if (status == 0)
      expect_request({0x18});
    else
      expect_request({0x1A, status});
  }

  // Keys typed at an OSRDCH prompt.
  void type(const std::string& keys) {
    for (char c : keys) {
      ASSERT_EQ(host.next_request(), 0x00);
      reply({0x00, uint8_t(c)});
    }
  }

  static std::vector<int> cli_bytes(const std::string& line) {
    std::vector<int> b{0x02};
    for (char c : line) b.push_back(uint8_t(c));
    b.push_back(0x0D);
    return b;
  }

  // The supervisor's command: OSBYTE, the OSCLI line, OSWORD 1; `serve` answers the OSCLI.
  template <typename Serve>
  void command(const std::string& line, Serve serve) {
    type(line + "\r");
    expect_request({0x06, 0x00, 0x00, 0xDA});
    reply({0x00, 0x00, 0x00});
    expect_request(cli_bytes(line));
    serve();
    expect_request({0x08, 0x01, 0x00, 0x05});
    reply({0x00, 0x00, 0x00, 0x12, 0x34});
  }

  // Runs a program from the supervisor as the PC runs a file: its data, the start, then 80h.
  void run(const std::vector<uint32_t>& code, const std::string& line = "PROG") {
    command(line, [&] {
      host.load(kLoad, bytes(code));
      host.start(kLoad);
      reply({0x80});
    });
  }

  // Text in ARM memory, NUL-terminated.
  void poke(uint32_t address, const std::string& text) {
    card.cpu().write_block(address, text.c_str(), text.size() + 1);
  }
  void poke(uint32_t address, const std::vector<uint8_t>& data) {
    card.cpu().write_block(address, data.data(), data.size());
  }
  std::vector<uint8_t> peek(uint32_t address, size_t n) {
    std::vector<uint8_t> out(n);
    card.cpu().read_block(address, out.data(), n);
    return out;
  }
  bool carry() { return card.cpu().cpsr() & 0x20000000u; }

  Card card;
  Host host{card};
  std::string banner;
};

}  // namespace card::test
