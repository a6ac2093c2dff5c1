#include "recover/system_messages.h"

#include <cstring>

namespace merivol::recover {

std::string system_message(HostError error) {
  if (error == kNoHostError) return "";
  // One flow of control: strerror's buffer is not shared with another thread.
  return std::strerror(error);
}

}  // namespace merivol::recover
