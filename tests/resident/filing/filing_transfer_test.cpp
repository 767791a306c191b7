// Whole files and blocks through OSFILE and OSGBPB, with the card played by the scripted peer.
#include <gtest/gtest.h>

#include "card/scripted/peer.h"
#include "resident/filing/filing_calls.h"
#include "resident/filing/filing_fixture.h"
#include "resident/support/wire_bytes.h"
#include "resident/tube/framing.h"
#include "resident/tube/tube_state.h"

namespace resident {
namespace {

using testing::be;

using Bytes = std::vector<uint8_t>;

struct FilingTransferTest : testing::FilingFixture {
  card::scripted::Peer peer;
  // Declared after peer, which it is built with: members are constructed in this order and
  // destroyed in reverse, so the peer outlives the mapping.
  pc::PortMapping plugged{pc.machine().ports(), kDefaultPortBase, 8, peer};

  static Bytes text(std::string_view s) { return Bytes(s.begin(), s.end()); }
  // OSFILE: the 16-byte block (end, start, exec, load), then the name and the reason.
  int osfile(uint8_t a, const std::string& name, uint32_t load, uint32_t exec, uint32_t start,
             uint32_t end) {
    peer.send(2, name + "\r");
    peer.send(2, {a});
    const Bytes parms = be({end, start, exec, load});
    return r2_file(z, parms.data());
  }
  // Builds the 14-byte block: pointer, count and address with the high byte first, then the handle
  // and the reason. The replies checked below hold the same three words updated, the handle, the
  // carry as 0x80 or 0, and a 0.
  int gbpb(uint8_t a, uint8_t handle, uint32_t ptr, uint32_t count, uint32_t address) {
    Bytes parms = be({ptr, count, address});
    parms.push_back(handle);
    parms.push_back(a);
    return r2_gbpb(z, parms.data());
  }
};

TEST_F(FilingTransferTest, SaveAndLoadAHeaderFile) {
  const std::string data = "the program's bytes";
  peer.send(3, data);
  EXPECT_EQ(osfile(0, "PROG.AXH", 0x8000, 0x8010, 0x9000, 0x9000 + data.size()), 0);
  // On the disc the 19 bytes follow a 35-byte header that holds both addresses in hex,
  // right-aligned in eight columns.
  EXPECT_EQ(host_read("PROG.AXH"), "ARM-PC_header_(    8000,    8010)\n\r" + data);
  Bytes reply{1};
  const Bytes block = be({0x33, static_cast<uint32_t>(data.size()), 0x8010, 0x8000});
  reply.insert(reply.end(), block.begin(), block.end());
  EXPECT_EQ(peer.written(2), reply);
  // The first byte gives the direction, 0 for this save and 1 for the load below; bytes 2 to 5 are
  // the address 0x9000, high byte first.
  EXPECT_EQ(peer.written(4), (Bytes{0, 0, 0, 0, 0x90, 0x00, 0, 5, 0}));

  peer.clear_log();
  // With an exec of 1 the load parameter, 0, is ignored and the data goes to the 0x8000 kept in
  // the file's header; with exec 0, as in the next test, the parameter is used.
  EXPECT_EQ(osfile(0xFF, "PROG.AXH", 0, 0x01, 0, 0), 0);  // at the file's own address
  EXPECT_EQ(peer.written(3), text(data));
  EXPECT_EQ(peer.written(4), (Bytes{1, 0, 0, 0, 0x80, 0x00, 0, 5, 0}));
  EXPECT_EQ(peer.written(2)[0], 1);
}

// Once the card has said how much memory it has, a transfer that would run past its end is
// refused before its header; past the end of the address space it always is.
TEST_F(FilingTransferTest, ATransferThatCannotFitIsRefusedBeforeAnythingMoves) {
  host_write("FIVE", "12345");
  struct Case {
    uint32_t top;  // 0: not reported
    uint8_t a;
    uint32_t load, start, end;
    int result;
  };
  // A transfer may end exactly at the top but not a byte beyond. FIVE holds 5 bytes, so 0x3FFFFB +
  // 5 = 0x400000 fits and 0x3FFFFC does not. With no top reported, 0xFFFFFFFB + 5 just reaches
  // 2^32, and one more would wrap round to address 1.
  const Case cases[] = {
      {0x400000, 0, 0, 0x3FFFF0, 0x400000, 0}, {0x400000, 0, 0, 0x3FFFF0, 0x400001, -417},
      {0x400000, 0xFF, 0x3FFFFB, 0, 0, 0},     {0x400000, 0xFF, 0x3FFFFC, 0, 0, -417},
      {0, 0xFF, 0xFFFFFFFB, 0, 0, 0},          {0, 0xFF, 0xFFFFFFFC, 0, 0, -417},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.a) << " " << c.load << " " << c.start << " " << c.end);
    z.core.arm_memory_top = c.top;
    peer.clear_log();
    if (c.a == 0 && c.result == 0) peer.send(3, std::string(c.end - c.start, 'x'));
    EXPECT_EQ(osfile(c.a, c.a == 0 ? "SAVED" : "FIVE", c.load, 0, c.start, c.end), c.result);
    EXPECT_EQ(peer.written(4).empty(), c.result != 0);
  }
}

TEST_F(FilingTransferTest, LoadingAMissingFileAnswersTypeZeroAndFails) {
  // The code is the one adfs_open gives for a file that is not there; the 17-byte reply still goes
  // out.
  EXPECT_EQ(osfile(0xFF, "NOFILE", 0, 0, 0, 0), -116);
  Bytes reply{0};
  const Bytes block = be({0, 0, 0, 0});
  reply.insert(reply.end(), block.begin(), block.end());
  EXPECT_EQ(peer.written(2), reply);
  EXPECT_TRUE(peer.written(4).empty());
}

