// libFuzzer target: any bytes as a configuration file, read by the real file services into
// the file list of a run. A model of the line rules, which sees the whole data at once instead
// of 128-byte blocks, says what the list or the error must be; any difference, crash or
// undefined behaviour is a finding.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/file_list.h"
#include "app/program_counters.h"
#include "files/system_file_services.h"

namespace merivol {
namespace {

constexpr std::size_t kLongestLine = 32750;

// The line rules on the whole data: a CR ends a line and takes an LF right after it along,
// the first 0x1A ends the data, nothing else is special.
class LineModel {
 public:
  explicit LineModel(std::string_view bytes) : data_(bytes.substr(0, bytes.find('\x1a'))) {}

  bool at_end() const { return next_ >= data_.size(); }

  // The next line; a line too long to read raises "line too long" at call site `pc`.
  std::string read_line(ProgramCounter pc) {
    const std::size_t cr = data_.find('\r', next_);
    const std::size_t end = cr == std::string_view::npos ? data_.size() : cr;
    const std::string_view line = data_.substr(next_, end - next_);
    if (line.size() > kLongestLine) throw RunTimeError{ErrorCode::kLineTooLong, pc};
    next_ = end;
    if (cr != std::string_view::npos && ++next_ < data_.size() && data_[next_] == '\n') ++next_;
    return std::string(line);
  }

 private:
  std::string_view data_;
  std::size_t next_ = 0;
};

// What reading the list gives: the list, nothing (too few files), or the error.
using ListResult = std::variant<std::optional<FileList>, RunTimeError>;

// The list rules over the model: line 1 dropped, entry 1 taken even when empty, then up to
// nine more entries, ending before the first empty one.
std::optional<FileList> model_list(LineModel& lines) {
  namespace site = call_site;
  if (!lines.at_end()) lines.read_line(site::kReadLine1);
  FileList list(2);
  if (!lines.at_end()) list[0] = lines.read_line(site::kReadEntry1);
  if (lines.at_end()) return std::nullopt;
  list[1] = lines.read_line(site::kReadEntry2);
  if (list[1].empty()) return std::nullopt;
  for (int k = 2; k < kMaxFiles && !lines.at_end(); ++k) {
    std::string entry = lines.read_line(site::next_entry_sites(k).read_entry);
    if (entry.empty()) break;
    list.push_back(std::move(entry));
  }
  return list;
}

ListResult expected_result(std::string_view bytes) {
  LineModel lines(bytes);
  try {
    return model_list(lines);
  } catch (const RunTimeError& error) {
    return error;
  }
}

// The bytes as a file that the file services open by name, like any configuration file.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("merivol-config", 0)) {
    if (fd_ < 0) __builtin_trap();
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const std::string& hold(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) __builtin_trap();
    for (std::size_t done = 0; done < size;) {
      const ssize_t written = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (written <= 0) __builtin_trap();
      done += static_cast<std::size_t>(written);
    }
    return name_;
  }

 private:
  int fd_;
  std::string name_;
};

ListResult actual_result(const std::string& name) {
  SystemFileServices files;
  try {
    files.open_input(name, kConfigFile);
    return read_file_list(files, kConfigFile);
  } catch (const RunTimeError& error) {
    return error;
  }
}

std::string shown(const ListResult& result) {
  if (const auto* error = std::get_if<RunTimeError>(&result)) {
    return "Error " + std::to_string(code_number(error->code)) +
           " at pgm-ctr: " + std::to_string(error->program_counter);
  }
  const auto& list = std::get<std::optional<FileList>>(result);
  if (!list) return "too few files";
  std::string text = std::to_string(list->size()) + " files:";
  for (const std::string& entry : *list) text += " [" + entry + "]";
  return text;
}

bool same(const ListResult& a, const ListResult& b) {
  if (a.index() != b.index()) return false;
  if (const auto* error = std::get_if<RunTimeError>(&a)) {
    const auto& other = std::get<RunTimeError>(b);
    return error->code == other.code && error->program_counter == other.program_counter;
  }
  return std::get<0>(a) == std::get<0>(b);
}

// What holds for every list, whatever the model says.
bool well_formed(const ListResult& result) {
  const auto* list = std::get_if<std::optional<FileList>>(&result);
  if (list == nullptr || !*list) return true;
  if ((*list)->size() < 2 || (*list)->size() > static_cast<std::size_t>(kMaxFiles)) return false;
  for (std::size_t k = 0; k < (*list)->size(); ++k) {
    const std::string& entry = (**list)[k];
    if (entry.find_first_of("\r\x1a") != std::string::npos) return false;
    if (k > 0 && entry.empty()) return false;
  }
  return true;
}

}  // namespace
}  // namespace merivol

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace merivol;
  static MemoryFile file;
  const ListResult actual = actual_result(file.hold(data, size));
  const ListResult expected =
      expected_result(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!same(actual, expected) || !well_formed(actual)) {
    std::fprintf(stderr, "read:     %s\nexpected: %s\n", shown(actual).c_str(),
                 shown(expected).c_str());
    __builtin_trap();
  }
  return 0;
}
