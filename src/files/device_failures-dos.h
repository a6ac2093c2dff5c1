#pragma once

#include <cstdint>

namespace merivol {

// The DOS error code of the device failure that DOS last reported to the handler of
// files/device_failures-dos.cpp (19 write-protected to 31 general failure); 31 when none was
// reported. A call that the handler failed returns 83 itself, which says only that.
std::uint16_t last_device_failure();

}  // namespace merivol
