// Keeping a drive's \ARM\LIBRARY\ current: what a start does with each kind of file it finds
// under a shipped name, and that nothing the user put or changed there is ever overwritten.
#include "system/library.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::span<const uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

struct LibraryTest : ::testing::Test {
  fs::path root =
      fs::temp_directory_path() / ("vantrel-library-" + std::to_string(getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path dir = root / "C" / "ARM" / "LIBRARY";
  fs::path manifest = library_manifest(root / "C");

  void SetUp() override {
    fs::remove_all(root);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(root); }

  // A start of a build that ships `files` (name, contents).
  LibraryOutcome start(const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<LibraryFile> library;
    for (const auto& [name, text] : files) library.push_back({name, bytes(text)});
    return keep_library(dir, library, manifest);
  }
  std::optional<std::string> read(const std::string& name) {
    if (!fs::is_regular_file(dir / name)) return std::nullopt;
    std::ifstream in(dir / name, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
};

// Each case: what the library holds under the shipped name after a first start that shipped
// "v1", what the next start ships, and what it must leave there and say.
TEST_F(LibraryTest, WhatTheNextStartDoesWithEachKindOfFile) {
  struct Case {
    const char* what;
    std::function<void(LibraryTest&)> between;  // what happens to HELLO.AXE between starts
    std::string next;                           // what the next start ships
    std::optional<std::string> left;            // HELLO.AXE afterwards
    bool told;                                  // reported as kept for the user
  };
  const Case cases[] = {
      {"ours, unchanged: replaced by the new version", [](LibraryTest&) {}, "v2", "v2", false},
      {"ours, the same version: left", [](LibraryTest&) {}, "v1", "v1", false},
      {"changed by the user: kept", [](LibraryTest& t) { t.write("HELLO.AXE", "mine"); }, "v2",
       "mine", true},
      {"changed to the same size: kept", [](LibraryTest& t) { t.write("HELLO.AXE", "vX"); }, "v2",
       "vX", true},
      {"deleted by the user: shipped again",
       [](LibraryTest& t) { fs::remove(t.dir / "HELLO.AXE"); }, "v2", "v2", false},
      {"a folder of the user's under the name: kept",
       [](LibraryTest& t) {
         fs::remove(t.dir / "HELLO.AXE");
         fs::create_directory(t.dir / "HELLO.AXE");
       },
       "v2", std::nullopt, true},
      {"a lower-case file of the user's is the same DOS name: kept",
       [](LibraryTest& t) {
         fs::remove(t.dir / "HELLO.AXE");
         t.write("hello.axe", "mine");
       },
       "v2", std::nullopt, true},
      {"the manifest lost: the old version looks like the user's",
       [](LibraryTest& t) { fs::remove(t.manifest); }, "v2", "v1", true},
      {"the manifest damaged: unread lines are ignored",
       [](LibraryTest& t) { std::ofstream(t.manifest) << "wrote zz 2 HELLO.AXE\ngarbage\n"; }, "v2",
       "v1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    write("MINE.AXE", "the user's own");
    EXPECT_TRUE(start({{"HELLO.AXE", "v1"}}).kept.empty());
    ASSERT_EQ(read("HELLO.AXE"), "v1");
    c.between(*this);
    const LibraryOutcome out = start({{"HELLO.AXE", c.next}});
    EXPECT_EQ(read("HELLO.AXE"), c.left);
    EXPECT_EQ(out.kept,
              c.told ? std::vector<std::string>{"HELLO.AXE"} : std::vector<std::string>{});
    EXPECT_TRUE(out.failed.empty());
    EXPECT_EQ(read("MINE.AXE"), "the user's own");
    // Told once: the same version again says nothing more, and changes nothing.
    EXPECT_TRUE(start({{"HELLO.AXE", c.next}}).kept.empty());
    EXPECT_EQ(read("HELLO.AXE"), c.left);
  }
}

TEST_F(LibraryTest, AUsersFileIsToldOfAgainForEachNewVersion) {
  write("HELLO.AXE", "mine");
  EXPECT_EQ(start({{"HELLO.AXE", "v1"}}).kept, std::vector<std::string>{"HELLO.AXE"});
  EXPECT_TRUE(start({{"HELLO.AXE", "v1"}}).kept.empty());
  EXPECT_EQ(start({{"HELLO.AXE", "v2"}}).kept, std::vector<std::string>{"HELLO.AXE"});
  EXPECT_EQ(read("HELLO.AXE"), "mine");
  // Once the user's file is gone, the shipped one goes in and is ours from then on.
  fs::remove(dir / "HELLO.AXE");
  EXPECT_TRUE(start({{"HELLO.AXE", "v2"}}).kept.empty());
  EXPECT_TRUE(start({{"HELLO.AXE", "v3"}}).kept.empty());
  EXPECT_EQ(read("HELLO.AXE"), "v3");
}

TEST_F(LibraryTest, AFileTheUserPutThereWithTheShippedContentsIsTakenAsOurs) {
  write("HELLO.AXE", "v1");
  EXPECT_TRUE(start({{"HELLO.AXE", "v1"}}).kept.empty());
  start({{"HELLO.AXE", "v2"}});
  EXPECT_EQ(read("HELLO.AXE"), "v2");
}

// A file that cannot be written (here the place of its new copy is taken) is reported and
// the old one stays whole; the next start that can write catches up.
TEST_F(LibraryTest, AFileThatCannotBeWrittenIsReportedAndLosesNothing) {
  start({{"HELLO.AXE", "v1"}, {"DHRY.AXE", "d1"}});
  const fs::path blocked = dir / ("HELLO.AXE.new-" + std::to_string(getpid()));
  fs::create_directory(blocked);
  const LibraryOutcome out = start({{"HELLO.AXE", "v2"}, {"DHRY.AXE", "d2"}});
  EXPECT_EQ(out.failed, std::vector<std::string>{"HELLO.AXE"});
  EXPECT_TRUE(out.kept.empty());
  EXPECT_EQ(read("HELLO.AXE"), "v1");
  EXPECT_EQ(read("DHRY.AXE"), "d2");
  fs::remove(blocked);
  EXPECT_TRUE(start({{"HELLO.AXE", "v2"}, {"DHRY.AXE", "d2"}}).failed.empty());
  EXPECT_EQ(read("HELLO.AXE"), "v2");
}

TEST_F(LibraryTest, TheManifestLivesBesideTheDriveFolder) {
  EXPECT_EQ(library_manifest("/home/u/vantrel/C"), fs::path("/home/u/vantrel/C.shipped"));
  EXPECT_EQ(library_manifest("/home/u/vantrel/C/"), fs::path("/home/u/vantrel/C.shipped"));
  start({{"HELLO.AXE", "v1"}});
  EXPECT_TRUE(fs::exists(manifest));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);  // nothing else in the library
}

}  // namespace
}  // namespace vantrel
