// COutlookMsgAssetRef (OutlookMsgAssetRef.h): the reference pack through
// the base library's packs and their stream form (CPackUtils), resolved by
// walking the host message's attachments with the store's parser.

#include "OutlookMsgAssetRef.h"

#include <new>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IOutlookMsgAssetAccess.h"
#include "ModuleIdentity.h"
#include "MsgStore.h"
#include "OutlookMsgAssetAccess.h"
#include "OutlookMsgAssetParser.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

constexpr u32 kNameKey = "ANam"_4cc;
constexpr u32 kNameBytesKey = "AscN"_4cc;
constexpr u32 kLongNameBytesKey = "AsLN"_4cc;
constexpr u32 kBytesType = "Byte"_4cc;
constexpr u32 kRecordType = "reco"_4cc;
constexpr unsigned kLabelString = 103;

// Puts the block's bytes under `key` when `get` gives a block; a failed put
// fails the pack.
bool putBytes(unsigned char** pack, u32 key, IOutlookMsgAssetAccess* attachment,
              tResultCode (IOutlookMsgAssetAccess::*get)(unsigned char**)) {
  unsigned char* bytes = nullptr;
  if ((attachment->*get)(&bytes) != kcomSuccess || !bytes) return true;
  const bool put = upkRecPutPtr(pack, key, kBytesType, bytes, ommGetPtrSize(bytes));
  ommDisposePtr(bytes);
  return put;
}

// The bytes item under `key` in a new ommNewPtr block, or null when it is
// missing or of another type.
unsigned char* takeBytes(unsigned char** pack, u32 key) {
  u32 type = 0, size = 0;
  void* block = nullptr;
  if (!upkRecGetItemInfo(pack, key, &type, &size) || type != kBytesType || !ommNewPtr(size, &block)) return nullptr;
  if (size && !upkRecGetPtr(pack, key, &type, block, &size)) {
    ommDisposePtr(block);
    return nullptr;
  }
  return static_cast<unsigned char*>(block);
}

bool sameBytes(IAssetAccess* candidate, tResultCode (IOutlookMsgAssetAccess::*get)(unsigned char**),
               const unsigned char* wanted) {
  CInterfacePtr<IOutlookMsgAssetAccess> attachment;
  unsigned char* bytes = nullptr;
  if (!wanted ||
      candidate->QueryInterface(IID_IOutlookMsgAssetAccess, reinterpret_cast<void**>(&attachment)) != kcomSuccess ||
      (attachment->*get)(&bytes) != kcomSuccess) {
    return false;
  }
  const bool same = sameNameBytes(bytes, wanted);
  ommDisposePtr(bytes);
  return same;
}

}  // namespace

CXString outlookMessagesLabel() {
  CXString label;
  label.loadRsrc(getModuleRsrcFile(), kLabelString, 0);
  return label;
}

ORVAN_BEGIN_INTERFACE_MAP(COutlookMsgAssetRef, COrvanTarget)
ORVAN_INTERFACE_PART(COutlookMsgAssetRef, IID_IAssetRef, IAssetRef)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COutlookMsgAssetRef, IAssetRef)

COutlookMsgAssetRef::COutlookMsgAssetRef() { increaseModuleUsage(__FILE__, __LINE__); }

COutlookMsgAssetRef::~COutlookMsgAssetRef() { decreaseModuleUsage(__FILE__, __LINE__); }

void COutlookMsgAssetRef::OnFinalRelease() {
  upkDispose(m_pack);
  m_pack = nullptr;
  COrvanTarget::OnFinalRelease();
}

tResultCode COutlookMsgAssetRef::createWith(tResultCode (COutlookMsgAssetRef::*fill)(IUnknown*), IUnknown* source,
                                            IAssetRef** ref) {
  *ref = nullptr;
  COutlookMsgAssetRef* const made = new (std::nothrow) COutlookMsgAssetRef;
  if (!made) return msgStoreOutOfMemory();
  tResultCode result = (made->*fill)(source);
  if (result == kcomSuccess) result = made->ExternalQueryInterface(IID_IAssetRef, reinterpret_cast<void**>(ref));
  made->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode COutlookMsgAssetRef::createAssetRef(IUnknown* source, IAssetRef** ref) {
  return createWith(&COutlookMsgAssetRef::initialize, source, ref);
}

tResultCode COutlookMsgAssetRef::createAssetRef(IDataStream* stream, IAssetRef** ref) {
  return createWith(&COutlookMsgAssetRef::loadFrom, stream, ref);
}

tResultCode COutlookMsgAssetRef::loadFrom(IUnknown* stream) { return loadFromStream(static_cast<IDataStream*>(stream)); }

tResultCode COutlookMsgAssetRef::initialize(IUnknown* source) {
  if (!source) return kcomFailure;
  CInterfacePtr<IAssetAccess> access;
  if (source->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&access)) == kcomSuccess && access) {
    return initializeFromAccess(access);
  }
  CInterfacePtr<IDataStream> stream;
  if (source->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(&stream)) == kcomSuccess && stream) {
    return loadFromStream(stream);
  }
  return kcomFailure;
}

