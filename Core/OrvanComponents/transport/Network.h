// CNetwork: the network front of the transport (INetwork.h), made by
// CLSID_CNetwork. It keeps one initialised protocol object per protocol
// class ID, in the order they were first asked for, until it goes itself.

#ifndef NETWORK_H
#define NETWORK_H

#include <vector>

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "INetwork.h"
#include "INetworkProto.h"

class CNetwork : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CNetwork)
 public:
  CNetwork();
  ~CNetwork() override;

  ORVAN_BEGIN_INTERFACE_PART(INetwork, INetwork)
  tResultCode init() override;
  tResultCode getProtocol(_GUID protocolClassID, INetworkProto** protocol) override;
  ORVAN_END_INTERFACE_PART(INetwork)

 private:
  struct tProtocolEntry {
    _GUID classID;
    CInterfacePtr<INetworkProto> protocol;
  };

  int getProtocol(const _GUID& classID, INetworkProto** protocol);
  // A new initialised protocol of `classID`, appended to the table. Under
  // the lock.
  int addProtocol_locked(const _GUID& classID, INetworkProto** protocol);

  CCthSimpleLock m_lock;
  std::vector<tProtocolEntry> m_protocols;
};

#endif  // NETWORK_H
