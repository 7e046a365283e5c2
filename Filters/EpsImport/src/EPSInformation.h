// CEPSInformation: what one operation of the EPS filter learns of a file
// beside its header record: the host's managers, which the previews need,
// and the page geometry and colour values that the fields receive. It
// holds the thread's use of the picture framework for as long as it
// lives.

#ifndef EPS_INFORMATION_H
#define EPS_INFORMATION_H

#include "CInterfacePtr.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "OrvanTypes.h"

class CEPSInformation {
 public:
  CEPSInformation() = default;
  ~CEPSInformation();
  CEPSInformation(const CEPSInformation&) = delete;
  CEPSInformation& operator=(const CEPSInformation&) = delete;

  // Asks `host` for both managers and starts the framework's use; 1 when
  // both managers answered.
  int init(IUnknown* host);
  void beginQuickTime();
  void endQuickTime();

  CInterfacePtr<IAssetStoreMgr> assetStoreMgr;
  CInterfacePtr<IFilterMgr> filterMgr;
  u32 colorMode = 2;
  double width = 0;  // inches
  double height = 0;
  double horizontalResolution = 0;  // dots per inch
  double verticalResolution = 0;
  int epsType = -1;
  int colorModel = -1;
  int quickTime = 0;
};

#endif  // EPS_INFORMATION_H
