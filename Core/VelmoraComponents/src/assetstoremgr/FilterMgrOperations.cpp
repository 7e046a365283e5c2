// The filter side of the asset-store manager (AssetStoreMgr.h,
// IFilterMgr.h): the format list's operations, and reading, writing and
// previews through the filters of the active format entries.
//
// Each call holds its own reference to the format list for as long as it
// runs and takes the module lock only to obtain it, so that callers on
// several threads read through one manager at once, each with its own
// sink, and a rebuild meanwhile does not disturb them. A walk stops on the
// calling thread's user-cancel error.

#include "CCthLockGuard.h"
#include "CCthThread.h"
#include "IAssetInformation.h"
#include "IFieldSupport.h"
#include "IMultiTypeAsset.h"
#include "assetstoremgr/AssetStoreMgr.h"
#include "assetstoremgr/FormatEntry.h"
#include "assetstoremgr/MultiTypeAsset.h"
#include "assetstoremgr/PixmapServer.h"
#include "assetstoremgr/SourceMarks.h"
#include "common/ComponentCalls.h"
#include "uerErrors.h"
#include "updProductInfo.h"

namespace {

constexpr unsigned kGenericFormatIndex = 0xFFFFFFFF;

// Error 89, for a walk in which no filter handled the asset.
tResultCode noFilterHandled() {
  uerNoError(kgdbErrNoFilterForAsset);
  return kcomFailure;
}

// A server renders its previews in a worker and hands out the pixmap of
// the rendered file, of the interface `type`.
tResultCode serverPreview(IAssetAccess* asset, const _GUID& type, void** preview) {
  CInterfacePtr<IUnknown> pixmap;
  if (!CPixmapServer::newObject(asset, type, &pixmap) || comFailed(pixmap->QueryInterface(type, preview))) {
    return kcomFailure;
  }
  return kcomSuccess;
}

// The preview that the server of a remote asset renders, when no filter
// here reads the asset; its failure is no error of the walk.
bool remotePreview(IAssetAccess* asset, const _GUID& type, void** preview) {
  CInterfacePtr<IRemoteAssetAccess> remote;
  if (!interfaceOf(asset, IID_IRemoteAssetAccess, &remote)) return false;
  {
    CuerSilentScope silent;
    if (comFailed(remote->getRemotePreview(type, reinterpret_cast<IUnknown**>(preview)))) return false;
  }
  uerResetError();
  return true;
}

// Whether the access is a file of a file store.
bool isFileAsset(IAssetAccess* asset) {
  CInterfacePtr<IUnknown> file;
  return interfaceOf(asset, IID_IUnixFileAssetAccess, &file) || interfaceOf(asset, IID_INativeFileAssetAccess, &file);
}

// One filter's read or write of `asset`, the filter marked as the sink's
// information source while it runs. A module that is no filter, or has no
// field definitions, is not called (0).
tResultCode catalogUsingModule(IAssetAccess* asset, IPlugInModule* module, const _GUID& classID, unsigned formatIndex,
                               bool write, IAssetInformation* info) {
  CInterfacePtr<IFilter1> filter;
  CInterfacePtr<IFieldSupport> fields;
  if (!interfaceOf(module, IID_IFilter1, &filter) || !interfaceOf(module, IID_IFieldSupport, &fields)) {
    return kcomSuccess;
  }
  CSourceMarks marks;
  if (!marks.beginRecord(info)) return kcomNoInterface;
  marks.mark(classID, fields);
  tResultCode result = kcomFailure;
  // A plug-in's exception must not cross the manager: it counts as that
  // filter's failure.
  try {
    CInterfacePtr<IFilter3> filter3;
    if (!write)
      result = filter->readAssetInformation(asset, formatIndex, info);
    else if (interfaceOf(module, IID_IFilter3, &filter3))
      result = filter3->writeAssetInformation(info, formatIndex, asset);
    else
      result = filter->writeAssetInformation(info, asset);
  } catch (...) {
    result = kcomFailure;
  }
  marks.restore();
  return result;
}

// Calls `visit(filter, classID, formatIndex)` for every available and
// active entry of `list` in list order while it returns true.
template <class tVisit>
void forEachActiveEntry(const CFilterFormatList& list, tVisit visit) {
  for (unsigned position = 0; position < list.entries().size(); ++position) {
    CInterfacePtr<IFormatEntry> entry;
    CInterfacePtr<IPlugInModule> filter;
    unsigned formatIndex = CFormatEntry::kNoFormatIndex;
    int active = 0;
    _GUID classID = NULL_GUID;
    if (!list.entries().get(position, &entry) || comFailed(entry->getFormatIndexInFilter(&formatIndex)) ||
        formatIndex == CFormatEntry::kNoFormatIndex || comFailed(entry->getActive(&active)) || !active ||
        comFailed(entry->getFilter(&filter)) || comFailed(entry->getFilterClassID(&classID))) {
      continue;
    }
    if (!visit(static_cast<IPlugInModule*>(filter), classID, formatIndex)) return;
  }
}

// Whether the thread's caller asked the walk to end.
bool userCanceled() { return uerIsUserCanceledErrorSet() != 0; }

bool errorPending() {
  unsigned number = 0;
  uerGetError(&number);
  return number != 0;
}

bool threadAskedToStop() {
  CCthThread* const thread = cthGetCurrentThread();
  return thread && thread->shouldStop();
}

}  // namespace

