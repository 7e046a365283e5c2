// The socket-address helpers (SocketAddress.h).

#include "transport/SocketAddress.h"

#include <arpa/inet.h>
#include <netdb.h>

#include <cctype>
#include <cstring>
#include <string>

#include "IAddress.h"
#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "uerErrors.h"

namespace {

constexpr size_t kFourNumberTextLimit = 15;

std::string utf8Of(const CXString& text) {
  return text.getUTF8String();
}

// Reads a decimal number as "%d" does (blanks, a sign, at least one digit),
// kept modulo 2^32 so that any length is well defined; 0 when no number
// begins the text.
int leadingNumber(const char* text, u32* number) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
  u32 value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) value = value * 10 + u32(*text - '0');
  *number = negative ? 0u - value : value;
  return 1;
}

}  // namespace

void initAddress(tSocketAddress* address, u16 port) {
  std::memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  address->sin_port = htons(port);
}

void initAddressBroadcast(tSocketAddress* address) { address->sin_addr.s_addr = htonl(INADDR_BROADCAST); }

void initAddressAny(tSocketAddress* address) { address->sin_addr.s_addr = htonl(INADDR_ANY); }

int addressStringToAddress(const char* text, tSocketAddress* address) {
  const in_addr_t parsed = inet_addr(text);
  if (parsed == INADDR_NONE) return 0;
  initAddress(address, 0);
  address->sin_addr.s_addr = parsed;
  return 1;
}

int fourNumberAddress(const char* text, tSocketAddress* address) {
  const std::string head(text, strnlen(text, kFourNumberTextLimit));
  u32 numbers[4];
  size_t at = 0;
  for (int index = 0; index < 4; ++index) {
    if (index > 0 && (at >= head.size() || head[at++] != '.')) return 0;
    size_t digits = 0;
    u32 value = 0;
    while (at < head.size() && std::isdigit(static_cast<unsigned char>(head[at])) && digits < 4) {
      value = value * 10 + u32(head[at++] - '0');
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return 0;
    numbers[index] = value;
  }
  if (at != head.size()) return 0;
  initAddress(address, 0);
  address->sin_addr.s_addr = htonl(numbers[0] << 24 | numbers[1] << 16 | numbers[2] << 8 | numbers[3]);
  return 1;
}

int getHostAddress(const CXString& name, tSocketAddress* address) {
  const std::string text = utf8Of(name);
  if (addressStringToAddress(text.c_str(), address)) return 1;
  CHostNameCache& cache = CHostNameCache::process();
  if (cache.findAddress(name, address)) return 1;
  if (!fourNumberAddress(text.c_str(), address)) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (text.empty() || getaddrinfo(text.c_str(), nullptr, &hints, &found) != 0 || !found) return 0;
    initAddress(address, 0);
    address->sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
  }
  cache.add(name, *address, 0);
  return 1;
}

int initAddressHost(tSocketAddress* address, u16 port, const CXString& host) {
  if (!getHostAddress(host, address)) return 0;
  address->sin_port = htons(port);
  return 1;
}

int makeSocketAddress(IAddress* object, tSocketAddress* address) {
  if (!object) return uerNoError(kcomsErrInvalidArgument);
  CXString text;
  CXString host;
  u16 port = 0;
  if (comFailed(object->getAsString(&text)) || !parseAddrString(text, &host, &port, 0)) return 0;
  return initAddressHost(address, port, host);
}

int parseAddrString(const CXString& text, CXString* host, u16* port, int silent) {
  auto fail = [silent](int error) { return silent ? 0 : uerNoError(error); };
  if (!host || !port) return fail(kcomsErrInvalidArgument);
  const std::string bytes = utf8Of(text);
  const size_t colon = bytes.find(':');
  if (bytes.empty() || colon == 0) {
    *host = "";
    *port = 0;
    return fail(kcomsErrBadPort);
  }
  if (colon == std::string::npos || colon + 1 == bytes.size()) {
    *host = bytes.substr(0, colon).c_str();
    return silent ? 1 : uerNoError(kcomsErrInvalidArgument);
  }
  u32 number = 0;
  if (!leadingNumber(bytes.c_str() + colon + 1, &number)) {
    *host = "";
    *port = 0;
    return fail(kcomsErrBadPort);
  }
  *host = bytes.substr(0, colon).c_str();
  *port = u16(number);
  return 1;
}

CXString getAddressString(const tSocketAddress& address) {
  char text[INET_ADDRSTRLEN + 8];
  const u32 host = ntohl(address.sin_addr.s_addr);
  std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", host >> 24, (host >> 16) & 0xFF, (host >> 8) & 0xFF, host & 0xFF,
                unsigned(ntohs(address.sin_port)));
  return CXString(text);
}

int systemReverseLookup(const tSocketAddress& address, CXString* name) {
  char found[NI_MAXHOST];
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address, found, sizeof found, nullptr, 0,
                  NI_NAMEREQD) != 0) {
    return 0;
  }
  *name = found;
  return 1;
}

CXString getHostName(const CXString& text, CHostNameCache& cache, tReverseLookup lookup) {
  tSocketAddress address;
  if (!addressStringToAddress(utf8Of(text).c_str(), &address)) return text;
  CXString name;
  if (cache.findName(address, &name)) return name;
  const int found = lookup(address, &name);
  if (!found) name = text;
  cache.add(name, address, !found);
  return name;
}
