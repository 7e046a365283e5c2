// CSelectRemoteModuleTA: IRemoteModule::selectRemoteModule called on
// another thread, run on the main thread, which alone shows the choice.

#ifndef ASSET_STORE_MGR_SELECT_REMOTE_MODULE_TA_H
#define ASSET_STORE_MGR_SELECT_REMOTE_MODULE_TA_H

#include "CThreadAction.h"
#include "IRemoteModule.h"

class CSelectRemoteModuleTA : public CThreadAction {
 public:
  // A waited-for action; the outputs are the caller's.
  CSelectRemoteModuleTA(IRemoteModule* remote, _GUID moduleClassID, unsigned short** address,
                        unsigned short** second, unsigned short** third);

  // The result of selectRemoteModule on the main thread; 0x80000001 until
  // the action has run.
  tResultCode result() const { return m_result; }

 protected:
  int doActionSelf() override;

 private:
  IRemoteModule* const m_remote;
  const _GUID m_moduleClassID;
  unsigned short** const m_address;
  unsigned short** const m_second;
  unsigned short** const m_third;
  tResultCode m_result = kcomNotImplemented;
};

#endif  // ASSET_STORE_MGR_SELECT_REMOTE_MODULE_TA_H
