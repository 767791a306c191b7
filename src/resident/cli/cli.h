// Star commands: the coprocessor's OSCLI lines, served by the built-in commands or by running
// a file found on the library path.
#pragma once

namespace resident {

struct Zembrin;

// The interpreter's own results.
constexpr int kErrBadCommand = -400;
constexpr int kErrSyntax = -401;
constexpr int kErrBadName = -402;
constexpr int kErrFileList = -403;
constexpr int kErrLibStart = -404;
constexpr int kNotBuiltin = -406;
constexpr int kErrCantExecute = -409;
constexpr int kErrCantExec = -410;
constexpr int kErrBadArthur = -411;
constexpr int kErrRunFailed = -412;
constexpr int kErrCantOpen = -413;
constexpr int kErrStartTimeout = -414;
constexpr int kErrFileLength = -415;
constexpr int kErrAcrossTube = -416;

// The reply byte to an OSCLI that started a program.
constexpr int kReplyStarted = 0x80;

// Serves one OSCLI line (cut at its first CR or LF) and writes its one-byte reply on
// register 2: 0, or an internal error code to raise on the coprocessor.
int r2_cli(Zembrin& z, const char* line);

// Runs the file that the line's first word names from the library path, or makes a command
// file the exec file (mode 0, an OSCLI line; mode 1, the client's execute function, which
// refuses command files). Writes exactly one reply byte on register 2. 0 when a file was run
// or exec'd; -1 when nothing could be run; -403 or -404 when the library search failed;
// -526 when the reply could not be written.
int run_or_exec_command(Zembrin& z, const char* line, int mode);

}  // namespace resident
