// CZipContainer (ZipContainer.h): a folder of an archive, its name, the
// folder above it and the entries inside it.

#include "ZipContainer.h"

#include <new>

#include "ModuleIdentity.h"
#include "ZipStoreErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CZipContainer, COrvanTarget)
ORVAN_INTERFACE_PART(CZipContainer, IID_IAssetAccess, IAssetAccess)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CZipContainer, IAssetAccess)

CZipContainer::CZipContainer() { increaseModuleUsage(__FILE__, __LINE__); }

CZipContainer::~CZipContainer() { decreaseModuleUsage(__FILE__, __LINE__); }

int CZipContainer::createZipContainer(IArchive* archive, const char* path, tMultiByteEncoding encoding,
                                      IAssetAccess** out) {
  *out = nullptr;
  CZipContainer* const container = new (std::nothrow) CZipContainer;
  if (!container) {
    zipStoreError(kzipErrOutOfMemory, __FILE__, __LINE__);
    return 0;
  }
  // A container without its archive still names itself; what it would ask
  // the archive fails then.
  container->initialize(archive, path, encoding);
  const bool handed = container->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  container->ExternalRelease();
  return handed ? 1 : 0;
}

int CZipContainer::initialize(IArchive* archive, const char* path, tMultiByteEncoding encoding) {
  m_path = path ? path : "";
  m_encoding = encoding;
  return archive && archive->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&m_archive)) == kcomSuccess;
}

tResultCode CZipContainer::getNameInContainer(u16** name) {
  *name = nullptr;
  const size_t slash = m_path.rfind('/');
  const std::string last = slash == std::string::npos ? m_path : m_path.substr(slash + 1);
  CXString text;
  text.setChars(last.data(), u32(last.size()), m_encoding);
  return text.getNewUString(name) ? kcomSuccess : kcomFailure;
}

tResultCode CZipContainer::getContainer(IAssetAccess** container) {
  *container = nullptr;
  if (m_path.empty()) return 1;
  const size_t slash = m_path.rfind('/');
  CInterfacePtr<IArchive> archive;
  if (slash == std::string::npos || !m_archive ||
      m_archive->QueryInterface(IID_IArchive, reinterpret_cast<void**>(&archive)) != kcomSuccess) {
    return kcomFailure;
  }
  return createZipContainer(archive, m_path.substr(0, slash).c_str(), m_encoding, container) ? kcomSuccess
                                                                                             : kcomFailure;
}

tResultCode CZipContainer::getDataStream(int, IDataStream** stream) {
  *stream = nullptr;
  return zipStoreError(kzipErrNoDataStream, __FILE__, __LINE__);
}

tResultCode CZipContainer::findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                                  IAssetAccess** related) {
  *related = nullptr;
  if (!m_archive) return kcomFailure;
  // Entry names are matched as UTF-8, whatever the folder's own encoding.
  CXString entryName;
  entryName.setChars(m_path.data(), u32(m_path.size()), "UTF-8");
  if (!m_path.empty()) entryName = entryName + "/";
  entryName = entryName + CXString(name);
  unsigned short* const units = const_cast<unsigned short*>(entryName.getUCharPtrReadOnlyTerminated());
  return m_archive->findRelatedAssetByName(relation, units, hint, related);
}

tResultCode CZipContainer::createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                              IAssetAccess** created) {
  *created = nullptr;
  if (!m_archive) return kcomFailure;
  return m_archive->createRelatedAsset(relation, interactive, model, created);
}

// ---- The interface part hands every call to the class.

#define ZIP_CONTAINER_CALL(call)                      \
  ORVAN_METHOD_PROLOGUE(CZipContainer, IAssetAccess); \
  return pThis->call

tResultCode CZipContainer::XIAssetAccess::getNameInContainer(unsigned short** name) {
  ZIP_CONTAINER_CALL(getNameInContainer(name));
}
tResultCode CZipContainer::XIAssetAccess::getContainer(IAssetAccess** container) {
  ZIP_CONTAINER_CALL(getContainer(container));
}
// A folder has no data, only entries inside it.
int CZipContainer::XIAssetAccess::hasDataStream() { return 1; }
tResultCode CZipContainer::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  ZIP_CONTAINER_CALL(getDataStream(mode, stream));
}
tResultCode CZipContainer::XIAssetAccess::findRelatedAssetByName(_GUID relation, unsigned short* name,
                                                                 IAssetAccess* hint, IAssetAccess** related) {
  ZIP_CONTAINER_CALL(findRelatedAssetByName(relation, name, hint, related));
}
tResultCode CZipContainer::XIAssetAccess::createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                                             IAssetAccess** created) {
  ZIP_CONTAINER_CALL(createRelatedAsset(relation, interactive, model, created));
}
tResultCode CZipContainer::XIAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode CZipContainer::XIAssetAccess::getFileNameExtension(unsigned short**) { return kcomNotImplemented; }
tResultCode CZipContainer::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode CZipContainer::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CZipContainer::XIAssetAccess::isSameAsset(IAssetAccess*, int*) { return kcomNotImplemented; }
tResultCode CZipContainer::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CZipContainer::XIAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode CZipContainer::XIAssetAccess::getAssetDates(unsigned int*, unsigned int*) { return kcomNotImplemented; }
tResultCode CZipContainer::XIAssetAccess::showInContainer() { return kcomNotImplemented; }

#undef ZIP_CONTAINER_CALL
