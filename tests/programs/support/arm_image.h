// Small coprocessor programs written word by word, for the tests that need to know exactly how
// many instructions a program runs before it prints, exits or faults. A .AXE file loads and
// starts at 8000h; every address here is relative to the program counter, so it runs anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace programs::testing {

struct ArmImage {
  std::vector<uint32_t> words;

  static constexpr uint32_t kSwiWriteS = 0xEF000001;
  static constexpr uint32_t kSwiExit = 0xEF000011;

  // Runs about 2 * count instructions (a SUBS and a BNE each time round).
  ArmImage& burn(uint32_t count) {
    words.push_back(0xE59F1000);  // LDR R1, [PC, #...]: patched to the count word
    const size_t load = words.size() - 1;
    words.push_back(0xE2511001);  // loop: SUBS R1, R1, #1
    words.push_back(0x1AFFFFFD);  //       BNE loop
    words.push_back(0xEA000000);  // B over the count word
    words.push_back(count == 0 ? 1 : count);
    words[load] |= uint32_t((words.size() - 1 - load) * 4 - 8);
    return *this;
  }
  // OS_WriteS with the text after it.
  ArmImage& print(const std::string& text) {
    words.push_back(kSwiWriteS);
    std::string t = text;
    t.append(4 - t.size() % 4, '\0');
    for (size_t i = 0; i < t.size(); i += 4) {
      uint32_t w = 0;
      for (size_t k = 0; k < 4; ++k) w |= uint32_t(uint8_t(t[i + k])) << (8 * k);
      words.push_back(w);
    }
    return *this;
  }
  // OS_Exit with the return code (0 to 255), given with "ABEX" as a C program's start-up does.
  ArmImage& exit(uint8_t code = 0) {
    words.push_back(0xE3A00000);         // MOV R0, #0
    words.push_back(0xE59F1000);         // LDR R1, [PC, #0]: the word after the branch
    words.push_back(0xEA000000);         // B over it
    words.push_back(0x58454241);         // "ABEX"
    words.push_back(0xE3A02000 | code);  // MOV R2, #code
    words.push_back(kSwiExit);
    return *this;
  }
  ArmImage& word(uint32_t w) {
    words.push_back(w);
    return *this;
  }

  std::vector<uint8_t> bytes() const {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
      for (int i = 0; i < 4; ++i) out.push_back(uint8_t(w >> (8 * i)));
    return out;
  }
};

}  // namespace programs::testing
