// IPv4 socket addresses and the host-name lookup that makes them, through
// inet_pton and getaddrinfo (which is reentrant, so lookups on several
// threads need no lock of their own).

#include "CSockInAddr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>
#include <new>

#include "CXString.h"
#include "UrlStackErrors.h"
#include "VAZHost.h"

CSockInAddr::CSockInAddr() {
  std::memset(&m_address, 0, sizeof m_address);
  m_address.sin_family = AF_INET;
}

CSockInAddr::CSockInAddr(unsigned address, unsigned short port) : CSockInAddr() {
  m_address.sin_port = htons(port);
  m_address.sin_addr.s_addr = address;
}

int getSockInAddr(CXString& host, unsigned short port, PtrReference<CSockInAddr>& out) {
  CSockInAddr* const made = new (std::nothrow) CSockInAddr(0, port);
  if (!made) return urlBaseError(kurlBaseErrOutOfMemory);
  out = made;
  const char* const text = host.getCharBuf();
  in_addr address = {};
  // The all-ones address is what the old address readers answered for a
  // text they could not read, so it reads as no address here too.
  if (!text || inet_pton(AF_INET, text, &address) != 1 || address.s_addr == INADDR_NONE) return 0;
  made->record().sin_addr = address;
  return 1;
}

int getIPHost(CXString& host, PtrReference<VAZHost>& out, int* found) {
  *found = 0;
  const char* const name = host.getCharBuf();
  if (!name || !*name) return 1;
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* results = nullptr;
  const int status = getaddrinfo(name, nullptr, &hints, &results);
  if (status == EAI_MEMORY) return urlBaseError(kurlBaseErrOutOfMemory);
  if (status != 0 || !results) return 1;
  std::vector<unsigned> addresses;
  for (const addrinfo* result = results; result; result = result->ai_next) {
    if (result->ai_family == AF_INET && result->ai_addrlen >= sizeof(sockaddr_in))
      addresses.push_back(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
  }
  std::string officialName = results->ai_canonname ? results->ai_canonname : name;
  freeaddrinfo(results);
  if (addresses.empty()) return 1;
  VAZHost* const made = new (std::nothrow) VAZHost(std::move(officialName), {}, std::move(addresses));
  if (!made) return urlBaseError(kurlBaseErrOutOfMemory);
  out = made;
  *found = 1;
  return 1;
}
