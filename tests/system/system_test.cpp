#include "system/system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace vantrel {
namespace {

constexpr uint16_t kBase = 0x3A0;

Config with_card(std::string* trace = nullptr) {
  Config config;
  config.card = CardConfig{kBase, size_t{1} << 20};
  if (trace) config.trace = [trace](const std::string& line) { *trace += line; };
  return config;
}

TEST(System, TheCardAnswersAtItsBaseAndNowhereElse) {
  System system(with_card());
  ASSERT_EQ(system.error(), "");
  ASSERT_NE(system.card(), nullptr);
  pc::Machine& m = system.machine();
  EXPECT_EQ(m.in(0x300), 0xFF);  // the default base is left free
  // Held in reset, the card's control register reads back the flags it was given.
  m.out(kBase, 0x7F);
  m.out(kBase, 0x86);
  EXPECT_EQ(m.in(kBase)&0x1F, 0x06);
}

TEST(System, WithoutACardThePortsAreOpenBus) {
  System system{Config{}};
  EXPECT_EQ(system.card(), nullptr);
  EXPECT_EQ(system.machine().in(0x300), 0xFF);
  system.flush_trace();  // nothing to flush, and no harm
}

TEST(System, TheTraceSeesWhatCrossesTheWire) {
  std::string trace;
  System system(with_card(&trace));
  system.machine().out(kBase, 0x86);
  system.flush_trace();
  EXPECT_NE(trace, "");
}

TEST(System, WhatCannotBeSetUpIsReportedByName) {
  const std::string missing =
      (std::filesystem::temp_directory_path() / "vantrel-no-such-folder").string();
  struct Case {
    Config config;
    std::string error;
  };
  Case cases[3];
  cases[0].config.drives.push_back({2, missing, {}});
  cases[0].error = "cannot open the folder " + missing;
  const std::string folder = std::filesystem::temp_directory_path().string();
  cases[1].config.prn = folder;  // a folder is no printer
  cases[1].error = "cannot bind PRN to " + folder;
  cases[2].config.card = CardConfig{0x304};
  cases[2].error = "the card's base is 300 to 3C0 (hexadecimal) in steps of 8";
  for (Case& c : cases) {
    System system(std::move(c.config));
    EXPECT_EQ(system.error(), c.error);
  }
}

// A drive given a library is made on first use and has the library installed at every start;
// a file the user changed is kept and the user told once, on the console at start.
TEST(System, ADriveWithALibraryIsKeptCurrentAtEveryStart) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("vantrel-system-" + std::to_string(getpid()));
  fs::remove_all(root);
  static constexpr uint8_t kHello[] = {'A', 'R', 'M'};
  const auto start = [&root] {
    Config config;
    config.drives.push_back({2, (root / "C").string(), {{"HELLO.AXE", kHello}}});
    return std::make_unique<System>(std::move(config));
  };
  EXPECT_EQ(start()->notes(), "");
  const fs::path hello = root / "C" / "ARM" / "LIBRARY" / "HELLO.AXE";
  EXPECT_EQ(fs::file_size(hello), 3u);
  { std::ofstream(hello) << "mine"; }
  EXPECT_EQ(start()->notes(),
            "vantrel: C:\\ARM\\LIBRARY\\HELLO.AXE is yours; vantrel's own was not installed\n");
  EXPECT_EQ(start()->notes(), "");
  EXPECT_EQ(fs::file_size(hello), 4u);
  fs::remove_all(root);
  fs::remove(root.string() + ".shipped");
}

}  // namespace
}  // namespace vantrel
