#pragma once

namespace merivol {

// A failing device must never stop, hold up or prompt the run: it reports its failure at
// once, and the operation that met it raises its code. A reader of the standard streams that
// has gone away (a closed pipe) is one too: the write fails, and the process goes on. Begun
// before the first write of the process. Each host sets this up in its own way
// (device_failures-posix.cpp, device_failures-win32.cpp).
class DeviceFailureHandling {
 public:
  DeviceFailureHandling() = default;
  DeviceFailureHandling(const DeviceFailureHandling&) = delete;
  DeviceFailureHandling& operator=(const DeviceFailureHandling&) = delete;

  void begin();
  // Puts back the handling the process started with.
  void end();
};

}  // namespace merivol
