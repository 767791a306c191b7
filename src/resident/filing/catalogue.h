// The filing system's own place (current drive, directory and library list, never written
// back to DOS), attributes, directories, directory searches and the library search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "resident/filing/filing_state.h"

namespace resident {

struct Zembrin;

constexpr std::string_view kDefaultLibrary = ".\\;C:\\bin\\;C:\\ARM\\LIBRARY\\;";

int adfs_init(Zembrin& z);

void adfs_get_cdr(const Zembrin& z, uint16_t& drive);
int adfs_set_cdr(Zembrin& z, uint16_t drive);
void adfs_get_cdir(const Zembrin& z, std::string& dir);
// The name ends in a level separator ('\', or '.' with ADFS names).
int adfs_set_cdir(Zembrin& z, std::string_view name);

int adfs_get_atts(Zembrin& z, std::string_view name, AdfsAtts& atts);
int adfs_set_atts(Zembrin& z, std::string_view name, const AdfsAtts& atts);
void atts_to_dos_mask(const AdfsAtts& atts, uint8_t& mask);

int adfs_mkdir(Zembrin& z, std::string_view name);
int adfs_rmdir(Zembrin& z, std::string_view name);
int adfs_rename(Zembrin& z, std::string_view old_name, std::string_view new_name);
int adfs_flush(Zembrin& z);

// Full names of what is found ("C:\ARM\DEMO.AXE"). Every adfs_find, found or not, is ended
// with adfs_find_end.
int adfs_find(Zembrin& z, std::string_view pattern, const AdfsAtts& atts, std::string& full);
int adfs_find_next(Zembrin& z, std::string& full);
int adfs_find_end(Zembrin& z);

int adfs_set_lib(Zembrin& z, std::string_view list);
void adfs_get_lib(const Zembrin& z, std::string& list);
bool lib_list_ok(const Zembrin& z, std::string_view list);
// The next entry from `pos` as a drive and a directory ending in '\'.
int lib_next_entry(const Zembrin& z, std::string_view list, uint16_t& pos, int& drive,
                   std::string& dir);

int adfs_find_lib_start(Zembrin& z, std::string_view name, const AdfsAtts& atts);
int adfs_find_lib_next(Zembrin& z, std::string& full);
int adfs_find_lib_end(Zembrin& z);

void debug_print_adfs_state(Zembrin& z);

}  // namespace resident
