// No DOS name and no sequence of DOS calls reaches outside a drive's root, whether the
// kernel resolves beneath the root (openat2) or the drive walks the path itself.
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <utility>

#include "pc/dos/dos_fixture.h"

namespace pc {

static const char* resolve_name(HostTree::Resolve how) {
  return how == HostTree::Resolve::Auto ? "Beneath" : "Walk";
}
// The way of resolving by its name in test listings and failures.
static void PrintTo(HostTree::Resolve how, std::ostream* os) {
  *os << resolve_name(how);
}

namespace testing {
namespace {

struct SandboxTest : DosTest, ::testing::WithParamInterface<HostTree::Resolve> {
  fs::path outside = dir.path / "outside";
  SandboxTest() {
    pc.dos().drives().mount(2, std::make_unique<HostDrive>(root.string(), GetParam()));
    write_file(outside / "SECRET.TXT", "secret");
    fs::create_directories(root / "SUB");
    fs::create_symlink(outside / "SECRET.TXT", root / "LINK.TXT");
    fs::create_symlink(outside, root / "LINKDIR");
    fs::create_symlink("../../outside", root / "SUB" / "UP");
  }
  // What a name gives to open, delete, attributes, find and chdir: none may succeed.
  void expect_unreachable(const std::string& name) {
    EXPECT_TRUE(call_name(0x3D00, name).cf()) << name;
    EXPECT_TRUE(call_name(0x4300, name).cf()) << name;
    EXPECT_TRUE(call_name(0x4100, name).cf()) << name;
    EXPECT_TRUE(call_name(0x4E00, name, 0x37).cf()) << name;
    EXPECT_NE(pc.dos().files().change_dir(name), 0) << name;
  }
};

TEST_P(SandboxTest, DotDotStopsAtTheRoot) {
  for (const char* n :
       {"..\\outside\\SECRET.TXT", "\\..\\outside\\SECRET.TXT", "SUB\\..\\..\\outside\\SECRET.TXT",
        "C:..\\outside\\SECRET.TXT", "...\\outside\\SECRET.TXT", "../outside/SECRET.TXT"})
    expect_unreachable(n);
  EXPECT_EQ(error(call_name(0x3D00, "..\\outside\\SECRET.TXT")), 3);
  EXPECT_EQ(pc.dos().files().change_dir("SUB"), 0);
  EXPECT_EQ(pc.dos().files().change_dir(".."), 0);
  EXPECT_EQ(pc.dos().files().change_dir(".."), 3);
}

TEST_P(SandboxTest, HostPathsAreDosPathsOnTheDrive) {
  const std::string host = (outside / "SECRET.TXT").string();
  expect_unreachable(host);
  expect_unreachable("C:" + host);
  expect_unreachable("/proc/self/root" + host);
}

TEST_P(SandboxTest, SymlinksOutAreInvisibleAndUnusable) {
  for (const char* n : {"LINK.TXT", "LINKDIR\\SECRET.TXT", "SUB\\UP\\SECRET.TXT", "LINKDIR"})
    expect_unreachable(n);
  // Creating over an escaping link never writes through it.
  EXPECT_TRUE(call_name(0x3C00, "LINK.TXT").cf());
  EXPECT_TRUE(call_name(0x3900, "LINKDIR").cf());
  EXPECT_TRUE(call_name(0x3C00, "LINKDIR\\NEW.TXT").cf());
  EXPECT_EQ(read_file(outside / "SECRET.TXT"), "secret");
  EXPECT_FALSE(fs::exists(outside / "NEW.TXT"));
  // Renaming onto the link's name is refused too: the name is taken on the host.
  write_file(root / "MINE.TXT", "mine");
  mem().write_string(kSeg, kName2, "LINK.TXT");
  Regs r;
  r.ax = 0x5600;
  r.ds = r.es = kSeg;
  r.dx = kName;
  r.di = kName2;
  mem().write_string(kSeg, kName, "MINE.TXT");
  EXPECT_TRUE(call(r).cf());
  EXPECT_EQ(read_file(outside / "SECRET.TXT"), "secret");
}

// An upper-case name that is invisible (a link out, a pipe) gives way to another spelling that
// is a plain file, as if it were not there.
TEST_P(SandboxTest, AnInvisibleUpperCaseNameGivesWayToItsOtherSpellings) {
  fs::create_symlink(outside / "SECRET.TXT", root / "SHADOW.TXT");
  write_file(root / "shadow.txt", "inside");
  ASSERT_EQ(::mkfifo((root / "PIPE.TXT").c_str(), 0600), 0);
  write_file(root / "Pipe.txt", "plain");
  for (const auto& [name, text] : {std::pair{"SHADOW.TXT", "inside"}, {"pipe.txt", "plain"}}) {
    Regs r = call_name(0x3D00, name);
    ASSERT_FALSE(r.cf()) << name;
    EXPECT_EQ(read(r.ax, 10), text) << name;
  }
  EXPECT_EQ(read_file(outside / "SECRET.TXT"), "secret");
}

TEST_P(SandboxTest, ADirectorySwappedForASymlinkOutIsNotFollowed) {
  // Enter a directory, then have the host replace it with a link to the outside.
  EXPECT_EQ(pc.dos().files().change_dir("SUB"), 0);
  fs::remove_all(root / "SUB");
  fs::create_symlink(outside, root / "SUB");
  EXPECT_TRUE(call_name(0x3D00, "SECRET.TXT").cf());
  EXPECT_TRUE(call_name(0x4E00, "*.*").cf());
}

TEST_P(SandboxTest, LinksThatStayInsideWorkWhereTheKernelChecks) {
  write_file(root / "REAL.TXT", "inside");
  fs::create_symlink("REAL.TXT", root / "ALIAS.TXT");
  const Regs r = call_name(0x3D00, "ALIAS.TXT");
  // Walking without kernel help follows no links at all.
  EXPECT_EQ(r.cf(), GetParam() == HostTree::Resolve::Walk);
}

INSTANTIATE_TEST_SUITE_P(Resolve, SandboxTest,
                         ::testing::Values(HostTree::Resolve::Auto, HostTree::Resolve::Walk),
                         [](const auto& info) { return resolve_name(info.param); });

}  // namespace
}  // namespace testing
}  // namespace pc
