// COutlookMsgAssetAccess (OutlookMsgAssetAccess.h): the attachment's names
// and data from its storage, through the message reader's stream helpers;
// dates and showing in the file system through the host.

#include "OutlookMsgAssetAccess.h"

#include <cstring>
#include <new>

#include "CCthLockGuard.h"
#include "CCthRecursiveLock.h"
#include "CXString.h"
#include "IDataStream.h"
#include "MSOutlookMsgReader.h"
#include "ModuleIdentity.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr u32 kFileName = 0x3704;
constexpr u32 kLongFileName = 0x3707;
constexpr char kFileNameBytes[] = "__substg1.0_3704001E";
constexpr char kLongFileNameBytes[] = "__substg1.0_3707001E";
constexpr char kData[] = "__substg1.0_37010102";

tResultCode handOut(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

bool sameNameBytes(const unsigned char* first, const unsigned char* second) {
  if (!first || !second) return false;
  const u32 size = ommGetPtrSize(first);
  return size == ommGetPtrSize(second) && std::memcmp(first, second, size) == 0;
}

CCthRecursiveLock& messageFileLock() {
  static CCthRecursiveLock lock;
  return lock;
}

tResultCode msgStoreOutOfMemory() {
  uerNoError(kOutOfMemory);
  return kcomFailure;
}

ORVAN_BEGIN_INTERFACE_MAP(COutlookMsgAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(COutlookMsgAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(COutlookMsgAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(COutlookMsgAssetAccess, IID_IOutlookMsgAssetAccess, IOutlookMsgAssetAccess)
ORVAN_END_INTERFACE_MAP()

COutlookMsgAssetAccess::COutlookMsgAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

COutlookMsgAssetAccess::~COutlookMsgAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

int COutlookMsgAssetAccess::createAssetAccess(IStructStorage* attachment, IAssetAccess** access) {
  *access = nullptr;
  if (!attachment) return 0;
  COutlookMsgAssetAccess* const made = new (std::nothrow) COutlookMsgAssetAccess;
  if (!made) return uerNoError(kOutOfMemory);
  made->m_attachment = attachment;
  const tResultCode result = made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access));
  made->ExternalRelease();
  return result == kcomSuccess ? 1 : 0;
}

// ---- Names

tResultCode COutlookMsgAssetAccess::getName(CXString* name) {
  CCthLockGuard<CCthRecursiveLock> guard(messageFileLock());
  const bool found = guard.locked() && (CMSOutlookMsgReader::getStorageStreamText(m_attachment, kLongFileName, name) ||
                                        CMSOutlookMsgReader::getStorageStreamText(m_attachment, kFileName, name));
  return found ? kcomSuccess : kcomFailure;
}

tResultCode COutlookMsgAssetAccess::getNameInContainer(unsigned short** name) {
  *name = nullptr;
  CXString text;
  return getName(&text) == kcomSuccess ? handOut(text, name) : kcomFailure;
}

tResultCode COutlookMsgAssetAccess::getFileNameExtension(unsigned short** extension) {
  *extension = nullptr;
  CXString name;
  if (getName(&name) != kcomSuccess) return kcomFailure;
  const int32 dot = name.lastIndexOf('.');
  const u32 start = u32(dot + 1);
  return handOut(dot < 0 ? CXString() : name.substring(start, name.length() - start), extension);
}

tResultCode COutlookMsgAssetAccess::getNameAscii(unsigned char** bytes) {
  *bytes = nullptr;
  CCthLockGuard<CCthRecursiveLock> guard(messageFileLock());
  return guard.locked() && CMSOutlookMsgReader::getStorageStreamData(m_attachment, CXString(kFileNameBytes), bytes) ? kcomSuccess
                                                                                                   : kcomFailure;
}

tResultCode COutlookMsgAssetAccess::getLongNameAscii(unsigned char** bytes) {
  *bytes = nullptr;
  CCthLockGuard<CCthRecursiveLock> guard(messageFileLock());
  return guard.locked() && CMSOutlookMsgReader::getStorageStreamData(m_attachment, CXString(kLongFileNameBytes), bytes)
             ? kcomSuccess
             : kcomFailure;
}

// ---- Data, identity and the host

tResultCode COutlookMsgAssetAccess::getDataStream(int writable, IDataStream** stream) {
  *stream = nullptr;
  if (writable) return kcomNotImplemented;
  unsigned char* data = nullptr;
  {
    CCthLockGuard<CCthRecursiveLock> guard(messageFileLock());
    if (!guard.locked() || !CMSOutlookMsgReader::getStorageStreamData(m_attachment, CXString(kData), &data)) {
      return kcomFailure;
    }
  }
  CInterfacePtr<IDataStream> copy;
  const u32 size = ommGetPtrSize(data);
  tResultCode result = createMemoryStreamInstance(&copy);
  if (result == kcomSuccess && size) result = copy->write(data, size);
  if (result == kcomSuccess) result = copy->setPos(0);
  ommDisposePtr(data);
  if (result == kcomSuccess) *stream = copy.detach();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

bool COutlookMsgAssetAccess::sameBytes(IOutlookMsgAssetAccess* other,
                                       tResultCode (IOutlookMsgAssetAccess::*theirs)(unsigned char**),
                                       tResultCode (COutlookMsgAssetAccess::*ours)(unsigned char**)) {
  unsigned char* their = nullptr;
  unsigned char* our = nullptr;
  (other->*theirs)(&their);
  (this->*ours)(&our);
  const bool same = sameNameBytes(their, our);
  ommDisposePtr(their);
  ommDisposePtr(our);
  return same;
}

tResultCode COutlookMsgAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IOutlookMsgAssetAccess> attachment;
  if (!other ||
      other->QueryInterface(IID_IOutlookMsgAssetAccess, reinterpret_cast<void**>(&attachment)) != kcomSuccess) {
    return kcomSuccess;
  }
  unsigned short* units = nullptr;
  CXString mine;
  bool match = other->getNameInContainer(&units) == kcomSuccess && getName(&mine) == kcomSuccess &&
               CXString(units) == mine;
  uStringDispose(units);
  if (!match) match = sameBytes(attachment, &IOutlookMsgAssetAccess::getNameAscii, &COutlookMsgAssetAccess::getNameAscii);
  if (!match) {
    match = sameBytes(attachment, &IOutlookMsgAssetAccess::getLongNameAscii, &COutlookMsgAssetAccess::getLongNameAscii);
  }
  if (!match) return kcomSuccess;
  CInterfacePtr<IAssetAccessInAsset> inAsset;
  CInterfacePtr<IAssetAccess> theirHost, ourHost;
  if (other->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inAsset)) == kcomSuccess &&
      inAsset->getHostAssetAccess(&theirHost) == kcomSuccess && theirHost &&
      m_attachment->getHostAsset(&ourHost) == kcomSuccess && ourHost) {
    theirHost->isSameAsset(ourHost, same);
  }
  return kcomSuccess;
}

