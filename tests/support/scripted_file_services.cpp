#include "support/scripted_file_services.h"

namespace merivol::testing {
namespace {

constexpr char kCarriageReturn = '\x0D';
constexpr char kLineFeed = '\x0A';
constexpr char kEndOfData = '\x1A';

std::vector<std::string> as_names(std::span<const std::string_view> names) {
  return {names.begin(), names.end()};
}

}  // namespace

void PrintTo(FileOperation operation, std::ostream* out) {
  static constexpr const char* kNames[] = {
      "open_probe",  "open_input",           "at_end",      "read_line",
      "file_length", "close_file",           "delete_file", "hold_set",
      "rename_file", "make_renames_durable", "close_all"};
  *out << kNames[static_cast<int>(operation)];
}

void PrintTo(const FileCall& call, std::ostream* out) {
  PrintTo(call.operation, out);
  *out << "(";
  for (std::size_t k = 0; k < call.names.size(); ++k) {
    *out << (k == 0 ? "\"" : ", \"") << call.names[k] << "\"";
  }
  *out << ")";
}

void ScriptedFileServices::begin(FileOperation operation, std::vector<std::string> names) {
  calls_.push_back({operation, std::move(names)});
  const auto fault = faults_.find(calls_.size());
  if (fault != faults_.end()) raise(fault->second);
}

void ScriptedFileServices::open(std::string_view name, FileNumber number) {
  if (open_.contains(number)) raise(ErrorCode::kFileNumberAlreadyOpen);
  open_[number] = OpenData{files_.at(std::string(name))};
}

ScriptedFileServices::OpenData& ScriptedFileServices::open_data(FileNumber number) {
  const auto found = open_.find(number);
  if (found == open_.end()) raise(ErrorCode::kFileNumberNotOpen);
  return found->second;
}

void ScriptedFileServices::open_probe(std::string_view name, FileNumber number) {
  begin(FileOperation::kOpenProbe, {std::string(name)});
  files_.try_emplace(std::string(name));
  open(name, number);
}

void ScriptedFileServices::open_input(std::string_view name, FileNumber number) {
  begin(FileOperation::kOpenInput, {std::string(name)});
  if (!files_.contains(std::string(name))) raise(ErrorCode::kFileNotFound);
  open(name, number);
}

bool ScriptedFileServices::at_end(FileNumber number) {
  begin(FileOperation::kAtEnd);
  const OpenData& data = open_data(number);
  return data.next == data.bytes.size() || data.bytes[data.next] == kEndOfData;
}

std::string ScriptedFileServices::read_line(FileNumber number) {
  begin(FileOperation::kReadLine);
  OpenData& data = open_data(number);
  const std::string& bytes = data.bytes;
  const std::size_t start = data.next;
  std::size_t end = start;
  while (end < bytes.size() && bytes[end] != kCarriageReturn && bytes[end] != kEndOfData) ++end;
  if (end == start && (end == bytes.size() || bytes[end] == kEndOfData)) {
    raise(ErrorCode::kReadPastEnd);
  }
  data.next = end;
  if (data.next < bytes.size() && bytes[data.next] == kCarriageReturn) {
    ++data.next;
    if (data.next < bytes.size() && bytes[data.next] == kLineFeed) ++data.next;
  }
  return bytes.substr(start, end - start);
}

std::uint32_t ScriptedFileServices::file_length(FileNumber number) {
  begin(FileOperation::kFileLength);
  return static_cast<std::uint32_t>(open_data(number).bytes.size());
}

void ScriptedFileServices::close_file(FileNumber number) {
  begin(FileOperation::kCloseFile);
  open_.erase(number);
}

void ScriptedFileServices::delete_file(std::string_view name) {
  begin(FileOperation::kDeleteFile, {std::string(name)});
  if (files_.erase(std::string(name)) == 0) raise(ErrorCode::kFileNotFound);
}

void ScriptedFileServices::hold_set(std::span<const std::string_view> names) {
  begin(FileOperation::kHoldSet, as_names(names));
}

void ScriptedFileServices::rename_file(std::string_view existing_name, std::string_view new_name) {
  begin(FileOperation::kRenameFile, {std::string(existing_name), std::string(new_name)});
  const auto existing = files_.find(std::string(existing_name));
  if (existing == files_.end()) raise(ErrorCode::kFileNotFound);
  if (files_.contains(std::string(new_name))) raise(ErrorCode::kNewNameInUse);
  std::string bytes = std::move(existing->second);
  files_.erase(existing);
  files_.emplace(new_name, std::move(bytes));
}

void ScriptedFileServices::make_renames_durable(std::span<const std::string_view> names) {
  begin(FileOperation::kMakeRenamesDurable, as_names(names));
}

void ScriptedFileServices::close_all() noexcept {
  try {
    begin(FileOperation::kCloseAll);
  } catch (const RunTimeError&) {
    // A failed close at the end changes nothing, here as in the real services.
  }
  open_.clear();
}

}  // namespace merivol::testing
