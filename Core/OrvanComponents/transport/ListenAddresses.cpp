// The server's listening addresses (ListenAddresses.h).

#include "transport/ListenAddresses.h"

#include <string>

#include "OrvanComponentsErrors.h"
#include "transport/SocketAddress.h"
#include "uerErrors.h"

namespace {

// A run of these separates once, so a comma followed by a space leaves no empty name between them.
constexpr char kSeparators[] = " \t,;";

}  // namespace

int listenAddresses(const CXString& setting, std::vector<tSocketAddress>* addresses) {
  addresses->clear();
  const std::string text = setting.getUTF8String();
  for (size_t start = text.find_first_not_of(kSeparators); start != std::string::npos;) {
    const size_t end = text.find_first_of(kSeparators, start);
    CXString name(text.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
    tSocketAddress address;
    // One unknown name fails the whole setting; addresses found before it stay in the list.
    if (!getHostAddress(name, &address)) return uerNoErrorParam(kcomsErrUnknownHost, &name);
    bool listed = false;
    // Only the IP address is compared, so two names of one host give one entry.
    for (const tSocketAddress& earlier : *addresses)
      listed = listed || earlier.sin_addr.s_addr == address.sin_addr.s_addr;
    if (!listed) addresses->push_back(address);
    start = end == std::string::npos ? end : text.find_first_not_of(kSeparators, end);
  }
  // Success never leaves the list empty: a setting without names gives the one entry that
  // initAddress makes from 0.
  if (addresses->empty()) {
    tSocketAddress every;
    initAddress(&every, 0);
    addresses->push_back(every);
  }
  return 1;
}
