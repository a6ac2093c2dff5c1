/*
 * Answers the file-service calls from a map of names to bytes. The operations defined here go
 * through begin first, which logs the call and may throw its scripted fault; only after that are
 * arguments checked and maps changed. Opening copies a file's bytes into an entry under the file
 * number, so a later delete or rename does not alter what that number reads. Input lines are then
 * drawn from this copy through a ReadBlock.
 */
#include "support/scripted_file_services.h"

#include <algorithm>

#include "files/file_names.h"
#include "files/line_reading.h"

namespace merivol::testing {
namespace {

std::vector<std::string> as_names(std::span<const std::string_view> names) {
  return {names.begin(), names.end()};
}

}  // namespace

void PrintTo(FileOperation operation, std::ostream* out) {
  // Indexed by the enumerator's value, so the order must follow FileOperation: kAtEnd is 2 and
  // gives "at_end".
  static constexpr const char* kNames[] = {
      "open_probe",  "open_input",           "at_end",      "read_line",
      "file_length", "close_file",           "delete_file", "hold_set",
      "rename_file", "make_renames_durable", "close_all"};
  *out << kNames[static_cast<int>(operation)];
}

void PrintTo(const FileCall& call, std::ostream* out) {
  PrintTo(call.operation, out);
  *out << "(";
  // A rename of a to b prints as rename_file("a", "b"); a call without names prints as
  // close_all().
  for (std::size_t k = 0; k < call.names.size(); ++k) {
    *out << (k == 0 ? "\"" : ", \"") << call.names[k] << "\"";
  }
  *out << ")";
}

void ScriptedFileServices::begin(FileOperation operation, std::vector<std::string> names) {
  // Pushed before the lookup, so the size is this call's own number counted from 1: after two
  // earlier calls it is 3 and matches fail_call(3, ...).
  calls_.push_back({operation, std::move(names)});
  const auto fault = faults_.find(calls_.size());
  if (fault != faults_.end()) raise(fault->second);
}

std::size_t ScriptedFileServices::MemoryBytes::read(std::span<char> buffer) {
  // Ten bytes read through a buffer of four come as 4, 4, 2 and then 0, which marks the end.
  const std::size_t count = std::min(buffer.size(), bytes_.size() - next_);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(next_), count, buffer.begin());
  next_ += count;
  return count;
}

void ScriptedFileServices::check_open_request(std::string_view name, FileNumber number) const {
  // The name is judged before the number, so a bad name on an open number reports kBadFileName.
  if (is_bad_open_name(name)) raise(ErrorCode::kBadFileName);
  if (open_.contains(number)) raise(ErrorCode::kFileNumberAlreadyOpen);
}

ScriptedFileServices::OpenData& ScriptedFileServices::open(std::string_view name,
                                                           FileNumber number) {
  // at() throws std::out_of_range for an unknown name, so callers make sure that the file exists
  // first.
  auto& data = open_[number] = std::make_unique<OpenData>(files_.at(std::string(name)));
  return *data;
}

ScriptedFileServices::OpenData& ScriptedFileServices::open_data(FileNumber number) {
  const auto found = open_.find(number);
  if (found == open_.end()) raise(ErrorCode::kFileNumberNotOpen);
  return *found->second;
}

ReadBlock& ScriptedFileServices::input_block(FileNumber number) {
  OpenData& data = open_data(number);
  // As the real files: a probe has no read block, and reading it is a malformed request.
  if (!data.block) raise(ErrorCode::kInternalFailure);
  return *data.block;
}

void ScriptedFileServices::open_probe(std::string_view name, FileNumber number) {
  begin(FileOperation::kOpenProbe, {std::string(name)});
  check_open_request(name, number);
  // Keeps the contents of an existing file and makes a new name empty. It follows the checks, so a
  // refused request creates nothing.
  files_.try_emplace(std::string(name));
  open(name, number);
}

void ScriptedFileServices::open_input(std::string_view name, FileNumber number) {
  begin(FileOperation::kOpenInput, {std::string(name)});
  check_open_request(name, number);
  if (!files_.contains(std::string(name))) raise(ErrorCode::kFileNotFound);
  OpenData& data = open(name, number);
  // Only input files get a block; input_block relies on this to tell them from probes.
  data.block.emplace(data.source);
  data.block->fill();
}

bool ScriptedFileServices::at_end(FileNumber number) {
  begin(FileOperation::kAtEnd);
  return at_data_end(input_block(number));
}

std::string ScriptedFileServices::read_line(FileNumber number) {
  begin(FileOperation::kReadLine);
  return read_next_line(input_block(number));
}

std::uint32_t ScriptedFileServices::file_length(FileNumber number) {
  begin(FileOperation::kFileLength);
  // The whole length of the copy taken at opening, however much has been read; it works for probes
  // too.
  return static_cast<std::uint32_t>(open_data(number).source.size());
}

void ScriptedFileServices::close_file(FileNumber number) {
  begin(FileOperation::kCloseFile);
  // Closing a number that is not open does nothing.
  open_.erase(number);
}

void ScriptedFileServices::delete_file(std::string_view name) {
  begin(FileOperation::kDeleteFile, {std::string(name)});
  if (files_.erase(std::string(name)) == 0) raise(ErrorCode::kFileNotFound);
}

void ScriptedFileServices::hold_set(std::span<const std::string_view> names) {
  begin(FileOperation::kHoldSet, as_names(names));
}

// No share of its own: nothing is ever left to clear.
std::vector<std::string> ScriptedFileServices::hold_set_clearing_share_locks(
    std::span<const std::string_view> names) {
  // Logged as one kHoldSet call, so a test cannot tell the two apart in calls().
  hold_set(names);
  return {};
}

void ScriptedFileServices::rename_file(std::string_view existing_name, std::string_view new_name) {
  begin(FileOperation::kRenameFile, {std::string(existing_name), std::string(new_name)});
  if (is_bad_rename_name(new_name) || is_bad_rename_name(existing_name)) {
    raise(ErrorCode::kBadFileName);
  }
  const auto existing = files_.find(std::string(existing_name));
  if (existing == files_.end()) raise(ErrorCode::kFileNotFound);
  // A rename to the same name ends here as well, since the old entry is still in the map.
  if (files_.contains(std::string(new_name))) raise(ErrorCode::kNewNameInUse);
  // The bytes are moved out first because erase invalidates the iterator.
  std::string bytes = std::move(existing->second);
  files_.erase(existing);
  files_.emplace(new_name, std::move(bytes));
}

void ScriptedFileServices::make_renames_durable(std::span<const std::string_view> names) {
  begin(FileOperation::kMakeRenamesDurable, as_names(names));
}

void ScriptedFileServices::close_all() noexcept {
  // An exception leaving this noexcept function would end the program. The clear stands after the
  // handler so that the numbers are closed even when a fault was scripted.
  try {
    begin(FileOperation::kCloseAll);
  } catch (const RunTimeError&) {
    // A failed close at the end changes nothing, here as in the real services.
  }
  open_.clear();
}

}  // namespace merivol::testing
