// The file access wrapper and its data stream wrapper
// (CFileAccessWrapper.h). The wrapper's lifetime is what matters: a data
// stream holds the wrapper, so a temporary copy is deleted only once
// nobody reads it any more.

#include "CFileAccessWrapper.h"

#include <algorithm>
#include <climits>
#include <new>

#include "AssetAccessForwarding.h"
#include "CXString.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

template <class Interface>
tResultCode interfaceOf(IAssetAccess* access, const _GUID& iid, Interface** out) {
  return access->QueryInterface(iid, reinterpret_cast<void**>(out));
}

// Initialises the new `made` (null when it could not be allocated) and
// hands out its `iid`; the creator's reference goes either way, so a
// failed object is gone.
template <class Initialize, class Interface>
tResultCode handOutInitialized(COrvanTarget* made, Initialize initialize, const _GUID& iid, Interface** out) {
  if (!made) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  tResultCode result = initialize();
  if (result == kcomSuccess) result = made->ExternalQueryInterface(iid, reinterpret_cast<void**>(out));
  made->ExternalRelease();
  return result;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CFileAccessWrapper, COrvanTarget)
ORVAN_INTERFACE_PART(CFileAccessWrapper, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CFileAccessWrapper, IID_IUnixFileAssetAccess, IUnixFileAssetAccess)
ORVAN_INTERFACE_PART(CFileAccessWrapper, IID_IUnixFileAssetAccess2, IUnixFileAssetAccess2)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CFileAccessWrapper, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CFileAccessWrapper, IUnixFileAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CFileAccessWrapper, IUnixFileAssetAccess2)

tResultCode CFileAccessWrapper::createFileAccessWrapper(IAssetAccess* access, int deleteOnRelease, IAssetAccess** out) {
  CFileAccessWrapper* const made = new (std::nothrow) CFileAccessWrapper();
  return handOutInitialized(
      made, [&] { return made->initialize(access, deleteOnRelease); }, IID_IAssetAccess, out);
}

CFileAccessWrapper::CFileAccessWrapper() { increaseModuleUsage(__FILE__, __LINE__); }

CFileAccessWrapper::~CFileAccessWrapper() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CFileAccessWrapper::initialize(IAssetAccess* access, int deleteOnRelease) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  if (!access || comFailed(interfaceOf(access, IID_IUnixFileAssetAccess, &file))) return kcomFailure;
  m_access = access;
  m_deleteOnRelease = deleteOnRelease;
  return kcomSuccess;
}

void CFileAccessWrapper::OnFinalRelease() {
  if (m_deleteOnRelease && m_access) {
    // A copy that cannot be deleted is nothing the releasing caller can act on.
    const int previous = uerSetMode(kuerModeSilent);
    m_access->deleteAsset();
    uerSetMode(previous);
  }
  m_access = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode CFileAccessWrapper::deleteAsset() {
  m_deleteOnRelease = 0;
  return m_access->deleteAsset();
}

tResultCode CFileAccessWrapper::wrappedStream(tStreamOpener open, int mode, IDataStream** out) {
  CInterfacePtr<IDataStream> inner;
  const tResultCode result = (static_cast<IAssetAccess*>(m_access)->*open)(mode, &inner);
  if (comFailed(result)) return result;
  return CDataStreamWrapper::createDataStreamWrapper(&m_xIAssetAccess, inner, out);
}

tResultCode CFileAccessWrapper::getDataStream(int mode, IDataStream** out) {
  return wrappedStream(&IAssetAccess::getDataStream, mode, out);
}

tResultCode CFileAccessWrapper::getRsrcStream(int mode, IDataStream** out) {
  return wrappedStream(&IAssetAccess::getRsrcStream, mode, out);
}

tResultCode CFileAccessWrapper::getPathname(unsigned short** path) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  const tResultCode result = interfaceOf(m_access, IID_IUnixFileAssetAccess, &file);
  return comFailed(result) ? result : file->getPathname(path);
}

tResultCode CFileAccessWrapper::setPathname(unsigned short* path) {
  CInterfacePtr<IUnixFileAssetAccess> file;
  const tResultCode result = interfaceOf(m_access, IID_IUnixFileAssetAccess, &file);
  return comFailed(result) ? result : file->setPathname(path);
}

tResultCode CFileAccessWrapper::getPathname(char* buffer, unsigned int size) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  if (!comFailed(interfaceOf(m_access, IID_IUnixFileAssetAccess2, &file))) return file->getPathname(buffer, size);
  unsigned short* units = nullptr;
  const tResultCode result = getPathname(&units);
  if (comFailed(result)) return result;
  const CXString path(units);
  uStringDispose(units);
  return comResultOf(size > 0 && path.getAsUTF8(buffer, int(std::min(size, unsigned(INT_MAX)))));
}

tResultCode CFileAccessWrapper::setPathname(char* path) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  if (!comFailed(interfaceOf(m_access, IID_IUnixFileAssetAccess2, &file))) return file->setPathname(path);
  unsigned short* units = nullptr;
  if (!CXString(path).getNewUString(&units)) return kcomFailure;
  const tResultCode result = setPathname(units);
  uStringDispose(units);
  return result;
}

// ---- IAssetAccess as the wrapped access answers it

tResultCode CFileAccessWrapper::getNameInContainer(unsigned short** name) { return m_access->getNameInContainer(name); }

tResultCode CFileAccessWrapper::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  return m_access->getMacFileInfo(type, creator);
}

tResultCode CFileAccessWrapper::getFileNameExtension(unsigned short** extension) {
  return m_access->getFileNameExtension(extension);
}

int CFileAccessWrapper::hasDataStream() { return m_access->hasDataStream(); }

