// Where a stream request goes and what it says: the server (host and port) of
// a stream address or proxy text, the request target, and the request text.
// Pure functions; no network.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cadenzo::net {

struct ServerAddress {
  std::string host;  // as written: a name, an IPv4 literal, or an IPv6 literal in brackets
  uint16_t port = 80;
};

// What one connection attempt connects to and asks for.
struct StreamRequest {
  ServerAddress server;
  std::string target;  // request-target of the GET line
};

// True when the text holds a byte below 0x20 or 0x7F. Such a text must never
// reach the request: CR and LF would end the request line early.
bool hasControlByte(std::string_view text);

// Parses "[http://]host[:port][/...]". The host ends at the first ':' or '/'
// ("[...]" for an IPv6 literal); a missing port is 80. nullopt for an empty
// host or a port that is not 1..65535.
std::optional<ServerAddress> parseServer(std::string_view text);

// The part of the address from the first '/' after the host, "/" when there
// is none.
std::string requestTarget(std::string_view address);

// Direct: the server of the address, target its path. Through a proxy (used
// when useProxy and the proxy text is not empty): the proxy's server, target
// the whole address. nullopt when the server part does not parse or the
// address holds a control byte.
std::optional<StreamRequest> planRequest(std::string_view address, bool useProxy, std::string_view proxy);

// The GET request. host is the host connected to, as written.
std::string requestText(const StreamRequest& request, std::string_view userAgent);

// The host in the form getaddrinfo takes: an IPv6 literal without its brackets.
std::string resolverHost(std::string_view host);

}  // namespace cadenzo::net
