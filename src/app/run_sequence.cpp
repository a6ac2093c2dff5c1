/*
 * Carries out one run in order: screen, configuration file, renames, outcome. A missing default
 * file or a short list ends the run early with an ordinary outcome, while failures leave as
 * exceptions. The probe and the real read use the same file number, so the probe has to finish
 * with it first.
 */
#include "app/run_sequence.h"

#include "app/command_tail.h"
#include "app/file_list.h"
#include "app/program_counters.h"
#include "app/rotation.h"

namespace merivol {
namespace {

// The default file counts only when it has content. The probe creates it when it is
// missing, so an empty one is deleted again either way.
bool default_config_file_exists(FileServices& files) {
  namespace site = call_site;
  at(site::kProbeOpen, [&] { files.open_probe(kDefaultConfigName, kConfigFile); });
  if (at(site::kProbeLength, [&] { return files.file_length(kConfigFile); }) == 0) {
    // Both paths close the probe, so the number is free again when open_input takes it.
    at(site::kProbeCloseEmpty, [&] { files.close_file(kConfigFile); });
    at(site::kProbeDelete, [&] { files.delete_file(kDefaultConfigName); });
    return false;
  }
  at(site::kProbeCloseNotEmpty, [&] { files.close_file(kConfigFile); });
  return true;
}

RunOutcome rotate_configured_files(std::string_view command_tail, FileServices& files) {
  std::string_view config_name = config_name_in_tail(command_tail);
  if (config_name.empty()) {
    config_name = kDefaultConfigName;
    if (!default_config_file_exists(files)) return RunOutcome::no_config_file();
  }

  at(call_site::kOpenConfig, [&] { files.open_input(config_name, kConfigFile); });
  const auto list = read_file_list(files, kConfigFile);
  if (!list) return RunOutcome::too_few_files();

  rotate_files(*list, files);
  return RunOutcome::rotated(static_cast<int>(list->size()));
}

}  // namespace

void run_sequence(std::string_view command_tail, FileServices& files, StatusView& view) {
  view.draw_status_screen();
  // The rotation runs while the argument is evaluated, so an exception from it skips show_outcome.
  view.show_outcome(rotate_configured_files(command_tail, files));
}

}  // namespace merivol
