// Resolving a host name for the network thread. getaddrinfo cannot be
// interrupted, and a resolver that does not answer holds it for many
// seconds, so a name is looked up on a thread of its own that the caller
// abandons on a stop or when its time is up; that thread frees the answer
// when the lookup finally ends. Literal addresses need no thread.
#pragma once

#include <netdb.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace cadenzo::net {

struct AddressListFree {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListFree>;

// The lookup itself; tests put a slow one in place of getaddrinfo. Its
// answer is freed with freeaddrinfo.
using LookupFunction = int (*)(const char* host, const char* service, const addrinfo* hints, addrinfo** found);

enum class LookupResult { kOk, kStopped, kTimedOut, kError };

// Stream-socket addresses of host (a name, an IPv4 literal or an IPv6
// literal without brackets) at port, in the resolver's order. stop is seen
// within a few milliseconds.
LookupResult lookUpHost(const std::string& host, uint16_t port, const std::atomic<bool>& stop, uint32_t limitMs,
                        AddressList& found, LookupFunction lookup = &::getaddrinfo);

}  // namespace cadenzo::net
