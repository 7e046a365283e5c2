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

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLMediaAssetAccess, CBaseAssetAccess)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_INTERFACE_PART(COfficeOpenXMLMediaAssetAccess, IID_IOfficeOpenXMLMediaAssetAccess,
                     IOfficeOpenXMLMediaAssetAccess)
ORVAN_END_INTERFACE_MAP()

void COfficeOpenXMLMediaAssetAccess::OnFinalRelease() {
  m_member = nullptr;
  CBaseAssetAccess::OnFinalRelease();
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
  const CInterfacePtr<IAssetAccess> container = partOf<IAssetAccess>(host, IID_IAssetAccess);
  media->CBaseAssetAccess::initialize(container, index);
  media->m_memberPath = CXString(memberPath);
  media->m_name = withoutExtension(name);
  media->m_hostFormat = hostFormat;
  media->m_index = index;
  media->m_type = type;
  const bool made = media->m_member && container &&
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

tResultCode COfficeOpenXMLMediaAssetAccess::getContainer(IAssetAccess** container) {
  return getHostAssetAccess(container);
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
  return host()->isSameAsset(otherHost, same);
}

tResultCode COfficeOpenXMLMediaAssetAccess::getIndex(unsigned* index) { return giveValue(m_index, index); }
tResultCode COfficeOpenXMLMediaAssetAccess::getMediaType(tOXMLMediaType* type) { return giveValue(m_type, type); }
tResultCode COfficeOpenXMLMediaAssetAccess::getHostFormat(int* format) { return giveValue(m_hostFormat, format); }

// ---- The member's file

tResultCode COfficeOpenXMLMediaAssetAccess::getMacFileInfo(unsigned short** type, unsigned short** creator) {
  return m_member->getMacFileInfo(type, creator);
}
tResultCode COfficeOpenXMLMediaAssetAccess::getFileNameExtension(unsigned short** extension) {
  return m_member->getFileNameExtension(extension);
}
tResultCode COfficeOpenXMLMediaAssetAccess::getDataStream(int mode, IDataStream** stream) {
  return m_member->getDataStream(mode, stream);
}
tResultCode COfficeOpenXMLMediaAssetAccess::getRsrcStream(int mode, IDataStream** stream) {
  return m_member->getRsrcStream(mode, stream);
}
tResultCode COfficeOpenXMLMediaAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  return m_member->getAssetDates(created, modified);
}
tResultCode COfficeOpenXMLMediaAssetAccess::showInContainer() { return m_member->showInContainer(); }

// ---- The interface parts of its own hand every call to the class.

#define OOXML_MEDIA_CALL(Part, call)                           \
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLMediaAssetAccess, Part); \
  return pThis->call

ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLMediaAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLMediaAssetAccess, IOfficeOpenXMLMediaAssetAccess)

tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  OOXML_MEDIA_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode COfficeOpenXMLMediaAssetAccess::XIOfficeOpenXMLMediaAssetAccess::getIndex(unsigned* index) {
  OOXML_MEDIA_CALL(IOfficeOpenXMLMediaAssetAccess, getIndex(index));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIOfficeOpenXMLMediaAssetAccess::getMediaType(tOXMLMediaType* type) {
  OOXML_MEDIA_CALL(IOfficeOpenXMLMediaAssetAccess, getMediaType(type));
}
tResultCode COfficeOpenXMLMediaAssetAccess::XIOfficeOpenXMLMediaAssetAccess::getHostFormat(int* format) {
  OOXML_MEDIA_CALL(IOfficeOpenXMLMediaAssetAccess, getHostFormat(format));
}

#undef OOXML_MEDIA_CALL
