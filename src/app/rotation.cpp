#include "app/rotation.h"

#include <algorithm>
#include <array>
#include <span>

#include "app/program_counters.h"

namespace merivol {

void rotate_files(const FileList& list, FileServices& files) {
  const int n = static_cast<int>(list.size());
  auto rename_step = [&](int step, std::string_view existing, std::string_view new_name) {
    at(call_site::rename_step(n, step), [&] { files.rename_file(existing, new_name); });
  };

  rename_step(1, list[0], kTemporaryName);
  for (int k = 2; k <= n; ++k) rename_step(k, list[k - 1], list[k - 2]);
  rename_step(n + 1, kTemporaryName, list[n - 1]);

  // Every name the chain gave or took, so that each directory it changed is flushed.
  std::array<std::string_view, kMaxFiles + 1> renamed{kTemporaryName};
  std::copy(list.begin(), list.end(), renamed.begin() + 1);
  at(call_site::kMakeRenamesDurable,
     [&] { files.make_renames_durable(std::span(renamed).first(n + 1)); });
}

}  // namespace merivol