TEST_F(FilingTransferTest, CreateMakesAFileOfTheLengthAsked) {
  EXPECT_EQ(osfile(7, "SPACE", 0, 0, 0, 100), 0);
  EXPECT_EQ(host_read("SPACE"), std::string(100, '\0'));
  EXPECT_EQ(osfile(7, "SPACE.AXH", 0, 0, 0, 100), 0);
  EXPECT_EQ(host_read("SPACE.AXH").size(), 135u);
  // The end is one below the start, which as an unsigned length would be 0xFFFFFFFF, so the save
  // is refused and leaves no file.
  EXPECT_EQ(osfile(0, "BACK", 0, 0, 0x8000, 0x7FFF), -452);
  EXPECT_FALSE(host_exists("BACK"));
  EXPECT_EQ(osfile(9, "X", 0, 0, 0, 0), -453);
}

TEST_F(FilingTransferTest, CatalogueInformationOfFilesAndDirectories) {
  host_write("TEXT.TXT", "abc");
  host_mkdir("DIR");
  peer.clear_log();
  EXPECT_EQ(osfile(5, "TEXT.TXT", 0, 0, 0, 0), 0);
  const Bytes r = peer.written(2);
  ASSERT_EQ(r.size(), 17u);
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 9), be({0x33, 3}));
  EXPECT_EQ(r[13], 0xFF);  // a date stamp: the load address starts with FFF
  EXPECT_EQ(r[14] & 0xF0, 0xF0);
  peer.clear_log();
  // The parameters are nonzero to show that a directory's zeros are filled in and not copied from
  // the block.
  EXPECT_EQ(osfile(5, "DIR", 1, 2, 3, 4), 0);
  Bytes dir{2};
  const Bytes block = be({0x33, 0, 0, 0});
  dir.insert(dir.end(), block.begin(), block.end());
  EXPECT_EQ(peer.written(2), dir);
  EXPECT_EQ(osfile(6, "TEXT.TXT", 0, 0, 0, 0), 0);
  EXPECT_FALSE(host_exists("TEXT.TXT"));
  EXPECT_EQ(osfile(5, "TEXT.TXT", 0, 0, 0, 0), -347);
}

TEST_F(FilingTransferTest, GbpbReadStopsAtTheEndOfTheFile) {
  host_write("DATA", std::string(40, 'd'));
  uint16_t h = 0;
  ASSERT_EQ(adfs_open(z, "DATA", kModeRead, h), 0);
  // Only 40 of the 100 bytes exist: the pointer ends at 40, 60 stay uncounted and the address
  // moves on to 0x2028.
  EXPECT_EQ(gbpb(3, static_cast<uint8_t>(h), 0, 100, 0x2000), -132);
  EXPECT_EQ(peer.written(3), Bytes(40, 'd'));
  Bytes reply = be({40, 60, 0x2000 + 40});
  reply.insert(reply.end(), {static_cast<uint8_t>(h), 0x80, 0});
  EXPECT_EQ(peer.written(2), reply);
  // Writing to a file open for reading does nothing and says so only by the carry.
  peer.clear_log();
  EXPECT_EQ(gbpb(1, static_cast<uint8_t>(h), 0, 10, 0x2000), 0);
  reply = be({0, 10, 0x2000});
  reply.insert(reply.end(), {static_cast<uint8_t>(h), 0x80, 0});
  EXPECT_EQ(peer.written(2), reply);
  EXPECT_TRUE(peer.written(4).empty());
}

TEST_F(FilingTransferTest, GbpbNamesTheCurrentDirectoryAndItsFiles) {
  host_mkdir("ARM");
  ASSERT_EQ(adfs_set_cdir(z, "ARM\\"), 0);
  EXPECT_EQ(gbpb(6, 0, 0, 0, 0x3000), 0);
  // Each string follows its length: the drive, then the directory, whose 5 counts both
  // backslashes.
  EXPECT_EQ(peer.written(3), (Bytes{1, 'C', 5, '\\', 'A', 'R', 'M', '\\'}));
  for (const char* n : {"A", "B", "C", "D", "E"}) host_write(std::string("ARM\\") + n, "");
  // DOS lists "." and ".." first in a subdirectory: seven names in all.
  peer.clear_log();
  EXPECT_EQ(gbpb(8, 0, 0, 3, 0x3000), 0);
  Bytes reply = be({3, 0, 0x3000});
  reply.insert(reply.end(), {0, 0x00, 0});
  EXPECT_EQ(peer.written(2), reply);
  EXPECT_EQ(peer.written(3), (Bytes{1, '.', 2, '.', '.', 1, 'A'}));
  peer.clear_log();
  // The pointer counts names here, so 5 starts at D. Two names remain: the pointer ends at 7, one
  // of the three asked for is left over and the carry is set. The call still returns 0, where the
  // file read returned -132, and the address does not advance.
  EXPECT_EQ(gbpb(8, 0, 5, 3, 0x3000), 0);
  reply = be({7, 1, 0x3000});
  reply.insert(reply.end(), {0, 0x80, 0});
  EXPECT_EQ(peer.written(2), reply);
  EXPECT_EQ(peer.written(3), (Bytes{1, 'D', 1, 'E'}));
  EXPECT_FALSE(z.filing.search.active);
}

}  // namespace
}  // namespace resident
