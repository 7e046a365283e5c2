// The address object (AddressTCP.h).

#include "transport/AddressTCP.h"

#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include "ModuleIdentity.h"
#include "OrvanComponentsErrors.h"
#include "transport/SocketAddress.h"
#include "uerErrors.h"

// Splits a "host:port" text into the two fields and joins them again on request. The interface
// methods find the outer object, call its private method of the same name and turn the 1 or 0 it
// returns into a result code. The private methods read and write the fields under the object's own
// lock, so a host is not seen with another text's port.
ORVAN_BEGIN_INTERFACE_MAP(CAddressTCP, COrvanTarget)
ORVAN_INTERFACE_PART(CAddressTCP, IID_IAddress, IAddress)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CAddressTCP, IAddress)

tResultCode CAddressTCP::XIAddress::setFromString(const CXString& text) {
  ORVAN_METHOD_PROLOGUE(CAddressTCP, IAddress);
  return comResultOf(pThis->setFromString(text));
}

tResultCode CAddressTCP::XIAddress::getAsString(CXString* text) {
  ORVAN_METHOD_PROLOGUE(CAddressTCP, IAddress);
  return comResultOf(pThis->getAsString(text));
}

tResultCode CAddressTCP::XIAddress::getHostAddressAsString(CXString* text) {
  ORVAN_METHOD_PROLOGUE(CAddressTCP, IAddress);
  return comResultOf(pThis->getHostAddressAsString(text));
}

CAddressTCP* CAddressTCP::newInstance() { return new (std::nothrow) CAddressTCP; }

CAddressTCP::CAddressTCP() { increaseModuleUsage(__FILE__, __LINE__); }

CAddressTCP::~CAddressTCP() { decreaseModuleUsage(__FILE__, __LINE__); }

int CAddressTCP::setFromString(const CXString& text) {
  const std::string whole = text.getUTF8String();
  const size_t colon = whole.find(':');
  // Without a colon the whole text is both the host and the port text, so
  // that only a bare number passes.
  const std::string portText = colon == std::string::npos ? whole : whole.substr(colon + 1);
  char* end = nullptr;
  const unsigned long port = std::strtoul(portText.c_str(), &end, 10);
  std::lock_guard<std::mutex> guard(m_lock);
  m_host = whole.substr(0, colon).c_str();
  m_port = u16(port);
  return *end == '\0' ? 1 : uerNoError(kcomsErrBadPort);
}

int CAddressTCP::getAsString(CXString* text) {
  if (!text) return uerNoError(kcomsErrInvalidArgument);
  std::lock_guard<std::mutex> guard(m_lock);
  *text = (m_host.getUTF8String() + ":" + std::to_string(m_port)).c_str();
  return 1;
}

int CAddressTCP::getHostAddressAsString(CXString* text) {
  if (!text) return uerNoError(kcomsErrInvalidArgument);
  // The lock covers just the copy of the host; getHostName works on the copy, and other callers
  // need not wait for it.
  CXString host;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    host = m_host;
  }
  *text = getHostName(host);
  return 1;
}
