#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "errors/failure.h"
#include "files/file_services.h"
#include "files/read_block.h"

namespace merivol::testing {

// What a file service was asked to do.
enum class FileOperation {
  kOpenProbe,
  kOpenInput,
  kAtEnd,
  kReadLine,
  kFileLength,
  kCloseFile,
  kDeleteFile,
  kHoldSet,
  kRenameFile,
  kMakeRenamesDurable,
  kCloseAll,
};

// One call as it was made: the operation and the names it was given, in order.
struct FileCall {
  FileOperation operation;
  std::vector<std::string> names;
  friend bool operator==(const FileCall&, const FileCall&) = default;
};

void PrintTo(FileOperation operation, std::ostream* out);
void PrintTo(const FileCall& call, std::ostream* out);

// File services over files held in memory, the same on every host, for tests of the run
// sequence that need no file system. They behave as the real ones do where the run sequence
// can tell: the same name checks, a missing probe file made empty, lines read by the real
// read block and line reader, a rename that never replaces a name, the set and the flush
// accepted. Any call can be made to
// fail with a chosen code, and every call is recorded.
class ScriptedFileServices final : public FileServices {
 public:
  // Names and contents of the files there are before the first call.
  explicit ScriptedFileServices(std::map<std::string, std::string> files = {})
      : files_(std::move(files)) {}

  // The call numbered `call` (1 for the first, counted over every operation) raises `code`
  // and does nothing else. close_all cannot fail: like the real one, it ignores the fault.
  void fail_call(std::size_t call, ErrorCode code) { faults_[call] = code; }

  // Every call so far, a failed one too.
  const std::vector<FileCall>& calls() const { return calls_; }
  // The files as the calls so far left them.
  const std::map<std::string, std::string>& files() const { return files_; }

  void open_probe(std::string_view name, FileNumber number) override;
  void open_input(std::string_view name, FileNumber number) override;
  bool at_end(FileNumber number) override;
  std::string read_line(FileNumber number) override;
  std::uint32_t file_length(FileNumber number) override;
  void close_file(FileNumber number) override;
  void delete_file(std::string_view name) override;
  void hold_set(std::span<const std::string_view> names) override;
  std::vector<std::string> hold_set_clearing_share_locks(
      std::span<const std::string_view> names) override;
  std::string share_lock_in_the_way() const override { return {}; }
  void rename_file(std::string_view existing_name, std::string_view new_name) override;
  void make_renames_durable(std::span<const std::string_view> names) override;
  void close_all() noexcept override;

 private:
  // The bytes of a file as they were when it was opened, read from the front.
  class MemoryBytes final : public ByteSource {
   public:
    explicit MemoryBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    std::size_t read(std::span<char> buffer) override;
    std::size_t size() const { return bytes_.size(); }

   private:
    std::string bytes_;
    std::size_t next_ = 0;
  };
  // An open number: an input file is read through a read block and the real line reader.
  struct OpenData {
    explicit OpenData(std::string bytes) : source(std::move(bytes)) {}
    MemoryBytes source;
    std::optional<ReadBlock> block;
  };

  // Records the call and raises its scripted fault, if it has one.
  void begin(FileOperation operation, std::vector<std::string> names = {});
  void check_open_request(std::string_view name, FileNumber number) const;
  // Opens the file `name` as `number`, after check_open_request.
  OpenData& open(std::string_view name, FileNumber number);
  OpenData& open_data(FileNumber number);
  ReadBlock& input_block(FileNumber number);

  std::map<std::string, std::string> files_;
  std::map<FileNumber, std::unique_ptr<OpenData>> open_;
  std::map<std::size_t, ErrorCode> faults_;
  std::vector<FileCall> calls_;
};

}  // namespace merivol::testing
