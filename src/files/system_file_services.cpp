/*
 * Carries out file requests by number and by name. An open checks the request, opens the host file
 * and adds an entry to a list; reading, asking the length and closing then find that entry by its
 * number. Renames work on a set of directories instead: the hold calls hand the names to set_,
 * which rename_file and make_renames_durable then use, and close_all releases it.
 */
#include "files/system_file_services.h"

#include <algorithm>

#include "files/device_names.h"
#include "files/file_names.h"
#include "files/host_files.h"
#include "files/open_file.h"
#include "files/others_reach.h"
#include "files/out_of_memory.h"
#include "files/renaming.h"

namespace merivol {

SystemFileServices::SystemFileServices(ShareLocks share_locks) : set_(share_locks) {}
// Defined here, where OpenFile is a complete type: the header only declares it, and destroying the
// list's unique_ptrs needs its destructor.
SystemFileServices::~SystemFileServices() = default;

std::vector<SystemFileServices::NumberedFile>::iterator SystemFileServices::entry_of(
    FileNumber number) {
  return std::find_if(open_files_.begin(), open_files_.end(),
                      [number](const NumberedFile& entry) { return entry.number == number; });
}

void SystemFileServices::check_open_request(std::string_view name, FileNumber number) {
  if (is_bad_open_name(name)) raise(ErrorCode::kBadFileName);
  // A second entry with the same number could not be reached, since entry_of stops at the first
  // match.
  if (entry_of(number) != open_files_.end()) raise(ErrorCode::kFileNumberAlreadyOpen);
}

OpenFile& SystemFileServices::open_file(FileNumber number) {
  const auto found = entry_of(number);
  if (found == open_files_.end()) raise(ErrorCode::kFileNumberNotOpen);
  return *found->file;
}

void SystemFileServices::open_probe(std::string_view name, FileNumber number) {
  out_of_memory_as_failure([&] {
    check_open_request(name, number);
    // The host file is opened before the entry is added, so a failed open leaves the number free.
    open_files_.push_back({number, OpenFile::for_probe(open_for_probe(name))});
  });
}

void SystemFileServices::open_input(std::string_view name, FileNumber number) {
  out_of_memory_as_failure([&] {
    check_open_request(name, number);
    // A device name is settled before the host's files are tried: the keyboard gets an entry with
    // no host file opened, and another device is refused.
    if (const std::optional<DeviceKind> device = device_named(name)) {
      if (*device != DeviceKind::kKeyboard) raise(ErrorCode::kWrongDeviceUse);
      open_files_.push_back({number, OpenFile::for_keyboard()});
      return;
    }
    open_files_.push_back({number, OpenFile::for_input(open_for_input(name))});
  });
}

bool SystemFileServices::at_end(FileNumber number) { return open_file(number).at_end(); }

ByteString SystemFileServices::read_line(FileNumber number) {
  return out_of_memory_as_failure([&] { return open_file(number).read_line(); });
}

std::uint32_t SystemFileServices::file_length(FileNumber number) {
  return open_file(number).length();
}

void SystemFileServices::close_file(FileNumber number) {
  const auto found = entry_of(number);
  if (found == open_files_.end()) return;
  // Taken out of the list before the close, so the number is already free if the close fails. The
  // move comes before the erase, which destroys the entry and makes `found` invalid.
  const std::unique_ptr<OpenFile> file = std::move(found->file);
  open_files_.erase(found);
  file->close();
}

void SystemFileServices::delete_file(std::string_view name) {
  out_of_memory_as_failure([&] {
    if (holds_nul(name)) raise(ErrorCode::kBadFileName);
    delete_host_file(name);
  });
}

void SystemFileServices::hold(std::span<const std::string_view> names, LeftShareLocks left) {
  out_of_memory_as_failure([&] {
    // A name no rename accepts is never renamed, so its directory is no part of the set.
    std::vector<std::string_view> usable;
    // Of three names with the second unusable, the first and third go on in their order, and the
    // second raises nothing here.
    for (const std::string_view name : names) {
      if (!is_bad_rename_name(name)) usable.push_back(name);
    }
    refuse_entries_others_could_change(usable);
    set_.hold(usable, left);
  });
}

void SystemFileServices::hold_set(std::span<const std::string_view> names) {
  hold(names, LeftShareLocks::kRefuse);
}

std::vector<std::string> SystemFileServices::hold_set_clearing_share_locks(
    std::span<const std::string_view> names) {
  hold(names, LeftShareLocks::kClear);
  return set_.share_locks_cleared();
}

std::string SystemFileServices::share_lock_in_the_way() const {
  return set_.share_lock_in_the_way();
}

void SystemFileServices::rename_file(std::string_view existing_name, std::string_view new_name) {
  out_of_memory_as_failure([&] {
    // Both names pass the same test that hold uses to drop names, so a name left out of the set
    // for that reason never gets as far as a rename.
    if (is_bad_rename_name(new_name)) raise(ErrorCode::kBadFileName);
    if (is_bad_rename_name(existing_name)) raise(ErrorCode::kBadFileName);
    rename_without_replacing(existing_name, new_name, set_);
  });
}

void SystemFileServices::make_renames_durable(std::span<const std::string_view> names) {
  out_of_memory_as_failure([&] { set_.flush(names); });
}

// Each handle goes with its entry and closes itself, ignoring a failure: the process is ending,
// and a failed close changes nothing for it.
void SystemFileServices::close_all() noexcept {
  open_files_.clear();
  set_.release();
  forget_checked_directories();
}

}  // namespace merivol