tResultCode CAssetStoreFilterMgr::loadFormatList() {
  CInterfacePtr<CFilterFormatList> list;
  return comResultOf(getFilterFormatList(true, &list));
}

tResultCode CAssetStoreFilterMgr::updateFormatList() {
  // Released outside the lock, as the last reference unloads the modules.
  CInterfacePtr<CFilterFormatList> dropped;
  CCthLockGuard guard(m_moduleLock);
  if (!guard.locked()) return kcomFailure;
  dropped = m_filterFormatList;
  m_filterFormatList = nullptr;
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::getFilterModuleByClassID(const _GUID& classID, IPlugInModule** module) {
  return getModule(true, classID, module);
}

tResultCode CAssetStoreFilterMgr::getFilterName(const _GUID& classID, unsigned language, unsigned short** name) {
  CInterfacePtr<IPlugInModule> module;
  const tResultCode found = getFilterModuleByClassID(classID, &module);
  return comFailed(found) ? found : module->getUIName(language, name);
}

tResultCode CAssetStoreFilterMgr::countFormatEntries(unsigned* count) {
  CInterfacePtr<CFilterFormatList> list;
  if (!getFilterFormatList(true, &list)) return kcomFailure;
  *count = list->entries().size();
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::getIndFormatEntry(unsigned index, IFormatEntry** entry) {
  CInterfacePtr<CFilterFormatList> list;
  return comResultOf(getFilterFormatList(true, &list) && list->entries().get(index, entry));
}

tResultCode CAssetStoreFilterMgr::readAssetInformationFilterMgr(IAssetAccess* asset, IAssetAccess* alternate,
                                                                int useGeneric, IAssetInformation* info) {
  if (isFileAsset(asset) && asset->hasDataStream() == 0) {
    CInterfacePtr<IDataStream> stream;
    const tResultCode opened = asset->getDataStream(0, &stream);
    if (comFailed(opened)) return opened;
  }
  CInterfacePtr<CFilterFormatList> list;
  CInterfacePtr<IAssetAccess> multiType;
  if (!getFilterFormatList(true, &list) ||
      !CMultiTypeAsset::newObject(asset, alternate, &m_xIAssetStoreMgr, &multiType)) {
    return kcomFailure;
  }
  bool anySucceeded = false;
  bool canceled = false;
  tResultCode last = kcomSuccess;
  forEachActiveEntry(*list, [&](IPlugInModule* filter, const _GUID& classID, unsigned formatIndex) {
    last = catalogUsingModule(multiType, filter, classID, formatIndex, false, info);
    anySucceeded = anySucceeded || !comFailed(last);
    canceled = userCanceled();
    return !canceled;
  });
  if (!canceled && useGeneric) {
    int catalogAll = 0;
    CInterfacePtr<IPlugInModule> generic;
    CuerSilentScope silent;
    if ((anySucceeded ||
         (m_filterMgrOptions &&
          succeeded(m_filterMgrOptions->getOptionIntegerValue(catalogAllFormatsID, &catalogAll)) && catalogAll)) &&
        succeeded(getFilterModuleByClassID(CLSID_ConfigurableImport, &generic))) {
      anySucceeded = !comFailed(catalogUsingModule(multiType, generic, CLSID_ConfigurableImport, kGenericFormatIndex,
                                                   false, info)) ||
                     anySucceeded;
    }
  }
  if (anySucceeded) return kcomSuccess;
  return canceled ? last : noFilterHandled();
}

tResultCode CAssetStoreFilterMgr::writeAssetInformationFilterMgr(IAssetInformation* info, IAssetAccess* asset) {
  CInterfacePtr<CFilterFormatList> list;
  if (!getFilterFormatList(true, &list)) return kcomFailure;
  // The answer does not depend on the order of the list: a write fails
  // only when some filter failed and none wrote.
  bool anySucceeded = false;
  bool anyFailed = false;
  bool canceled = false;
  tResultCode last = kcomSuccess;
  forEachActiveEntry(*list, [&](IPlugInModule* filter, const _GUID& classID, unsigned formatIndex) {
    last = catalogUsingModule(asset, filter, classID, formatIndex, true, info);
    if (last != kcomNotImplemented) (comFailed(last) ? anyFailed : anySucceeded) = true;
    canceled = userCanceled();
    return !canceled;
  });
  if (canceled) return anySucceeded ? kcomSuccess : last;
  return anySucceeded || !anyFailed ? kcomSuccess : noFilterHandled();
}

tResultCode CAssetStoreFilterMgr::getPreview(IAssetAccess* asset, int useGeneric, const _GUID& type, unsigned width,
                                             unsigned height, void** preview, IAssetAccess** multiTypeAsset) {
  if (updProductIsServer()) return serverPreview(asset, type, preview);
  CInterfacePtr<IAssetAccess> multiType;
  if (multiTypeAsset && *multiTypeAsset) {
    multiType = *multiTypeAsset;
  } else {
    if (!CMultiTypeAsset::newObject(asset, asset, &m_xIAssetStoreMgr, &multiType)) return kcomFailure;
    if (multiTypeAsset) {
      multiType->AddRef();
      *multiTypeAsset = multiType;
    }
  }
  CInterfacePtr<CFilterFormatList> list;
  if (!getFilterFormatList(true, &list)) return kcomFailure;
  // Every active filter is asked in turn, most of them of a file that is
  // not theirs: what the ones before the filter that made the preview
  // raised concerns no caller.
  const bool wasPending = errorPending();
  bool made = false;
  bool stopped = false;
  tResultCode last = kcomFailure;
  forEachActiveEntry(*list, [&](IPlugInModule* filter, const _GUID&, unsigned formatIndex) {
    CInterfacePtr<IFilter1> filter1;
    if (!interfaceOf(filter, IID_IFilter1, &filter1)) return true;
    last = filter1->getPreview(multiType, formatIndex, type, width, height, preview);
    made = !comFailed(last);
    if (made) return false;
    if (threadAskedToStop()) {
      uerNoError(kgdbErrUserCanceled);
      last = kcomFailure;
      stopped = true;
    }
    stopped = stopped || userCanceled();
    return !stopped;
  });
  if (!made && !stopped && useGeneric) {
    int catalogAll = 0;
    CInterfacePtr<IPlugInModule> generic;
    CInterfacePtr<IFilter1> filter1;
    CuerSilentScope silent;
    if (m_filterMgrOptions && succeeded(m_filterMgrOptions->getOptionIntegerValue(catalogAllFormatsID, &catalogAll)) &&
        catalogAll && succeeded(getFilterModuleByClassID(CLSID_ConfigurableImport, &generic)) &&
        interfaceOf(generic, IID_IFilter1, &filter1)) {
      made = succeeded(filter1->getPreview(multiType, kGenericFormatIndex, type, width, height, preview));
    }
  }
  if (!made && !stopped) made = remotePreview(asset, type, preview);
  if (!made) return stopped ? last : noFilterHandled();
  if (!wasPending && errorPending()) uerIgnoreError();
  if (isFileAsset(asset)) {
    CInterfacePtr<IMultiTypeAsset> wrapper;
    if (interfaceOf(multiType, IID_IMultiTypeAsset, &wrapper)) wrapper->closeCachedDataStream();
  }
  return kcomSuccess;
}

tResultCode CAssetStoreFilterMgr::newFormatEntry() {
  CInterfacePtr<IPlugInModule> generic;
  CInterfacePtr<IFilter1> filter;
  tResultCode result = getFilterModuleByClassID(CLSID_ConfigurableImport, &generic);
  if (comFailed(result)) return result;
  if (!interfaceOf(generic, IID_IFilter1, &filter)) return kcomNoInterface;
  unsigned count = 0;
  result = filter->countSupportedFormats(&count);
  if (comFailed(result)) return result;
  result = filter->hasSetup(count);
  if (result != kcomSuccess) result = generic->hasSetup();
  if (result != kcomSuccess) return result;
  int changed = 0;
  result = filter->showSetupDialog(count, &changed);
  if (!comFailed(result) && changed) result = updateFormatList();
  return result;
}

// The interface parts.
tResultCode CAssetStoreFilterMgr::XIFilterMgr::initialize(IAssetStoreMgr*, IOptions*) { return kcomNotImplemented; }
tResultCode CAssetStoreFilterMgr::XIFilterMgr::countModules(unsigned int* count) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr);
  return pThis->countModules(true, count);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr::getIndModuleClassID(unsigned int index, _GUID* classID) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr);
  return pThis->getIndModuleClassID(true, index, classID);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr::getModule(_GUID classID, IPlugInModule** module) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr);
  return pThis->getModule(true, classID, module);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr::moveFormatEntry(unsigned int, unsigned int) {
  return kcomNotImplemented;
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr::readAssetInformation(IAssetAccess* asset, IAssetInformation* info) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr);
  return pThis->readAssetInformationFilterMgr(asset, asset, 1, info);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr::getPreview(IAssetAccess* asset, _GUID type, unsigned int width,
                                                          unsigned int height, void** preview, IAssetAccess** source) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr);
  return pThis->getPreview(asset, 1, type, width, height, preview, source);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr::writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr);
  return pThis->writeAssetInformationFilterMgr(info, asset);
}

