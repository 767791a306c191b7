// The fuzz targets: each takes one arbitrary input and must neither crash, hang nor break
// what it guards. libFuzzer runs each alone (`make fuzz`); the normal test run replays the
// inputs kept in fuzz/regressions/<name>/.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

using Target = void (*)(const uint8_t* data, size_t size);

void fuzz_r2_parser(const uint8_t* data, size_t size);
void fuzz_names(const uint8_t* data, size_t size);
void fuzz_cli(const uint8_t* data, size_t size);
void fuzz_vdu(const uint8_t* data, size_t size);
void fuzz_key_decoder(const uint8_t* data, size_t size);
void fuzz_heap(const uint8_t* data, size_t size);
void fuzz_gdb_packets(const uint8_t* data, size_t size);
void fuzz_cpu_backends(const uint8_t* data, size_t size);
void fuzz_dos_paths(const uint8_t* data, size_t size);
void fuzz_armreg(const uint8_t* data, size_t size);
void fuzz_file_header(const uint8_t* data, size_t size);
void fuzz_wire_trace(const uint8_t* data, size_t size);
void fuzz_card_os(const uint8_t* data, size_t size);

struct Entry {
  const char* name;
  Target fn;
};

// One per line, so that targets added side by side merge cleanly.
inline constexpr Entry kTargets[] = {
    {"r2_parser", fuzz_r2_parser},
    {"names", fuzz_names},
    {"cli", fuzz_cli},
    {"vdu", fuzz_vdu},
    {"key_decoder", fuzz_key_decoder},
    {"heap", fuzz_heap},
    {"gdb_packets", fuzz_gdb_packets},
    {"cpu_backends", fuzz_cpu_backends},
    {"dos_paths", fuzz_dos_paths},
    {"armreg", fuzz_armreg},
    {"file_header", fuzz_file_header},
    {"wire_trace", fuzz_wire_trace},
    {"card_os", fuzz_card_os},
};

// A broken promise of a target: reported as a crash, so that libFuzzer keeps the input.
[[noreturn]] void broken(const char* what);

}  // namespace fuzz
