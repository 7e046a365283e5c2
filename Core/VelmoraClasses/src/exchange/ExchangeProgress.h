// The progress dialog that an export or import shows when its caller asks
// for one.

#ifndef VELMORA_CLASSES_EXCHANGE_PROGRESS_H
#define VELMORA_CLASSES_EXCHANGE_PROGRESS_H

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "IProgress.h"
#include "ISetProgress.h"
#include "ModuleIdentity.h"
#include "session/ComponentResult.h"

namespace exchange {

// A progress dialog titled with the class library's resource string
// `titleID`, cancellable; handed out with a reference.
inline int newProgressDialog(unsigned titleID, IProgress** dialog) {
  CXString title;
  title.loadRsrc(getModuleRsrcFile(), titleID, getModuleDefaultLanguage());
  CInterfacePtr<IProgress> made;
  if (!succeeded(
          comGetFramework()->CoCreateInstance(CLSID_CProgressDialog, IID_IProgress, reinterpret_cast<void**>(&made))) ||
      !succeeded(made->init(title, 1, 1))) {
    return 0;
  }
  *dialog = made.detach();
  return 1;
}

}  // namespace exchange

#endif  // VELMORA_CLASSES_EXCHANGE_PROGRESS_H
