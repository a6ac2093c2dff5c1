#include "app/rotation.h"

#include <algorithm>
#include <array>
#include <span>

#include "app/program_counters.h"
#include "app/rename_chain.h"

namespace merivol {

void rotate_files(const FileList& list, FileServices& files) {
  const int n = static_cast<int>(list.size());
  // Every name the chain gives or takes, by its position in the chain.
  std::array<std::string_view, kMaxFiles + 1> names{chain::kTemporaryName};
  std::copy(list.begin(), list.end(), names.begin() + 1);
  const std::span<const std::string_view> set = std::span(names).first(chain::slot(n + 1));

  // No other run or recovery renames these names while the chain runs; when one is at it,
  // step 1 cannot begin.
  at(call_site::rename_step(n, 1), [&] { files.hold_set(set); });
  for (int k = 1; k <= chain::step_count(n); ++k) {
    const chain::Step step = chain::step(k, n);
    at(call_site::rename_step(n, k), [&] {
      files.rename_file(names[chain::slot(step.source)], names[chain::slot(step.target)]);
    });
  }

  // Each directory the chain changed is flushed.
  at(call_site::kMakeRenamesDurable, [&] { files.make_renames_durable(set); });
}

}  // namespace merivol
