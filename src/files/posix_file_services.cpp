#include "files/posix_file_services.h"

namespace merivol {

class OpenFile {};

PosixFileServices::PosixFileServices() = default;
PosixFileServices::~PosixFileServices() = default;

void PosixFileServices::open_probe(std::string_view, FileNumber) {
  throw OperationFailure{ErrorCode::kAccessDenied};
}
void PosixFileServices::open_input(std::string_view, FileNumber) {
  throw OperationFailure{ErrorCode::kFileNotFound};
}
bool PosixFileServices::at_end(FileNumber) { return true; }
std::string PosixFileServices::read_line(FileNumber) { return {}; }
std::uint32_t PosixFileServices::file_length(FileNumber) { return 0; }
void PosixFileServices::close_file(FileNumber) {}
void PosixFileServices::delete_file(std::string_view) {}
void PosixFileServices::rename_file(std::string_view, std::string_view) {}
void PosixFileServices::close_all() noexcept {}

}  // namespace merivol