tResultCode COutlookMsgAssetRef::initializeFromAccess(IAssetAccess* access) {
  CInterfacePtr<IOutlookMsgAssetAccess> attachment;
  unsigned short* name = nullptr;
  unsigned char** pack = nullptr;
  const bool built =
      access->QueryInterface(IID_IOutlookMsgAssetAccess, reinterpret_cast<void**>(&attachment)) == kcomSuccess &&
      access->getNameInContainer(&name) == kcomSuccess && upkNewRec(&pack) &&
      putBytes(pack, kNameBytesKey, attachment, &IOutlookMsgAssetAccess::getNameAscii) &&
      putBytes(pack, kLongNameBytesKey, attachment, &IOutlookMsgAssetAccess::getLongNameAscii) &&
      upkRecPutUString(pack, kNameKey, name);
  uStringDispose(name);
  if (!built) {
    upkDispose(pack);
    return kcomFailure;
  }
  upkDispose(m_pack);
  m_pack = pack;
  return kcomSuccess;
}

tResultCode COutlookMsgAssetRef::saveToStream(IDataStream* stream) {
  if (!m_pack) return kcomNotImplemented;
  return stream && CPackUtils::writePackToDataStream(m_pack, stream) ? kcomSuccess : kcomFailure;
}

tResultCode COutlookMsgAssetRef::loadFromStream(IDataStream* stream) {
  const auto isRecord = [](unsigned char** pack) {
    u32 type = 0;
    return upkGetType(pack, &type) && type == kRecordType;
  };
  return CPackUtils::replacePackFromDataStream(stream, isRecord, &m_pack) ? kcomSuccess : kcomFailure;
}

tResultCode COutlookMsgAssetRef::getDisplayString(unsigned short** name, unsigned short** storeName) {
  *name = nullptr;
  *storeName = nullptr;
  CuerSilentScope silent;
  if (m_pack && upkRecGetUString(m_pack, kNameKey, name) && outlookMessagesLabel().getNewUString(storeName)) {
    return kcomSuccess;
  }
  uStringDispose(*name);
  *name = nullptr;
  return kcomFailure;
}

bool COutlookMsgAssetRef::matches(IAssetAccess* candidate, const CXString& name, const unsigned char* nameBytes,
                                  const unsigned char* longNameBytes) {
  unsigned short* units = nullptr;
  const bool sameName = candidate->getNameInContainer(&units) == kcomSuccess && CXString(units) == name;
  uStringDispose(units);
  return sameName || sameBytes(candidate, &IOutlookMsgAssetAccess::getNameAscii, nameBytes) ||
         sameBytes(candidate, &IOutlookMsgAssetAccess::getLongNameAscii, longNameBytes);
}

tResultCode COutlookMsgAssetRef::getAccess(IAssetAccess* host, IAssetAccess** access) {
  *access = nullptr;
  CXString name;
  unsigned char* nameBytes = nullptr;
  unsigned char* longNameBytes = nullptr;
  {
    CuerSilentScope silent;
    if (!m_pack || !upkRecGetCXString(m_pack, kNameKey, &name)) return kcomFailure;
    nameBytes = takeBytes(m_pack, kNameBytesKey);
    longNameBytes = takeBytes(m_pack, kLongNameBytesKey);
  }
  CInterfacePtr<IAssetParser> parser;
  tResultCode result = kcomFailure;
  if (host && COutlookMsgAssetParser::createAssetParser(host, &parser) == kcomSuccess) {
    CInterfacePtr<IAssetAccess> candidate;
    while (result != kcomSuccess && parser->getNextRelatedAsset(&candidate, nullptr) == kcomSuccess) {
      if (matches(candidate, name, nameBytes, longNameBytes)) {
        *access = candidate.detach();
        result = kcomSuccess;
      }
      candidate = nullptr;
    }
  }
  ommDisposePtr(nameBytes);
  ommDisposePtr(longNameBytes);
  return result;
}

tResultCode COutlookMsgAssetRef::XIAssetRef::isSameAsset(IAssetRef*, tAssetResolvingMode, int*) {
  return kcomNotImplemented;
}
tResultCode COutlookMsgAssetRef::XIAssetRef::getAssetStoreCLSID(_GUID* classID) {
  *classID = CLSID_MsgStore;
  return kcomSuccess;
}
tResultCode COutlookMsgAssetRef::XIAssetRef::saveToStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(COutlookMsgAssetRef, IAssetRef);
  return pThis->saveToStream(stream);
}
tResultCode COutlookMsgAssetRef::XIAssetRef::loadFromStream(IDataStream* stream) {
  ORVAN_METHOD_PROLOGUE(COutlookMsgAssetRef, IAssetRef);
  return pThis->loadFromStream(stream);
}
tResultCode COutlookMsgAssetRef::XIAssetRef::getDisplayString(unsigned short** first, unsigned short** second) {
  ORVAN_METHOD_PROLOGUE(COutlookMsgAssetRef, IAssetRef);
  return pThis->getDisplayString(first, second);
}
tResultCode COutlookMsgAssetRef::XIAssetRef::getAccess(int, IAssetAccess* hint, IAssetAccess** access) {
  ORVAN_METHOD_PROLOGUE(COutlookMsgAssetRef, IAssetRef);
  return pThis->getAccess(hint, access);
}