tResultCode COutlookMsgAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  *host = nullptr;
  return m_attachment ? m_attachment->getHostAsset(host) : kcomFailure;
}

tResultCode COutlookMsgAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  CInterfacePtr<IAssetAccess> host;
  if (getHostAssetAccess(&host) != kcomSuccess || !host) return kcomFailure;
  return host->getAssetDates(created, modified);
}

tResultCode COutlookMsgAssetAccess::showInContainer() {
  CInterfacePtr<IAssetAccess> host;
  if (getHostAssetAccess(&host) != kcomSuccess || !host) return kcomFailure;
  return host->showInContainer();
}

// ---- The interface parts hand every call to the class.

#define MSG_ACCESS_CALL(Part, call)                    \
  ORVAN_METHOD_PROLOGUE(COutlookMsgAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(COutlookMsgAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(COutlookMsgAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(COutlookMsgAssetAccess, IOutlookMsgAssetAccess)

tResultCode COutlookMsgAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  MSG_ACCESS_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) {
  return kcomNotImplemented;
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  MSG_ACCESS_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode COutlookMsgAssetAccess::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
int COutlookMsgAssetAccess::XIAssetAccess::hasDataStream() { return 0; }
tResultCode COutlookMsgAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  MSG_ACCESS_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode COutlookMsgAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  MSG_ACCESS_CALL(IAssetAccess, isSameAsset(other, same));
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode COutlookMsgAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode COutlookMsgAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created, unsigned int* modified) {
  MSG_ACCESS_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::showInContainer() {
  MSG_ACCESS_CALL(IAssetAccess, showInContainer());
}
tResultCode COutlookMsgAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                          IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COutlookMsgAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  MSG_ACCESS_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}
tResultCode COutlookMsgAssetAccess::XIOutlookMsgAssetAccess::getNameAscii(unsigned char** bytes) {
  MSG_ACCESS_CALL(IOutlookMsgAssetAccess, getNameAscii(bytes));
}
tResultCode COutlookMsgAssetAccess::XIOutlookMsgAssetAccess::getLongNameAscii(unsigned char** bytes) {
  MSG_ACCESS_CALL(IOutlookMsgAssetAccess, getLongNameAscii(bytes));
}
