// The machine's name (fsiMachine.h).

#include "fsiMachine.h"

#include <string>

#include "CXString.h"
#include "platform/osFileSharingPlatform.h"

int getComputerName(int hostOnly, CXString* name) {
  std::string host = osFileSharingPlatform().hostName();
  if (hostOnly) {
    const size_t dot = host.rfind('.');
    if (dot != std::string::npos) host.erase(dot);
  }
  name->setChars(nullptr);
  if (host.empty()) return 0;
  const CXString decoded(host.c_str());
  u32 count = 0;
  const unsigned short* units = decoded.getUCharPtrReadOnly(&count);
  name->setUChars(units, count, 1);
  return 1;
}
