// Feeds arbitrary texts to the transport's address readers: the parser of
// "host:port" texts (silent and not), the four-number rule, the system's
// dotted-address parser, the address object's setFromString and its text,
// and the host-name lookup of a dotted text with the fuzzer's own reverse
// lookup (no name service is asked). Besides running clean, it checks that
// an address object's text is its host, a colon and a decimal port.
//
// The readers are compiled in.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FuzzCheck.h"
#include "transport/AddressTCP.h"
#include "transport/HostNameCache.h"
#include "transport/SocketAddress.h"
#include "uerErrors.h"

namespace {

bool startFramework() {
  fuzzCheck(comInit() == 1);
  uerSetMode(kuerModeSilent);
  return true;
}

unsigned fixedClock() { return 1000; }

int noName(const tSocketAddress&, CXString*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = startFramework();
  (void)started;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const CXString text(bytes.c_str());

  CXString host;
  u16 port = 0;
  for (int silent : {0, 1}) parseAddrString(text, &host, &port, silent);
  tSocketAddress address;
  if (fourNumberAddress(bytes.c_str(), &address)) fuzzCheck(address.sin_port == 0);
  addressStringToAddress(bytes.c_str(), &address);
  static CHostNameCache cache(fixedClock);
  getHostName(text, cache, noName);

  CAddressTCP* object = CAddressTCP::newInstance();
  CInterfacePtr<IAddress> parsed;
  object->ExternalQueryInterface(IID_IAddress, reinterpret_cast<void**>(&parsed));
  object->ExternalRelease();
  parsed->setFromString(text);
  CXString written;
  fuzzCheck(parsed->getAsString(&written) == kcomSuccess);
  const std::string form = written.getUTF8String();
  const size_t colon = form.rfind(':');
  fuzzCheck(colon != std::string::npos && colon + 1 < form.size() &&
            form.find_first_not_of("0123456789", colon + 1) == std::string::npos);
  uerResetError();
  return 0;
}
