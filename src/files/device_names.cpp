/*
 * Recognises a device by comparing the first five bytes of a name with a fixed table; whatever
 * follows the colon is ignored.
 */
#include "files/device_names.h"

namespace merivol {
namespace {

struct DeviceName {
  std::string_view name;
  DeviceKind kind;
};

// The serial ports are never read by this program; they behave like the null device.
constexpr DeviceName kDeviceNames[] = {
    {"NULL:", DeviceKind::kNoInput}, {"KYBD:", DeviceKind::kKeyboard},
    {"SCRN:", DeviceKind::kNoInput}, {"CONS:", DeviceKind::kNoInput},
    {"LPT1:", DeviceKind::kNoInput}, {"LPT2:", DeviceKind::kNoInput},
    {"LPT3:", DeviceKind::kNoInput}, {"COM1:", DeviceKind::kNoInput},
    {"COM2:", DeviceKind::kNoInput}, {"COM3:", DeviceKind::kNoInput},
    {"COM4:", DeviceKind::kNoInput},
};

// Every name in the table has this length, colon included. An entry of another length would never
// match, because same_ignoring_case compares the sizes first.
constexpr std::size_t kDeviceNameLength = 5;

// Independent of the locale: bytes outside a to z, such as those of accented letters, pass
// unchanged.
char ascii_upper(char byte) { return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != ascii_upper(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<DeviceKind> device_named(std::string_view name) {
  // "lpt1:out" is matched as LPT1:, while "LPT1" without its colon is too short and counts as a
  // file name.
  if (name.size() < kDeviceNameLength) return std::nullopt;
  const std::string_view prefix = name.substr(0, kDeviceNameLength);
  for (const DeviceName& device : kDeviceNames) {
    if (same_ignoring_case(prefix, device.name)) return device.kind;
  }
  return std::nullopt;
}

}  // namespace merivol
