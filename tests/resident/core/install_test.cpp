/*
 * Installs the entry on an interrupt vector and puts the old vector back. Restoring depends on the
 * install before it, which remembers the number and the previous pointer.
 */
#include "resident/core/install.h"

#include "pc/dos/dos.h"
#include "resident/layout.h"
#include "resident/support/resident_fixture.h"

namespace resident {
namespace {

using InstallTest = testing::ResidentFixture;

TEST_F(InstallTest, TheEntryOwnsTheVectorUntilItIsPutBack) {
  const pc::FarPtr old{0x1234, 0x5678};
  pc.machine().set_vector(0x64, old);
  install_armint(z, ARMINT);
  EXPECT_EQ(pc.machine().vector(0x64), (pc::FarPtr{cs, layout::kArmintdis}));
  EXPECT_EQ(z.core.i_intnum, 0x64);
  EXPECT_EQ(pc.machine().mem().read16(cs, layout::context::kDs), ds);
  // SS equals DS because the resident's stack lies in its data segment.
  EXPECT_EQ(pc.machine().mem().read16(cs, layout::context::kSs), ds);
  restore_armint(z);
  EXPECT_EQ(pc.machine().vector(0x64), old);
}

TEST_F(InstallTest, AnInterruptNumberOutsideAByteEndsTheProgram) {
  // The nearest values on either side of 0 to 255.
  for (int n : {-1, 256}) {
    console->err.clear();
    EXPECT_THROW(install_armint(z, n), pc::ProcessExit) << n;
    EXPECT_EQ(console->err, "Vantrel: FATAL INTERNAL ERROR: ARMINT <0 or >255\n");
  }
}

}  // namespace
}  // namespace resident
