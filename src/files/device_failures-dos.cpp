#include "files/device_failures.h"

#include "dos/interrupts.h"
#include "files/device_failures-dos.h"

// DOS calls INT 24h on a device failure (a drive not ready, a write-protected disk, a read
// fault) and, with its own handler, asks the user "Abort, Retry, Fail?". This handler never
// asks: it notes the failure (the low byte of DI: 0 write-protected to 12 general failure)
// and answers "fail" (AL = 3), so that the call returns at once with the carry set and error
// 83. Run from inside DOS, with DS not the program's: it reaches its data through CS.
extern "C" {
extern char merivol_on_device_failure[];
std::uint16_t merivol_device_failure = 0;
std::uint8_t merivol_device_failure_seen = 0;
}
asm(R"(
        .pushsection .text.merivol_on_device_failure, "ax"
        .globl merivol_on_device_failure
merivol_on_device_failure:
        movw    %di, %cs:merivol_device_failure
        movb    $1, %cs:merivol_device_failure_seen
        movb    $3, %al
        iretw
        .popsection
)");

namespace merivol {
namespace {

constexpr std::uint8_t kDeviceFailureInterrupt = 0x24;
// DOS's error codes for the handler's 0 to 12 begin at write-protected.
constexpr std::uint16_t kFirstDeviceError = 19;
constexpr std::uint16_t kGeneralFailure = 31;

dos::Vector system_handling;
bool begun = false;

}  // namespace

std::uint16_t last_device_failure() {
  if (merivol_device_failure_seen == 0) return kGeneralFailure;
  const auto failure =
      static_cast<std::uint16_t>(kFirstDeviceError + (merivol_device_failure & 0xFF));
  return failure > kGeneralFailure ? kGeneralFailure : failure;
}

void DeviceFailureHandling::begin() {
  if (begun) return;
  system_handling = dos::vector_of(kDeviceFailureInterrupt);
  dos::set_vector(kDeviceFailureInterrupt,
                  {dos::program_segment(), dos::offset_of(merivol_on_device_failure)});
  begun = true;
}

void DeviceFailureHandling::end() {
  if (!begun) return;
  dos::set_vector(kDeviceFailureInterrupt, system_handling);
  begun = false;
}

}  // namespace merivol
