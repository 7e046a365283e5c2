// selectRemoteModule handed to the main thread (SelectRemoteModuleTA.h).

#include "assetstoremgr/SelectRemoteModuleTA.h"

CSelectRemoteModuleTA::CSelectRemoteModuleTA(IRemoteModule* remote, _GUID moduleClassID, unsigned short** address,
                                             unsigned short** second, unsigned short** third)
    : CThreadAction(1, 0),
      m_remote(remote),
      m_moduleClassID(moduleClassID),
      m_address(address),
      m_second(second),
      m_third(third) {}

int CSelectRemoteModuleTA::doActionSelf() {
  m_result = m_remote->selectRemoteModule(m_moduleClassID, m_address, m_second, m_third);
  // The selection's own error travels with the action to the caller.
  return comFailed(m_result) ? 0 : 1;
}
