/*
 * Works out which server to contact for a stream address and builds the GET request to send there.
 * planRequest is the centre: it refuses an address with control bytes, parses either the proxy or
 * the address with parseServer, and fills in the target. requestText turns that plan into bytes,
 * while resolverHost adapts the bracketed host for the name lookup.
 */
#include "net/stream_url.h"

namespace cadenzo::net {
namespace {

constexpr std::string_view kScheme = "http://";

std::string_view afterScheme(std::string_view text) {
  // The match is case-sensitive, and text without the prefix is returned unchanged, so the scheme
  // is optional. substr clamps its length, so text shorter than the prefix is fine.
  if (text.substr(0, kScheme.size()) == kScheme) text.remove_prefix(kScheme.size());
  return text;
}

// Like "%d" after the colon: optional spaces and sign, then digits. A port
// that cannot be connected to fails the address instead of wrapping.
std::optional<uint16_t> parsePort(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const size_t digitsStart = i;
  uint32_t value = 0;
  // Stops at the first non-digit, so "8000/live" gives 8000. For "70000" the value passes 65535 at
  // the last digit and the address is refused; testing at each digit also keeps the sum within 32
  // bits.
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    if (value > 65535) return std::nullopt;
    ++i;
  }
  if (i == digitsStart) return uint16_t{80};  // nothing parsed: the default
  if (negative || value == 0) return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace

bool hasControlByte(std::string_view text) {
  for (char c : text) {
    // char may be signed; without the cast, UTF-8 bytes from 0x80 up would be negative and count
    // as control bytes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::optional<ServerAddress> parseServer(std::string_view text) {
  text = afterScheme(text);
  ServerAddress server;
  size_t hostEnd;
  if (!text.empty() && text[0] == '[') {
    const size_t close = text.find(']');
    // A position of 1 means "[]", a literal with nothing inside.
    if (close == std::string_view::npos || close == 1) return std::nullopt;
    // The brackets stay in the host, which keeps the literal's own colons apart from the port's.
    hostEnd = close + 1;
  } else {
    hostEnd = text.find_first_of(":/");
    if (hostEnd == std::string_view::npos) hostEnd = text.size();
  }
  server.host = std::string(text.substr(0, hostEnd));
  if (server.host.empty()) return std::nullopt;
  if (hostEnd < text.size() && text[hostEnd] == ':') {
    const std::optional<uint16_t> port = parsePort(text.substr(hostEnd + 1));
    if (!port) return std::nullopt;
    server.port = *port;
  }
  return server;
}

std::string requestTarget(std::string_view address) {
  address = afterScheme(address);
  // An IPv6 literal holds no '/', but skip it so its colons are not looked at.
  size_t from = 0;
  if (!address.empty() && address[0] == '[') {
    const size_t close = address.find(']');
    if (close != std::string_view::npos) from = close + 1;
  }
  const size_t slash = address.find('/', from);
  if (slash == std::string_view::npos) return "/";
  return std::string(address.substr(slash));
}

std::optional<StreamRequest> planRequest(std::string_view address, bool useProxy, std::string_view proxy) {
  // Comes first because the address is copied into the request line in both branches below.
  if (hasControlByte(address)) return std::nullopt;
  StreamRequest request;
  if (useProxy && !proxy.empty()) {
    std::optional<ServerAddress> server = parseServer(proxy);
    if (!server) return std::nullopt;
    request.server = std::move(*server);
    // A proxy needs the full address to know which server to ask, so the scheme and host are kept.
    request.target = std::string(address);
  } else {
    std::optional<ServerAddress> server = parseServer(address);
    if (!server) return std::nullopt;
    request.server = std::move(*server);
    request.target = requestTarget(address);
  }
  return request;
}

std::string requestText(const StreamRequest& request, std::string_view userAgent) {
  std::string text;
  // The fixed text takes 68 bytes, so 96 leaves slack and the appends need no further allocation.
  text.reserve(96 + request.target.size() + request.server.host.size() + userAgent.size());
  text += "GET ";
  text += request.target;
  text += " HTTP/1.0\r\nHost: ";
  text += request.server.host;
  text += "\r\nAccept: */*\r\nIcy-MetaData:1\r\nUser-Agent: ";
  text += userAgent;
  text += "\r\n\r\n";
  return text;
}

std::string resolverHost(std::string_view host) {
  // "[::1]" becomes "::1"; a name or IPv4 address passes through. The size test keeps front() and
  // back() off an empty view.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return std::string(host);
}

}  // namespace cadenzo::net
