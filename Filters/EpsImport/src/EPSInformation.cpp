// The per-operation information of the EPS filter (EPSInformation.h).

#include "EPSInformation.h"

#include "CQuickTimeUtils.h"

CEPSInformation::~CEPSInformation() {
  if (quickTime) endQuickTime();
}

int CEPSInformation::init(IUnknown* host) {
  if (host) {
    host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&assetStoreMgr));
    host->QueryInterface(IID_IFilterMgr, reinterpret_cast<void**>(&filterMgr));
  }
  beginQuickTime();
  return assetStoreMgr && filterMgr;
}

void CEPSInformation::beginQuickTime() {
  if (!quickTime) quickTime = CQuickTimeUtils::beginQuickTime();
}

void CEPSInformation::endQuickTime() {
  if (!quickTime) return;
  CQuickTimeUtils::endQuickTime();
  quickTime = 0;
}
