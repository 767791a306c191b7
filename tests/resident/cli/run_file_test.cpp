/*
 * Checks how a line that names a file is run: the file is looked for along the library path and
 * then either copied to the coprocessor and started or made the exec file. Register 4 shows the
 * transfer and start requests, register 3 the program's bytes and register 2 the answer, 0x80 for
 * a started program and 0x00 otherwise. Tests use cli() for the route through the interpreter and
 * run() to call the runner directly with a chosen mode. The last test enters one step earlier,
 * through the request parser.
 */
#include "resident/cli/run_file.h"

#include <string>
#include <vector>

#include "resident/cli/cli_fixture.h"
#include "resident/display/messages.h"
#include "resident/oscalls/r2_parser.h"

namespace resident {
namespace {

using Bytes = std::vector<uint8_t>;

class RunFileTest : public testing::CliFixture {
 protected:
  void SetUp() override {
    CliFixture::SetUp();
    host_mkdir("ARM");
    // The default library path includes C:\ARM\LIBRARY\, so files put here are found by bare name.
    // SUB is not on the path and has to be named.
    host_mkdir("ARM\\LIBRARY");
    host_mkdir("SUB");
  }

  // A file with a header carrying its own load and execution addresses.
  void header_file(const std::string& name, uint32_t load, uint32_t exec, const std::string& text) {
    uint16_t h = 0;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(adfs_mk_trunc(z, name, kModeWrite, load, exec, h), 0);
    put(h, text);
    ASSERT_EQ(adfs_close(z, h), 0);
  }

  // Calls the runner without the interpreter, so a line that runs nothing gives -1 here where
  // cli() gives kErrBadCommand. Mode 0 is an OSCLI line and mode 1 the execute function, which
  // takes programs only.
  int run(const std::string& line, int mode) {
    console->out.clear();
    console->err.clear();
    peer.clear_log();
    return run_or_exec_command(z, line.c_str(), mode);
  }

  // The register-4 bytes of a transfer into coprocessor memory at `load` and of the start at
  // `exec`.
  static Bytes load_and_start(uint32_t load, uint32_t exec) {
    // Addresses go high byte first: 0x2040 becomes 0, 0, 0x20, 0x40. A leading 1 opens the
    // transfer and a leading 4 the start.
    return {
        1, 0, uint8_t(load >> 24), uint8_t(load >> 16), uint8_t(load >> 8), uint8_t(load), 0, 5, 0,
        4, 0, uint8_t(exec >> 24), uint8_t(exec >> 16), uint8_t(exec >> 8), uint8_t(exec), 0};
  }

