// CPdfAssetStoreBase (PdfAssetStoreBase.h): the plug-in answers of the PDF
// stores.

#include "PdfAssetStoreBase.h"

#include "CXString.h"
#include "ModuleIdentity.h"

// Gives the host the plug-in's fixed answers: initialisation, name, version and dialogs.
// initialize asks the host for its manager first, and a null host or a failed query ends it before
// the manager is stored or the base class runs.
tResultCode CPdfAssetStoreBase::initialize(IUnknown* host, IOptions* options) {
  CInterfacePtr<IAssetStoreMgr> manager;
  const tResultCode result =
      host ? host->QueryInterface(IID_IAssetStoreMgr, reinterpret_cast<void**>(&manager)) : kcomNoInterface;
  if (result != kcomSuccess) return result;
  m_manager = manager;
  return CBaseAssetStore::initialize(host, options);
}

tResultCode CPdfAssetStoreBase::getUIName(unsigned language, unsigned short** name) {
  CXString text;
  text.loadRsrc(getModuleRsrcFile(), m_nameString, language);
  // Skipped for language 0, since that same load has just come back empty.
  if (text.isEmpty() && language != 0) text.loadRsrc(getModuleRsrcFile(), m_nameString, 0);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CPdfAssetStoreBase::getVersion(unsigned* version) {
  *version = 1;
  return kcomSuccess;
}

tResultCode CPdfAssetStoreBase::showAboutDialog() { return kcomSuccess; }

tResultCode CPdfAssetStoreBase::showSetupDialog(int* changed) {
  *changed = 0;
  return kcomSuccess;
}
