#include "app/file_list.h"

#include "app/program_counters.h"

namespace merivol {

std::optional<FileList> read_file_list(FileServices& files, FileNumber config_file) {
  namespace site = call_site;
  auto at_end = [&](ProgramCounter pc) {
    return at(pc, [&] { return files.at_end(config_file); });
  };
  auto read_line = [&](ProgramCounter pc) {
    return at(pc, [&] { return files.read_line(config_file); });
  };

  // Line 1 is not used.
  if (!at_end(site::kAtEndBeforeLine1)) read_line(site::kReadLine1);

  FileList list(2);
  if (!at_end(site::kAtEndBeforeEntry1)) list[0] = read_line(site::kReadEntry1);
  if (at_end(site::kAtEndAfterEntry1)) return std::nullopt;
  if (!at_end(site::kAtEndBeforeEntry2)) list[1] = read_line(site::kReadEntry2);
  if (list[1].empty()) return std::nullopt;

  for (int k = 2; k < kMaxFiles; ++k) {
    const auto& sites = site::next_entry_sites(k);
    if (at_end(sites.at_end_ending_list)) break;
    ByteString entry;
    if (!at_end(sites.at_end_before_entry)) entry = read_line(sites.read_entry);
    if (entry.empty()) break;
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace merivol