#define FILTER_MGR_FORWARD(name, parameters, arguments)            \
  tResultCode CAssetStoreFilterMgr::XIFilterMgr::name parameters { \
    ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr);       \
    return pThis->name arguments;                                  \
  }
FILTER_MGR_FORWARD(loadFormatList, (), ())
FILTER_MGR_FORWARD(saveFormatList, (), ())
FILTER_MGR_FORWARD(updateFormatList, (), ())
FILTER_MGR_FORWARD(getFilterModuleByClassID, (_GUID classID, IPlugInModule** module), (classID, module))
FILTER_MGR_FORWARD(getFilterName, (_GUID classID, unsigned int language, unsigned short** name),
                   (classID, language, name))
FILTER_MGR_FORWARD(countFormatEntries, (unsigned int* count), (count))
FILTER_MGR_FORWARD(getIndFormatEntry, (unsigned int index, IFormatEntry** entry), (index, entry))
FILTER_MGR_FORWARD(close, (), ())
FILTER_MGR_FORWARD(newFormatEntry, (), ())
#undef FILTER_MGR_FORWARD

tResultCode CAssetStoreFilterMgr::XIFilterMgr2::initialize2(IAssetStoreMgr*, IOptions*) { return kcomNotImplemented; }

tResultCode CAssetStoreFilterMgr::XIFilterMgr3::readAssetInformation(IAssetAccess* asset, IAssetInformation* info) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr3);
  return pThis->readAssetInformationFilterMgr(asset, asset, 0, info);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr3::getPreview(IAssetAccess* asset, _GUID type, unsigned int width,
                                                           unsigned int height, void** preview, IAssetAccess** source) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr3);
  return pThis->getPreview(asset, 0, type, width, height, preview, source);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr3::writeAssetInformation(IAssetInformation* info, IAssetAccess* asset) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr3);
  return pThis->writeAssetInformationFilterMgr(info, asset);
}
tResultCode CAssetStoreFilterMgr::XIFilterMgr3::removeFormatEntry(unsigned int) { return kcomNotImplemented; }

tResultCode CAssetStoreFilterMgr::XIFilterMgr4::readAssetInformation(IAssetAccess* asset, IAssetAccess* alternate,
                                                                     IAssetInformation* info) {
  ORVAN_METHOD_PROLOGUE(CAssetStoreFilterMgr, IFilterMgr4);
  return pThis->readAssetInformationFilterMgr(asset, alternate, 1, info);
}
