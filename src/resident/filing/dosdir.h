// The DOS directory services, one function each, over INT 21h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace resident {

struct Zembrin;

int dosdir_get_atts(Zembrin& z, std::string_view name, uint8_t& atts);
int dosdir_set_atts(Zembrin& z, std::string_view name, uint8_t atts);
// One search at a time, in the resident's own transfer area; the caller's area comes back
// at dosdir_find_end.
int dosdir_find_first(Zembrin& z, std::string_view pattern, uint8_t mask, std::string& name);
int dosdir_find_next(Zembrin& z, std::string& name);
int dosdir_find_end(Zembrin& z);
// drive: 0 for DOS's current drive, 1 for A; the path comes without drive or leading '\'.
int dosdir_get_cwd(Zembrin& z, uint16_t drive, std::string& path);
void dosdir_get_drive(Zembrin& z, uint16_t& drive);
int dosdir_mkdir(Zembrin& z, std::string_view name);
int dosdir_rmdir(Zembrin& z, std::string_view name);
int dosdir_rename(Zembrin& z, std::string_view old_name, std::string_view new_name);
void dosdir_disk_reset(Zembrin& z);

}  // namespace resident
