/*
 * Runs the resident program from start to exit and then calls it as a client would, to see what it
 * left in the PC. A successful start hooks the interrupt and stays loaded, a second start finds
 * the first and withdraws, and a start without a card leaves the vector as it was. Exit codes,
 * console text and the client's signature check together tell these outcomes apart.
 */
#include "card/card.h"
#include "card/plug.h"
#include "client/client.h"
#include "resident/core/zembrin_main.h"
#include "resident/filing/filing_fixture.h"

namespace resident {
namespace {

// ZEMBRIN run as DOS runs it, on the PC with the emulated card plugged in.
struct ZembrinTest : testing::ResidentFixture {
  ZembrinTest() {
    pc.dos().drives().mount(2, std::make_unique<pc::HostDrive>(c_drive.path().string()));
  }
  int run() { return pc.run(zembrin_program(), ""); }

  testing::TempFolder c_drive;
  // The card precedes its mapping, which is therefore torn down first.
  card::Card card;
  pc::PortMapping plugged = card::plug(card, pc.machine(), card::Card::kDefaultBase);
};

TEST_F(ZembrinTest, StartsTheCardAndStaysResident) {
  // Kept to show that the vector has changed after a successful start.
  const pc::FarPtr before = pc.machine().vector(client::kArmInt);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(console->out,
            "Vantrel Application Card Interface Software.  Version 0.4k 14th August 1987\n"
            "Vantrel ARM Coprocessor 4096K\r\n\r\n"
            "Vantrel: Program initialisation successful.\n");
  EXPECT_EQ(console->err, "");
  EXPECT_EQ(client::chkrrsig(pc.machine()), 1);
  EXPECT_NE(pc.machine().vector(client::kArmInt), before);
  // The supervisor asks for its first key.
  EXPECT_EQ(client::armintcall(pc.machine(), client::ARMPOLL, 0), 0x42);
  EXPECT_EQ(client::armintcall(pc.machine(), client::ARMRESET, 0), 0);  // still served

  console->out.clear();
  // The second run must stop before it prints the banner or touches the installed copy, which the
  // reset call below shows still works.
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(console->out, "");
  EXPECT_EQ(console->err,
            "Vantrel: Ram resident section of ARM-PC Interface Software already loaded\n"
            "Vantrel: Use ARM to connect.\n");
  EXPECT_EQ(client::armintcall(pc.machine(), client::ARMRESET, 0), 0);  // the first copy works
}

TEST_F(ZembrinTest, WithoutACardItLeavesNothingBehind) {
  plugged.unmap();
  const pc::FarPtr before = pc.machine().vector(client::kArmInt);
  EXPECT_EQ(run(), 255);
  EXPECT_EQ(console->err,
            "Vantrel: Cannot detect ARM card at port address 300 hex.\n"
            "Vantrel: Check installation.\n"
            "Vantrel: FATAL ERROR. Program initialisation failure.\n");
  EXPECT_EQ(client::chkrrsig(pc.machine()), 0);
  // The same vector as before the run means that no client call can enter a program that has
  // already ended.
  EXPECT_EQ(pc.machine().vector(client::kArmInt), before);
}

}  // namespace
}  // namespace resident
