/*
 * These tests follow the card from detection through reset to its first output. CardTest uses the
 * scripted peer, whose log of control writes and counts of port reads show the exact traffic of a
 * routine, while RealCardTest swaps in the emulated card so that a real banner arrives. The
 * presence check also settles the port base from ARMREG.DAT on C:, so a test has to write that
 * file before it makes the check.
 */
#include "resident/core/card.h"

#include <fstream>

#include "card/card.h"
#include "card/plug.h"
#include "resident/core/armint.h"
#include "resident/core/armint_fixture.h"
#include "resident/tube/registers.h"

namespace resident {
namespace {

using V = std::vector<uint8_t>;

struct CardTest : testing::ArmintFixture {
  // Binary mode keeps the CR LF pairs as given, and opening the file truncates it, so no earlier
  // case's text remains.
  void armreg(const std::string& bytes) {
    std::ofstream(c_drive.path() / "ARMREG.DAT", std::ios::binary) << bytes;
  }
  // Builds the expected control writes: two opening values, then for each pattern n the value with
  // bit 7 set, which sets the flags, and without it, which clears them. Pattern 5 gives 85h, 05h.
  static V presence_controls(int patterns) {
    V v{0x7F, 0xE0};
    for (int n = 0; n < patterns; ++n) {
      v.push_back(static_cast<uint8_t>(0x80 + n));
      v.push_back(static_cast<uint8_t>(n));
    }
    return v;
  }
};

TEST_F(CardTest, PresenceTestSetsAndClearsEveryFlagPatternOnTheControlPortOnly) {
  EXPECT_EQ(check_presence(z), 1);
  EXPECT_EQ(peer.controls(), presence_controls(32));
  for (int offset = 1; offset < 8; ++offset) EXPECT_EQ(peer.reads(offset), 0u) << offset;
  // Two opening writes and two for each of 32 patterns make 66.
  EXPECT_EQ(peer.log().size(), 66u);  // nothing written but the control values
}

TEST_F(CardTest, WithoutACardTheFirstPatternEndsTheTest) {
  peer.set_present(false);
  EXPECT_EQ(check_presence(z), 0);
  // Even the pattern that fails is cleared again, so the sequence is 7Fh, E0h, 80h, 00h.
  EXPECT_EQ(peer.controls(), presence_controls(1));
  for (int offset = 1; offset < 8; ++offset) EXPECT_EQ(peer.reads(offset), 0u) << offset;
}

TEST_F(CardTest, ArmregDatChoosesTheBase) {
  // A second peer answers at 3A0h, so both bases have a card and an absent result can only come
  // from the file's contents.
  card::scripted::Peer other;
  const pc::PortMapping plugged(pc.machine().ports(), 0x3A0, 8, other);
  struct Case {
    std::string bytes;
    int present;
    uint16_t base;
    std::string err;
  };
  // A number that parses but is no valid base is refused silently; text without a usable number
  // gets an error line. 103A0h must not be cut to 16 bits, which would turn it into the valid
  // 3A0h.
  const Case cases[] = {
      {"3A0\r\n", 1, 0x3A0, ""},
      {"3a0", 1, 0x3A0, ""},
      {"  \t300 and the rest", 1, 0x300, ""},
      {"3c8\r\n", 0, 0x300, ""},  // above 3C0h
      {"304\r\n", 0, 0x300, ""},  // not a multiple of 8
      {"103A0\r\n", 0, 0x300, ""},
      {"FFFFFFFFFFFFFFFF", 0, 0x300, ""},
      {"", 0, 0x300, "Vantrel: Read of ARMREG.DAT failed.\n"},
      {"                 3A0", 0, 0x300, "Vantrel: Bad ARMREG.DAT file format.\n"},
      {"port 3A0", 0, 0x300, "Vantrel: Bad ARMREG.DAT file format.\n"},
  };
  for (const Case& c : cases) {
    // An accepted 3A0h would otherwise carry over and hide whether a refused file left the base
    // alone.
    set_base_address(z, 0x300);
    console->err.clear();
    armreg(c.bytes);
    EXPECT_EQ(check_presence(z), c.present) << c.bytes;
    EXPECT_EQ(z.tube.reg1_status, c.base) << c.bytes;
    EXPECT_EQ(console->err, c.err) << c.bytes;
  }
  std::filesystem::remove(c_drive.path() / "ARMREG.DAT");
  // Starting from 3A0h, where a card answers too, shows that a missing file brings back the
  // default instead of keeping the current base.
  set_base_address(z, 0x3A0);
  EXPECT_EQ(check_presence(z), 1);  // no file: the default base
  EXPECT_EQ(z.tube.reg1_status, 0x300);
}

TEST_F(CardTest, ResetPulsesThenWaitsTwelveThousandReadsForTheFirstOutput) {
  // Every mask starts at 1 so that the clearing of events 0 to 8 shows, and event 9 proves that it
  // stops there.
  z.devices.event_mask.fill(1);
  z.core.tubestate = kTubeFailed;
  EXPECT_EQ(reset_parasite(z, kPowerOnReset), kTubeTimeout);
  // Bit 7 selects set or clear: E0h and 60h pulse flags 60h, A0h and 20h pulse flag 20h, 7Fh
  // clears all seven, and 86h leaves flags 06h set.
  EXPECT_EQ(peer.controls(), (V{0xE0, 0x60, 0x7F, 0xA0, 0x20, 0x7F, 0x86}));
  EXPECT_GE(peer.reads(0), 12000u);
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
  EXPECT_EQ(z.oscalls.hd_sft_brk, kPowerOnReset);  // for the coprocessor to read back
  for (int e = 0; e <= 8; ++e) EXPECT_EQ(z.devices.event_mask[e], 0) << e;
  EXPECT_EQ(z.devices.event_mask[9], 1);
  EXPECT_EQ(silent_reset_parasite(z, kSoftReset), kTubeTimeout);
  EXPECT_EQ(z.oscalls.hd_sft_brk, kSoftReset);
}

TEST_F(CardTest, ABannerWithoutEndIsNoAnswer) {
  // 86h is the last control value of a reset. With FFh on every port after it, register 1 seems to
  // hold characters for ever, so the banner loop needs a limit of its own.
  peer.on_write(0, [&](uint8_t v) {
    if (v == 0x86) peer.set_present(false);  // from here the bus reads FFh
  });
  EXPECT_EQ(silent_reset_parasite(z, kSoftReset), kTubeTimeout);
  EXPECT_TRUE(peer.written(2).empty());  // no acknowledgement
}

TEST_F(CardTest, LeftoversAreDrainedBeforeTheCoprocessorStarts) {
  peer.send(1, "old");
  peer.send(2, {9});
  reset_parasite(z, kSoftReset);
  // The poll looks at both registers, so this answer means that both were emptied.
  EXPECT_EQ(call(client::ARMPOLL).ax, kArmOk);
}

struct RealCardTest : testing::ArmintFixture {
  RealCardTest() {
    // The scripted peer has to leave the ports before the card takes the same base.
    plugged.unmap();
    card_plugged = card::plug(card, pc.machine(), card::Card::kDefaultBase);
  }
  // Declared before its mapping, so that the mapping is destroyed first and never refers to a dead
  // card.
  card::Card card;
  pc::PortMapping card_plugged;
};

TEST_F(RealCardTest, TheNoisyResetShowsTheBannerAndTheSilentOneDoesNot) {
  EXPECT_EQ(noisey_printf_reset_parasite(z, kPowerOnReset), 0);
  EXPECT_EQ(console->out, "Vantrel ARM Coprocessor 4096K\r\n\r\n");
  console->out.clear();
  EXPECT_EQ(silent_reset_parasite(z, kSoftReset), 0);
  EXPECT_TRUE(console->out.empty());
  EXPECT_EQ(z.core.tubestate, kTubeIdle);
}

TEST_F(RealCardTest, FunctionZeroInitialisesEverythingAndResetsTheCard) {
  z.core.ints_grabbed = 1;  // an earlier call never came back
  EXPECT_EQ(call(client::ZEMBRIN).ax, kArmOk);
  EXPECT_EQ(console->out,
            "Vantrel Application Card Interface Software.  Version 0.4k 14th August 1987\n"
            "Vantrel ARM Coprocessor 4096K\r\n\r\n");
  EXPECT_EQ(console->err, "Vantrel: WARNING:  An illegal disconnect has previously occured.\n");
  EXPECT_EQ(z.core.ints_grabbed, 0);
  EXPECT_EQ(z.devices.kb_que.q_size, kQueueBytes);
  EXPECT_EQ(call(client::ARMRESET).ax, kArmOk);
}

TEST_F(CardTest, FunctionZeroReportsAMissingCardAtItsBase) {
  peer.set_present(false);
  EXPECT_EQ(call(client::ZEMBRIN).ax, kArmNoCard);
  EXPECT_EQ(console->err,
            "Vantrel: Cannot detect ARM card at port address 300 hex.\n"
            "Vantrel: Check installation.\n");
  EXPECT_EQ(call(client::ARMRESET).ax, kArmNoCard);
}

}  // namespace
}  // namespace resident
