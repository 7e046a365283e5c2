// CAddressTCP: the transport's address object (IAddress.h), a host text and
// a port under a lock of its own. Not creatable by class ID: the transport
// makes it.

#ifndef ADDRESS_TCP_H
#define ADDRESS_TCP_H

#include <mutex>

#include "COrvanTarget.h"
#include "CXString.h"
#include "IAddress.h"

class CAddressTCP : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  // A new address "":0 with one reference, or null (nothing recorded).
  static CAddressTCP* newInstance();

  CAddressTCP();
  ~CAddressTCP() override;

  ORVAN_BEGIN_INTERFACE_PART(IAddress, IAddress)
  tResultCode setFromString(const CXString& text) override;
  tResultCode getAsString(CXString* text) override;
  tResultCode getHostAddressAsString(CXString* text) override;
  ORVAN_END_INTERFACE_PART(IAddress)

 private:
  int setFromString(const CXString& text);
  int getAsString(CXString* text);
  int getHostAddressAsString(CXString* text);

  std::mutex m_lock;
  CXString m_host;
  u16 m_port = 0;
};

#endif  // ADDRESS_TCP_H
