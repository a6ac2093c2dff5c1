#include "errors/failure.h"

namespace merivol {

// Thrown through the run sequence, which catches nothing, to the process frame.
void raise(ErrorCode code, HostError host_error) {
  throw RunTimeError{code, CallSiteScope::current(), host_error};
}

}  // namespace merivol
