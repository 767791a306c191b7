// The steps of running one found file, for the interpreter and its tests.
#pragma once

#include <cstdint>
#include <string>

namespace resident {

struct Zembrin;

// Load 0 with execution address FFFFFFFFh, or file type FFEh: lines to read as keys.
bool is_command_file(uint32_t load, uint32_t exec);
// Runs one found file (a full DOS name): 0 with reply 80h when a program was started (or
// 00h when a command file became the exec file), else an internal error code.
int r2cli_run_file(Zembrin& z, const std::string& name, int mode, int& reply);
int cli_load_set_run_file(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec);
int cli_exec_file(Zembrin& z, uint16_t handle);

}  // namespace resident
