// COfficeOpenXMLMediaAssetAccess (OfficeOpenXMLMediaAssetAccess.h): the
// media's names and host of its own, the file itself its member's.

#include "OfficeOpenXMLMediaAssetAccess.h"

#include <new>

#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OoxmlModuleStrings.h"
#include "uStringUtils.h"

namespace {

tResultCode handOut(const CXString& text, unsigned short** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

template <class Value>
tResultCode giveValue(Value value, Value* out) {
  if (!out) return kcomFailure;
  *out = value;
  return kcomSuccess;
}

// The name cut at its last "." unless that starts it.
CXString withoutExtension(const CXString& name) {
  for (u32 at = name.length(); at-- > 1;) {
    if (name.charAt(at) == '.') return name.substring(0, at);
  }
  return name;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLMediaAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IOfficeOpenXMLMediaAssetAccess,
                     IOfficeOpenXMLMediaAssetAccess)
ORVAN_END_INTERFACE_MAP()

COfficeOpenXMLMediaAssetAccess::COfficeOpenXMLMediaAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

COfficeOpenXMLMediaAssetAccess::~COfficeOpenXMLMediaAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

void COfficeOpenXMLMediaAssetAccess::OnFinalRelease() {
  m_member = nullptr;
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

int COfficeOpenXMLMediaAssetAccess::createInstance(IAssetAccess* member, IAssetAccess* host, int hostFormat,
                                                   const unsigned short* memberPath, const CXString& name,
                                                   unsigned index, tOXMLMediaType type, IAssetAccess** access) {
  if (!access) return 0;
  *access = nullptr;
  if (!memberPath) return 0;
  COfficeOpenXMLMediaAssetAccess* const media = new (std::nothrow) COfficeOpenXMLMediaAssetAccess;
  if (!media) {
    ooxmlOutOfMemory();
    return 0;
  }
  media->m_member = partOf<IAssetAccess>(member, IID_IAssetAccess);
  media->m_host = partOf<IAssetAccess>(host, IID_IAssetAccess);
  media->m_memberPath = CXString(memberPath);
  media->m_name = withoutExtension(name);
  media->m_hostFormat = hostFormat;
  media->m_index = index;
  media->m_type = type;
  const bool made = media->m_member && media->m_host &&
                    media->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(access)) == kcomSuccess;
  media->ExternalRelease();
  return made ? 1 : 0;
}

tResultCode COfficeOpenXMLMediaAssetAccess::getNameInContainer(unsigned short** name) {
  return handOut(m_memberPath, name);
}

tResultCode COfficeOpenXMLMediaAssetAccess::getAssetOriginalName(unsigned short** name) {
  if (m_name.isEmpty()) {
    CXString numbered;
    if (numbered.Format(CXString("%s %d"), ooxmlMediaWord(m_type), int(m_index + 1)) < 0) return kcomFailure;
    m_name = numbered;
  }
  return handOut(m_name, name);
}

tResultCode COfficeOpenXMLMediaAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  if (!host || !m_host) return kcomFailure;
  m_host->AddRef();
  *host = m_host;
  return kcomSuccess;
}

tResultCode COfficeOpenXMLMediaAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  const CInterfacePtr<IOfficeOpenXMLMediaAssetAccess> media =
      partOf<IOfficeOpenXMLMediaAssetAccess>(other, IID_IOfficeOpenXMLMediaAssetAccess);
  int format = 0;
  CXString path;
  CInterfacePtr<IAssetAccess> otherHost;
  if (!same || !media || media->getHostFormat(&format) != kcomSuccess || format != m_hostFormat ||
      !takeText([&](unsigned short** out) { return other->getNameInContainer(out); }, &path) ||
      !path.equals(m_memberPath, kStringCompareExact) || other->getContainer(&otherHost) != kcomSuccess ||
      !otherHost) {
    return kcomFailure;
  }
  return m_host->isSameAsset(otherHost, same);
}

tResultCode COfficeOpenXMLMediaAssetAccess::getIndex(unsigned* index) { return giveValue(m_index, index); }
tResultCode COfficeOpenXMLMediaAssetAccess::getMediaType(tOXMLMediaType* type) { return giveValue(m_type, type); }
tResultCode COfficeOpenXMLMediaAssetAccess::getHostFormat(int* format) { return giveValue(m_hostFormat, format); }

// ---- The interface parts hand every call to the class or the member.

#define OOXML_MEDIA_CALL(Part, call)                           \
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLMediaAssetAccess, Part); \
  return pThis->call

#define OOXML_MEMBER_CALL(call)                                        \
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLMediaAssetAccess, IAssetAccess); \
  return pThis->m_member->call

ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLMediaAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLMediaAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLMediaAssetAccess, IAssetAccessInAsset)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLMediaAssetAccess, IOfficeOpenXMLMediaAssetAccess)

tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  OOXML_MEDIA_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short** type,
                                                                         unsigned short** creator) {
  OOXML_MEMBER_CALL(getMacFileInfo(type, creator));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  OOXML_MEMBER_CALL(getFileNameExtension(extension));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::getContainer(IAssetAccess** container) {
  OOXML_MEDIA_CALL(IAssetAccess, getHostAssetAccess(container));
}
// Stored media always have their data, held by their member.
int COfficeOpenXMLMediaAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  OOXML_MEMBER_CALL(getDataStream(mode, stream));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  OOXML_MEMBER_CALL(getRsrcStream(mode, stream));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::getAssetDates(unsigned int* created,
                                                                        unsigned int* modified) {
  OOXML_MEMBER_CALL(getAssetDates(created, modified));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::showInContainer() { OOXML_MEMBER_CALL(showInContainer()); }
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  OOXML_MEDIA_CALL(IAssetAccess, isSameAsset(other, same));
}
// A media file is a member of its package: it is neither changed nor a
// container of assets of its own.
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) {
  return kcomNotImplemented;
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*,
                                                                             IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*,
                                                                                 IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  OOXML_MEDIA_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  OOXML_MEDIA_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

tResultCode COfficeOpenXMLMediaAssetAccess::XIOfficeOpenXMLMediaAssetAccess::getIndex(unsigned* index) {
  OOXML_MEDIA_CALL(IOfficeOpenXMLMediaAssetAccess, getIndex(index));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIOfficeOpenXMLMediaAssetAccess::getMediaType(tOXMLMediaType* type) {
  OOXML_MEDIA_CALL(IOfficeOpenXMLMediaAssetAccess, getMediaType(type));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIOfficeOpenXMLMediaAssetAccess::getHostFormat(int* format) {
  OOXML_MEDIA_CALL(IOfficeOpenXMLMediaAssetAccess, getHostFormat(format));
}

#undef OOXML_MEMBER_CALL
#undef OOXML_MEDIA_CALL
