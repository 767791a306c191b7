// The open-file table: ADFS handles 1 to 9, each a DOS file held open by its full name,
// with the extension's nature deciding how load and execution addresses are kept.
#pragma once

#include <cstdint>
#include <string_view>

namespace resident {

struct Zembrin;

// Open modes, as DOS's access codes.
constexpr uint16_t kModeRead = 0;
constexpr uint16_t kModeWrite = 1;
constexpr uint16_t kModeUpdate = 2;

// The bytes in front of a header file's contents.
constexpr uint32_t kHeaderSize = 35;

int adfs_open(Zembrin& z, std::string_view name, uint16_t mode, uint16_t& handle);
int adfs_mk_trunc(Zembrin& z, std::string_view name, uint16_t mode, uint32_t load, uint32_t exec,
                  uint16_t& handle);
// Handle 0 closes every open file.
int adfs_close(Zembrin& z, uint16_t handle);
// Closes a file whose writing failed so that DOS keeps what the name held before.
int adfs_close_unwritten(Zembrin& z, uint16_t handle);
// Whether DOS gave the open file's name to a character device (PRN, CON, NUL, AUX...).
bool adfs_is_device(Zembrin& z, uint16_t handle);
// Buffers are near offsets in the resident's data segment.
int adfs_read(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done);
int adfs_write(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done);
// whence: 0 from the start, 1 from the current position, 2 from the end.
int adfs_lseek(Zembrin& z, uint16_t handle, uint32_t position, uint8_t whence,
               uint32_t& new_position);
int adfs_len(Zembrin& z, uint16_t handle, uint32_t& length);
int adfs_eof(Zembrin& z, uint16_t handle, int& flag);
int adfs_bget(Zembrin& z, uint16_t handle, uint8_t& byte);
int adfs_bput(Zembrin& z, uint16_t handle, uint8_t byte);
int adfs_rm(Zembrin& z, std::string_view name);
int adfs_get_open_mode(Zembrin& z, uint16_t handle, uint16_t& mode);
int adfs_get_load_exec(Zembrin& z, uint16_t handle, uint32_t& load, uint32_t& exec);
int adfs_set_load_exec(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec);
// Around each visit of the coprocessor's world: 0, or -1 if anything failed.
int adfs_save_all_open(Zembrin& z);
int adfs_restore_all_open(Zembrin& z);

bool bad_adfs_handle(const Zembrin& z, uint16_t handle);
bool file_is_open(const Zembrin& z, std::string_view full);
bool file_open_for_writing(const Zembrin& z, std::string_view full);
// The table marked empty, record 0 reserved, nothing closed.
void adfs_files_init(Zembrin& z);

// Extension natures.
constexpr uint16_t kNatureLoad1000 = 1;
constexpr uint16_t kNatureLoad8000 = 2;
constexpr uint16_t kNatureModule = 3;
constexpr uint16_t kNatureData = 4;
constexpr uint16_t kNatureHeader = 5;
constexpr uint16_t kNatureAmpersand = 6;
constexpr uint16_t kNatureRelocatable = 7;

uint16_t extension_nature(std::string_view full);
bool nature_has_header(uint16_t nature);

int header_create(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec);
int header_update(Zembrin& z, uint16_t handle, uint32_t load, uint32_t exec);
int header_read(Zembrin& z, uint16_t handle, uint32_t& load, uint32_t& exec);

}  // namespace resident
