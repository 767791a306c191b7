// The DOS file services, one function each, over INT 21h. Names go to DOS from the name
// buffer of the data segment; data buffers are near offsets in that segment.
#pragma once

#include <cstdint>
#include <string_view>

namespace resident {

struct Zembrin;

int dosfile_create(Zembrin& z, std::string_view name, uint16_t mode, uint16_t& handle);
int dosfile_delete(Zembrin& z, std::string_view name);
int dosfile_open(Zembrin& z, std::string_view name, uint16_t mode, uint16_t& handle);
int dosfile_close(Zembrin& z, uint16_t handle);
int dosfile_length(Zembrin& z, uint16_t handle, uint32_t& length);
int dosfile_read(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done);
int dosfile_write(Zembrin& z, uint16_t handle, uint16_t buffer, uint16_t count, uint16_t& done);
// 4400h: a character device has bit 7 of its information set, a disc file its drive.
int dosfile_device_info(Zembrin& z, uint16_t handle, uint16_t& info);
// Marks the file not written (4400h, 4401h bit 6), so that DOS records nothing of it when
// it is closed: a save that failed does not take the place of the file it was to replace.
void dosfile_mark_unwritten(Zembrin& z, uint16_t handle);
// whence: 0 from the start, 1 from the current position, 2 from the end.
int dosfile_seek(Zembrin& z, uint16_t handle, uint32_t position, uint8_t whence,
                 uint32_t& new_position);

// Puts a name in DOS name buffer 1 (or 2) and points DS:DX (or ES:DI) at it; false when
// it would not fit the buffer.
bool dos_name_arg(Zembrin& z, std::string_view name, uint16_t buffer, uint16_t& reg);

}  // namespace resident
