// Network limits short enough for stalls and silent servers to fail fast:
// 2 s to connect, 0.4 s for each wait for data (the player's are 15 s and 5 s).
#pragma once

#include "net/http_stream_reader.h"

namespace cadenzo::test {

inline net::HttpStreamReader::Timeouts quickTimeouts() { return {2000, 400}; }

}  // namespace cadenzo::test