  Bytes text_bytes(const std::string& s) { return {s.begin(), s.end()}; }
};

TEST_F(RunFileTest, AProgramIsCopiedToItsLoadAddressStartedAndAnswered80h) {
  host_write("ARM\\LIBRARY\\DEMO.AXE", "ARMCODE");
  EXPECT_EQ(cli("DEMO 1 2"), 0);
  EXPECT_EQ(peer.written(4), load_and_start(0x8000, 0x8000));
  EXPECT_EQ(peer.written(3), text_bytes("ARMCODE"));
  EXPECT_EQ(peer.written(2), Bytes{0x80});
  // The start comes after the data and before the reply.
  EXPECT_EQ(peer.log().back(), (card::scripted::Write{2, 0x80}));
  EXPECT_EQ(console->err, "");
  EXPECT_FALSE(z.filing.lib.in_progress);
  // Handle 0 means no file, so the count starts at 1. A program's file must be closed again once
  // it has been copied.
  for (int h = 1; h < kAdfsFiles; ++h) EXPECT_EQ(z.filing.adfs_files[h].in_use, 0) << h;
}

TEST_F(RunFileTest, NamesWithoutAnExtensionGetTheWildcardOfTheNameMode) {
  host_write("ARM\\LIBRARY\\DEMO.AXE", "D");
  host_write("SUB\\DEMO.AX1", "S");
  struct Case {
    uint16_t adfs;
    const char* line;
    int result;
    const char* data;
  };
  for (const Case& c : {
           // DEMO without an extension finds DEMO.AXE, and SUB\DEMO finds DEMO.AX1. A bare
           // separator at the end counts as an extension, an empty one, so nothing is added and
           // nothing is found. In ADFS mode the full stop separates directories and # stands
           // before the extension.
           Case{0, "DEMO", 0, "D"},
           Case{0, "DEMO.AXE", 0, "D"},
           Case{0, "DEMO.", -1, ""},
           Case{0, "SUB\\DEMO", 0, "S"},
           Case{1, "DEMO", 0, "D"},
           Case{1, "SUB.DEMO", 0, "S"},
           Case{1, "DEMO#AXE", 0, "D"},
           Case{1, "DEMO#", -1, ""},
       }) {
    z.filing.adfs_not_dos_names = c.adfs;
    EXPECT_EQ(run(c.line, 0), c.result) << c.line;
    EXPECT_EQ(peer.written(3), text_bytes(c.data)) << c.line;
    EXPECT_EQ(peer.written(2), Bytes{uint8_t(c.result == 0 ? 0x80 : 0x00)}) << c.line;
    // The runner must leave the name mode as it was, whether or not it found a file.
    EXPECT_EQ(z.filing.adfs_not_dos_names, c.adfs) << c.line;
  }
}

TEST_F(RunFileTest, ACommandFileBecomesTheExecFileAndTheReplyIs00h) {
  host_write("ARM\\LIBRARY\\DEMO.AXM", "CAT\r");
  EXPECT_EQ(cli("DEMO"), 0);
  EXPECT_EQ(peer.written(2), Bytes{0x00});
  EXPECT_TRUE(peer.written(4).empty());
  const uint16_t h = z.oscalls.exec_handle;
  ASSERT_NE(h, 0);
  uint8_t c = 0;
  // Reading C, the first letter, shows that the file is still open and that nothing of it has been
  // used up.
  ASSERT_EQ(adfs_bget(z, h, c), 0);
  EXPECT_EQ(c, 'C');

  // Another command file takes its place, and the first one is closed.
  host_write("ARM\\LIBRARY\\NEXT.AXM", "X\r");
  EXPECT_EQ(cli("NEXT"), 0);
  EXPECT_NE(z.oscalls.exec_handle, 0);
  // The new file may be given the number just freed, so the old handle is either closed or the
  // same as the new one. The count below settles that only one file is open.
  EXPECT_TRUE(bad_adfs_handle(z, h) || z.oscalls.exec_handle == h);
  int open = 0;
  for (int i = 1; i < kAdfsFiles; ++i) open += z.filing.adfs_files[i].in_use ? 1 : 0;
  EXPECT_EQ(open, 1);
}

TEST_F(RunFileTest, ALoadZeroExecuteAllOnesHeaderIsACommandFile) {
  // The extension is the same as that of the programs further down; the two addresses alone make
  // this a command file.
  header_file("ARM\\LIBRARY\\SCRIPT.AXH", 0, 0xFFFFFFFF, "CAT\r");
  EXPECT_EQ(cli("SCRIPT"), 0);
  EXPECT_NE(z.oscalls.exec_handle, 0);
  EXPECT_EQ(peer.written(2), Bytes{0x00});
}

TEST_F(RunFileTest, FilesThatCannotRunGiveWayToTheNextMatchOnThePath) {
  // The current directory comes first on the library path.
  host_write("DEMO.TXT", "text");
  host_write("SUB\\DEMO.AXM", "CAT\r");
  host_write("ARM\\LIBRARY\\DEMO.AXE", "ARM");
  ASSERT_EQ(adfs_set_lib(z, "C:\\SUB\\;C:\\ARM\\LIBRARY\\"), 0);
  // The execute function refuses the command file, so the program runs.
  EXPECT_EQ(run("DEMO", 1), 0);
  EXPECT_EQ(peer.written(3), text_bytes("ARM"));
  EXPECT_EQ(peer.written(2), Bytes{0x80});
  EXPECT_EQ(z.oscalls.exec_handle, 0);
  // An OSCLI line takes the command file.
  EXPECT_EQ(run("DEMO", 0), 0);
  EXPECT_NE(z.oscalls.exec_handle, 0);
  EXPECT_EQ(peer.written(2), Bytes{0x00});
}

TEST_F(RunFileTest, TypedAndUntypedHeadersDecideWhereAProgramGoes) {
  // FF8 in the middle of the load address is a type that runs at 8000, and the execution address
  // is then ignored. LOADER has plain addresses and goes exactly there. Type FF9 does not run, so
  // SPRITE ends as an unknown command with nothing sent on register 4.
  header_file("ARM\\LIBRARY\\RUNNER.AXH", 0xFFFFF800, 0x12345678, "R");
  header_file("ARM\\LIBRARY\\LOADER.AXH", 0x2000, 0x2040, "L");
  header_file("ARM\\LIBRARY\\SPRITE.AXH", 0xFFFFF900, 0, "S");
  EXPECT_EQ(cli("RUNNER"), 0);
  EXPECT_EQ(peer.written(4), load_and_start(0x8000, 0x8000));
  EXPECT_EQ(cli("LOADER"), 0);
  EXPECT_EQ(peer.written(4), load_and_start(0x2000, 0x2040));
  EXPECT_EQ(cli("SPRITE"), kErrBadCommand);
  EXPECT_TRUE(peer.written(4).empty());
  EXPECT_EQ(console->err, "Vantrel: OSCLI: Unknown command - 'SPRITE'.\n");
  EXPECT_EQ(peer.written(2), Bytes{0x00});
}

TEST_F(RunFileTest, ABrokenLinkFailsTheRunButLeavesTheExecFileInUse) {
  host_write("ARM\\LIBRARY\\DEMO.AXE", "ARM");
  host_write("INPUT.TXT", "keys");
  ASSERT_EQ(cli("EXEC INPUT.TXT"), 0);
  const uint16_t exec = z.oscalls.exec_handle;
  ASSERT_NE(exec, 0);
  // Only register 4 is stalled, so the failure reply can still go out on register 2.
  peer.stall(4);
  EXPECT_EQ(cli("DEMO"), kErrBadCommand);
  EXPECT_EQ(peer.written(2), Bytes{0x00});
  // The exec file is given up only for a new command file, so a program that fails to load must
  // not disturb it.
  EXPECT_EQ(z.oscalls.exec_handle, exec);
  EXPECT_FALSE(bad_adfs_handle(z, exec));
}

TEST_F(RunFileTest, NoNameOrAnOverlongOneIsNothingToRun) {
  const std::string long_name(126, 'A');
  for (const std::string& line : {std::string(""), std::string(" DEMO"), long_name}) {
    EXPECT_EQ(run(line, 1), -1) << line;
    // A reply is due even when there is nothing to run, and no library search may be left open.
    EXPECT_EQ(peer.written(2), Bytes{0x00}) << line;
    EXPECT_FALSE(z.filing.lib.in_progress);
  }
}

}  // namespace
}  // namespace resident

namespace resident {
namespace {

using ParserCliTest = testing::CliFixture;

TEST_F(ParserCliTest, AnOscliRequestReachesTheInterpreter) {
  // The request is queued before the parser is called, as the parser reads it during the call. The
  // carriage return ends the line.
  peer.send(2, "*EXIT\r");
  EXPECT_EQ(r2_parser(z, CLINO), 0);
  EXPECT_EQ(z.core.exittodos, 1);
  EXPECT_EQ(peer.written(2), std::vector<uint8_t>{0x00});
}

}  // namespace
}  // namespace resident
