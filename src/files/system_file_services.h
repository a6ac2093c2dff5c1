#pragma once

#include <memory>
#include <vector>

#include "files/file_services.h"
#include "files/set_directories.h"

namespace merivol {

class OpenFile;

// The file services on the file system of the host the program runs on (files/host_files.h
// and the headers beside it): the table of open file numbers, the name checks, the device
// names and the read block are the same on every host. Names are passed on as given. Tests
// have a scripted stand-in for it.
class SystemFileServices final : public FileServices {
 public:
  // merivol-recover makes its share locks everywhere (files/set_directories.h).
  explicit SystemFileServices(ShareLocks share_locks = ShareLocks::kWhereOtherViewsReach);
  ~SystemFileServices() override;
  SystemFileServices(const SystemFileServices&) = delete;
  SystemFileServices& operator=(const SystemFileServices&) = delete;

  void open_probe(std::string_view name, FileNumber number) override;
  void open_input(std::string_view name, FileNumber number) override;
  bool at_end(FileNumber number) override;
  ByteString read_line(FileNumber number) override;
  std::uint32_t file_length(FileNumber number) override;
  void close_file(FileNumber number) override;
  void delete_file(std::string_view name) override;
  void hold_set(std::span<const std::string_view> names) override;
  std::vector<std::string> hold_set_clearing_share_locks(
      std::span<const std::string_view> names) override;
  std::string share_lock_in_the_way() const override;
  void rename_file(std::string_view existing_name, std::string_view new_name) override;
  void make_renames_durable(std::span<const std::string_view> names) override;
  void close_all() noexcept override;

 private:
  // Raises "bad file name" or "file number already open" before an open.
  void check_open_request(std::string_view name, FileNumber number);
  // The open file of `number`; raises "file number not open" when it is free.
  OpenFile& open_file(FileNumber number);
  void hold(std::span<const std::string_view> names, LeftShareLocks left);

  // One entry for each open number. The program opens one file at a time, so a search of a
  // short list serves, and needs no part of the C++ library beyond its headers.
  struct NumberedFile {
    FileNumber number;
    std::unique_ptr<OpenFile> file;
  };
  std::vector<NumberedFile>::iterator entry_of(FileNumber number);
  std::vector<NumberedFile> open_files_;
  SetDirectories set_;
};

}  // namespace merivol
