#pragma once

#include <optional>
#include <string_view>

namespace merivol {

enum class DeviceKind {
  kKeyboard,  // opens, but gives no data to read
  kNoInput,   // cannot be opened for input
};

// The device a name denotes by its first five bytes, compared without regard to case; nothing
// for the name of a file.
std::optional<DeviceKind> device_named(std::string_view name);

}  // namespace merivol
