/*
 * Pins down how a command line is split and matched, and what the interpreter answers for lines
 * that are empty, wrong or ambiguous. The first tests call the matching functions directly with no
 * resident set up; the others send whole lines through cli(). There a line is matched against the
 * syntax texts of the command table, its words are counted, and one reply byte goes to the card on
 * register 2. HELP and CMDS print those same syntax texts, so the table's wording and order show
 * in the expected output.
 */
#include <string>
#include <vector>

#include "resident/cli/cli_fixture.h"
#include "resident/cli/commands.h"
#include "resident/display/messages.h"
#include "resident/tube/parameters.h"
#include "resident/tube/registers.h"

namespace resident {
namespace {

using CliMatchingTest = testing::CliFixture;

const std::string kVersion = "Vantrel Interface Software.  Version 0.4k 14th August 1987\n";

TEST(CmdMatch, FullNamesEndTheWordAndAbbreviationsEndInAFullStop) {
  struct Case {
    const char* line;
    const char* syntax;
    // Both are 0 or 1: the return value, and what is stored through the third argument.
    int match, abbreviated;
  };
  for (const Case& c : {
           // A full name must be followed by a space, a carriage return or the end of the line; a
           // tab or a full stop will not do. An abbreviation must be shorter than the name, so
           // REN. fits RENAME but not REN. Its argument may follow the stop at once, as in
           // ch.games, and a lone stop fits as an empty abbreviation.
           Case{"cls", "CLS", 1, 0},
           Case{"CLS x", "CLS", 1, 0},
           Case{"CLS\r", "CLS", 1, 0},
           Case{"CLS.", "CLS", 0, 0},
           Case{"CLSX", "CLS", 0, 0},
           Case{"CLS\tx", "CLS", 0, 0},
           Case{"CH.", "CHDIR [dirpath]", 1, 1},
           Case{"ch.games", "CHDIR [dirpath]", 1, 1},
           Case{"CHDIR games", "CHDIR [dirpath]", 1, 0},
           Case{"CHX.", "CHDIR [dirpath]", 0, 0},
           Case{"REN.", "REN srcfilename dstfilename", 0, 0},
           Case{"REN.", "RENAME srcfilename dstfilename", 1, 1},
           Case{"| note", "| [comment]", 1, 0},
           Case{"|note", "| [comment]", 0, 0},
           Case{".", "CLS", 1, 1},
       }) {
    // Starting from -1, which no case expects, shows that the flag is written on a failed match
    // too.
    int abbreviated = -1;
    EXPECT_EQ(cmd_match(c.line, c.syntax, abbreviated), c.match) << c.line << " / " << c.syntax;
    EXPECT_EQ(abbreviated, c.abbreviated) << c.line << " / " << c.syntax;
  }
}

TEST(ArgExtract, OnlySpacesSeparateWordsAndCarriageReturnEndsTheLine) {
  // The text sits in an array because arg_extract takes a reference to a non-const pointer, which
  // it moves on past each word.
  char text[] = "a\tb   c\r d";
  char* pos = text;
  // The size passed leaves out the terminating zero, so the buffer is one longer.
  char word[kArgSize + 1];
  ASSERT_EQ(arg_extract(word, kArgSize, pos), 1);
  EXPECT_STREQ(word, "a\tb");
  ASSERT_EQ(arg_extract(word, kArgSize, pos), 1);
  EXPECT_STREQ(word, "c");
  // The carriage return ends the line for good: the d after it is never returned, and the word is
  // left empty.
  EXPECT_EQ(arg_extract(word, kArgSize, pos), 0);
  EXPECT_STREQ(word, "");

  char longer[] = "abcdef";
  pos = longer;
  char small[4];
  // A word longer than the limit is cut to it: three of the six letters fit, with the zero in the
  // fourth place.
  ASSERT_EQ(arg_extract(small, 3, pos), 1);
  EXPECT_STREQ(small, "abc");
}

TEST_F(CliMatchingTest, CommandLinesGiveTheirMessagesResultsAndOneReplyByte) {
  struct Case {
    const char* line;
    int result;
    const char* err;
    const char* out;
  };
  for (const Case& c : {
           // Lines with nothing to run succeed silently. CLO. fits CLOSE alone, but C. fits CHDIR,
           // CD and others, and ex. fits both EXEC and EXIT, so those two are refused as not
           // unique. Argument errors name the table entry that matched, so clo. x complains about
           // CLOSE, while unknown and ambiguous lines are quoted whole.
           Case{"", 0, "", ""},
           Case{"   ", 0, "", ""},
           Case{" * *", 0, "", ""},
           Case{"| a comment", 0, "", ""},
           Case{"CLO.", 0, "", ""},
           Case{"RENAME", kErrSyntax, "Vantrel: RENAME: Expected some arguments.\n",
                "SYNTAX: RENAME srcfilename dstfilename\n"},
           Case{"RENAME a", kErrSyntax, "Vantrel: RENAME: Two arguents needed.\n",
                "SYNTAX: RENAME srcfilename dstfilename\n"},
           Case{"RENAME a b c", kErrSyntax, "Vantrel: RENAME: Two arguents needed.\n",
                "SYNTAX: RENAME srcfilename dstfilename\n"},
           Case{"CLOSE x", kErrSyntax, "Vantrel: CLOSE: Too many arguments.\n", "SYNTAX: CLOSE\n"},
           Case{"clo. x", kErrSyntax, "Vantrel: CLOSE: Too many arguments.\n", "SYNTAX: CLOSE\n"},
           Case{"CD a b", kErrSyntax, "Vantrel: CD: Too many arguments.\n",
                "SYNTAX: CD [dirpath]\n"},
           Case{"EXEC", kErrSyntax, "Vantrel: EXEC: One argument needed.\n",
                "SYNTAX: EXEC filename\n"},
           Case{"EXEC a b", kErrSyntax, "Vantrel: EXEC: One argument needed.\n",
                "SYNTAX: EXEC filename\n"},
           Case{"C.", kErrBadCommand, "Vantrel: OSCLI: command 'C.' is not UNIQUE.\n", ""},
           Case{"ex. x", kErrBadCommand, "Vantrel: OSCLI: command 'ex. x' is not UNIQUE.\n", ""},
           Case{"CLS.", kErrBadCommand, "Vantrel: OSCLI: Unknown command - 'CLS.'.\n", ""},
           Case{".CLS", kErrBadCommand, "Vantrel: OSCLI: Unknown command - '.CLS'.\n", ""},
           Case{"|note", kErrBadCommand, "Vantrel: OSCLI: Unknown command - '|note'.\n", ""},
           Case{"NOSUCH 1 2", kErrBadCommand, "Vantrel: OSCLI: Unknown command - 'NOSUCH 1 2'.\n",
                ""},
       }) {
    EXPECT_EQ(cli(c.line), c.result) << c.line;
    EXPECT_EQ(console->err, c.err) << c.line;
    EXPECT_EQ(console->out, c.out) << c.line;
    // Comparing the whole list also catches a second reply; errors get the same single 0x00 as
    // successes.
    EXPECT_EQ(peer.written(2), std::vector<uint8_t>{0x00}) << c.line;
  }
}

TEST_F(CliMatchingTest, LeadingSpacesAndAsterisksAreSkippedAndCaseIgnored) {
  // EXI is the shortest form that singles out EXIT, since EX also begins EXEC.
  EXPECT_EQ(cli("*  *exi."), 0);
  EXPECT_EQ(z.core.exittodos, 1);
  EXPECT_EQ(peer.written(2), std::vector<uint8_t>{0x00});
}

TEST_F(CliMatchingTest, ALostReplyIsTheResult) {
  peer.stall(2);
  // Without the stall these lines would give 0 and kErrSyntax; the timeout replaces both.
  EXPECT_EQ(cli("| x"), kTubeTimeout);
  EXPECT_EQ(cli("RENAME"), kTubeTimeout);
}

TEST_F(CliMatchingTest, HelpShowsTheVersionAndTheEntriesEachWordMatches) {
  EXPECT_EQ(cli("HELP"), 0);
  EXPECT_EQ(console->out, "\n" + kVersion + "    CMDS\n");
  EXPECT_EQ(cli("HELP CMDS"), 0);
  EXPECT_EQ(console->out, "\n" + kVersion + "CMDS\n\n");
  // HELP accepts an ambiguous abbreviation and shows each entry it fits: r. gives REN, RENAME, RD
  // and RMDIR in table order. A word without a match adds nothing.
  EXPECT_EQ(cli("help r. nothing cls"), 0);
  EXPECT_EQ(console->out, "\n" + kVersion +
                              "REN srcfilename dstfilename\nRENAME srcfilename dstfilename\n"
                              "RD dirpath\nRMDIR dirpath\nCLS\n\n");
  // The version line appears only when some word matches, so here even that is missing.
  EXPECT_EQ(cli("HELP nothing"), 0);
  EXPECT_EQ(console->out, "");
}

TEST_F(CliMatchingTest, CmdsListsTheWholeTableInOrder) {
  EXPECT_EQ(cli("CMDS"), 0);
  // The whole output is compared, so adding, moving or rewording a table entry needs the same
  // change here.
  EXPECT_EQ(console->out,
            "CHDIR [dirpath]\n"
            "CD [dirpath]\n"
            "CLOSE\n"
            "CLS\n"
            "CMDS\n"
            "DEL filename\n"
            "DIR [dirpath]\n"
            "EXEC filename\n"
            "EXIT\n"
            "FSSTATE\n"
            "FX callno [p1 [p2]]\n"
            "HELP [command]\n"
            "INFO [filename]\n"
            "LIB [libpath]\n"
            "LOAD filename [startaddr]\n"
            "MD dirname\n"
            "MKDIR dirname\n"
            "REN srcfilename dstfilename\n"
            "RENAME srcfilename dstfilename\n"
            "RD dirpath\n"
            "RMDIR dirpath\n"
            "SAVE filename startaddr { endaddr | +length } [executeaddr [loadaddr]]\n"
            "SPOOL [filename]\n"
            "STDIOON\n"
            "STDIOOFF\n"
            "VDU commandno [p1] .. [pN]\n"
            "| [comment]\n"
            "ADFS_NAMES\n"
            "DOS_NAMES\n"
            "FS_ERRORS { ON | OFF }\n"
            "MODE <screen mode>\n"
            "MONITOR [ALL | R2 | ARMINT] [ON | OFF]\n");
}

}  // namespace
}  // namespace resident
