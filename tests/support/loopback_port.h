#pragma once

// TCP ports on 127.0.0.1 for the servers that a test starts for itself.

namespace merivol::testing {

// A port that no one listens on this instant. Another test may still take it before the
// server binds it, so a server that cannot bind is started again on another one.
int free_loopback_port();

// Whether something accepts a connection on 127.0.0.1:`port` now.
bool accepts_connections(int port);

}  // namespace merivol::testing
