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

  // Every name the chain gives or takes.
  std::array<std::string_view, kMaxFiles + 1> names{kTemporaryName};
  std::copy(list.begin(), list.end(), names.begin() + 1);
  const std::span<const std::string_view> set = std::span(names).first(n + 1);

  // No other run or recovery renames these names while the chain runs; when one is at it,
  // step 1 cannot begin.
  at(call_site::rename_step(n, 1), [&] { files.hold_set(set); });
  rename_step(1, list[0], kTemporaryName);
  for (int k = 2; k <= n; ++k) rename_step(k, list[k - 1], list[k - 2]);
  rename_step(n + 1, kTemporaryName, list[n - 1]);

  // Each directory the chain changed is flushed.
  at(call_site::kMakeRenamesDurable, [&] { files.make_renames_durable(set); });
}

}  // namespace merivol