tResultCode CFileAccessWrapper::getContainer(IAssetAccess** container) { return m_access->getContainer(container); }

tResultCode CFileAccessWrapper::isSameAsset(IAssetAccess* other, int* same) {
  return m_access->isSameAsset(other, same);
}

tResultCode CFileAccessWrapper::copyFrom(IAssetAccess* source) { return m_access->copyFrom(source); }

tResultCode CFileAccessWrapper::getAssetDates(unsigned int* created, unsigned int* modified) {
  return m_access->getAssetDates(created, modified);
}

tResultCode CFileAccessWrapper::showInContainer() { return m_access->showInContainer(); }

tResultCode CFileAccessWrapper::findRelatedAssetByName(_GUID relation, unsigned short* name, IAssetAccess* hint,
                                                       IAssetAccess** out) {
  return m_access->findRelatedAssetByName(relation, name, hint, out);
}

tResultCode CFileAccessWrapper::openAssetParser(IAssetParser** parser) { return m_access->openAssetParser(parser); }

tResultCode CFileAccessWrapper::createRelatedAsset(_GUID relation, int interactive, IAssetAccess* model,
                                                   IAssetAccess** out) {
  return m_access->createRelatedAsset(relation, interactive, model, out);
}

// ---- The interface parts, each operation the class's of the same name

#define FILE_ACCESS_WRAPPER_PASS(name, parameters, arguments)      \
  tResultCode CFileAccessWrapper::XIAssetAccess::name parameters { \
    ORVAN_METHOD_PROLOGUE(CFileAccessWrapper, IAssetAccess);       \
    return pThis->name arguments;                                  \
  }
ASSET_ACCESS_FORWARDED(FILE_ACCESS_WRAPPER_PASS)
FILE_ACCESS_WRAPPER_PASS(getNameInContainer, (unsigned short** name), (name))
FILE_ACCESS_WRAPPER_PASS(showInContainer, (), ())
#undef FILE_ACCESS_WRAPPER_PASS

int CFileAccessWrapper::XIAssetAccess::hasDataStream() {
  ORVAN_METHOD_PROLOGUE(CFileAccessWrapper, IAssetAccess);
  return pThis->hasDataStream();
}

tResultCode CFileAccessWrapper::XIUnixFileAssetAccess::getPathname(unsigned short** path) {
  ORVAN_METHOD_PROLOGUE(CFileAccessWrapper, IUnixFileAssetAccess);
  return pThis->getPathname(path);
}

tResultCode CFileAccessWrapper::XIUnixFileAssetAccess::setPathname(unsigned short* path) {
  ORVAN_METHOD_PROLOGUE(CFileAccessWrapper, IUnixFileAssetAccess);
  return pThis->setPathname(path);
}

tResultCode CFileAccessWrapper::XIUnixFileAssetAccess2::getPathname(char* buffer, unsigned int size) {
  ORVAN_METHOD_PROLOGUE(CFileAccessWrapper, IUnixFileAssetAccess2);
  return pThis->getPathname(buffer, size);
}

tResultCode CFileAccessWrapper::XIUnixFileAssetAccess2::setPathname(char* path) {
  ORVAN_METHOD_PROLOGUE(CFileAccessWrapper, IUnixFileAssetAccess2);
  return pThis->setPathname(path);
}

// ---- CDataStreamWrapper

ORVAN_BEGIN_INTERFACE_MAP(CDataStreamWrapper, COrvanTarget)
ORVAN_INTERFACE_PART(CDataStreamWrapper, IID_IDataStream, IDataStream)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CDataStreamWrapper, IDataStream)

tResultCode CDataStreamWrapper::createDataStreamWrapper(IAssetAccess* owner, IDataStream* stream, IDataStream** out) {
  CDataStreamWrapper* const made = new (std::nothrow) CDataStreamWrapper();
  return handOutInitialized(
      made, [&] { return made->initialize(owner, stream); }, IID_IDataStream, out);
}

CDataStreamWrapper::CDataStreamWrapper() { increaseModuleUsage(__FILE__, __LINE__); }

CDataStreamWrapper::~CDataStreamWrapper() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CDataStreamWrapper::initialize(IAssetAccess* owner, IDataStream* stream) {
  if (!owner || !stream) return kcomFailure;
  m_owner = owner;
  m_stream = stream;
  return kcomSuccess;
}

void CDataStreamWrapper::OnFinalRelease() {
  // The stream first: the owner's release may delete the file under it.
  m_stream = nullptr;
  m_owner = nullptr;
  COrvanTarget::OnFinalRelease();
}

#define DATA_STREAM_WRAPPER_PASS(name, parameters, arguments) \
  int32 CDataStreamWrapper::XIDataStream::name parameters {   \
    ORVAN_METHOD_PROLOGUE(CDataStreamWrapper, IDataStream);   \
    return pThis->m_stream->name arguments;                   \
  }
DATA_STREAM_WRAPPER_PASS(getSize, (u64 * size), (size))
DATA_STREAM_WRAPPER_PASS(setSize, (u64 size), (size))
DATA_STREAM_WRAPPER_PASS(getPos, (u64 * position), (position))
DATA_STREAM_WRAPPER_PASS(setPos, (u64 position), (position))
DATA_STREAM_WRAPPER_PASS(movePos, (int64 distance), (distance))
DATA_STREAM_WRAPPER_PASS(read, (void* buffer, u64 count), (buffer, count))
DATA_STREAM_WRAPPER_PASS(write, (const void* buffer, u64 count), (buffer, count))
DATA_STREAM_WRAPPER_PASS(flush, (), ())
#undef DATA_STREAM_WRAPPER_PASS
