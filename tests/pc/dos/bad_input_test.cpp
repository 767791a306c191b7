// Malformed names and handles through every function that takes them: a DOS error code
// each time, nothing made or changed outside the drive.
#include "pc/dos/dos_fixture.h"

namespace pc::testing {
namespace {

struct BadInputTest : DosTest {
  fs::path outside = dir.path / "outside";
  BadInputTest() { write_file(outside / "KEEP.TXT", "keep"); }
};

TEST_F(BadInputTest, NamesThatAreNoNamesFailCleanly) {
  const std::string nasty[] = {
      std::string(300, 'A'),     // longer than DOS reads
      std::string(200, '\xFF'),  // valid bytes, far too long a name
      "\\\\\\",                  // separators only
      "C:\\\\A",                 // an empty component
      "..",                      // above the root
      "\\..\\..\\..\\outside\\KEEP.TXT",
      "A\x01"
      "B",  // a control character
      "A\"B",
      "A<B",
      "A>B",
      "A[B]",
      "A;B",
      "A,B",
      "A=B",
      "*\\*",    // wildcards before the last component
      "CON\\X",  // a device is no directory
      ":",
      "1:",
      "[:",
      "C:C:",
      std::string(64, '.') + "\\X",
  };
  const uint16_t name_calls[] = {0x3C00, 0x3D00, 0x3D02, 0x4100, 0x4300,
                                 0x4301, 0x3900, 0x3A00, 0x4E00};
  for (const std::string& name : nasty) {
    for (uint16_t ax : name_calls) {
      const Regs r = call_name(ax, name, ax == 0x4E00 ? 0x16 : 0);
      EXPECT_TRUE(r.cf()) << std::hex << ax << " " << name;
      EXPECT_TRUE(r.ax == 2 || r.ax == 3 || r.ax == 5 || r.ax == 18)
          << std::hex << ax << " " << name << " " << r.ax;
    }
  }
  EXPECT_TRUE(fs::is_empty(root));
  EXPECT_EQ(read_file(outside / "KEEP.TXT"), "keep");
}

TEST_F(BadInputTest, NamesWithoutATerminatorStopAtTheLimit) {
  mem().fill(kSeg, 0, 'A', 0x10000);  // no NUL anywhere in the segment
  Regs r;
  r.ax = 0x3D00;
  r.ds = kSeg;
  r.dx = 0;
  EXPECT_EQ(error(call(r)), 3);
}

TEST_F(BadInputTest, HandlesThatAreNoHandles) {
  for (uint16_t h : {uint16_t{5}, uint16_t{19}, uint16_t{20}, uint16_t{255}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(error(handle_call(0x3F00, h, 10)), 6) << h;
    EXPECT_EQ(error(handle_call(0x4000, h, 10)), 6) << h;
    EXPECT_EQ(error(handle_call(0x3E00, h)), 6) << h;
    EXPECT_EQ(error(seek(h, 0, 0)), 6) << h;
    EXPECT_EQ(error(handle_call(0x5700, h)), 6) << h;
    EXPECT_EQ(error(handle_call(0x4406, h)), 6) << h;
  }
  // A job file table whose entries point past the system table.
  mem().write8(Dos::kSystemPsp, 0x18 + 7, 0xC8);
  EXPECT_EQ(error(handle_call(0x3F00, 7, 10)), 6);
}

TEST_F(BadInputTest, SubfunctionsOutsideTheServedOnes) {
  for (uint16_t ax : {0x4302, 0x43FF, 0x4402, 0x4408, 0x5702, 0x57FF})
    EXPECT_EQ(error(handle_call(ax, 1)), 1) << std::hex << ax;
}

}  // namespace
}  // namespace pc::testing
