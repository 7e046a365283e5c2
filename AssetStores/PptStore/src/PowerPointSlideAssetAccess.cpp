// The slide picture access (PowerPointSlideAssetAccess.h).

#include "PowerPointSlideAssetAccess.h"

#include <cstdio>
#include <new>

#include "IComponentRegistry.h"
#include "IPowerPointAssetAccess.h"
#include "ModuleIdentity.h"
#include "PPTPictures.h"
#include "PptModuleStrings.h"
#include "comRegistry.h"
#include "uerErrors.h"

namespace {

// Presents one picture on a slide as an asset of its own, built from the picture's data stream,
// its kind, its identifier and the slide it sits on. createInstance fills the object once, and the
// methods shown here only read those fields afterwards. Names and the extension are derived from
// them, while dates, showing and the way up to the presentation go through the slide. The
// interface parts at the end forward to the class methods or answer that an operation is not
// available.
constexpr int kOutOfMemory = 1000;
constexpr unsigned kPictureString = 120;

// The extension follows the stored picture kind, not the data or the name. An unknown kind gives
// an empty text and not an error, so callers must accept a picture without an extension.
const char* extensionOf(unsigned kind) {
  switch (kind) {
    case kPPTBlipJPEG:
      return "jpg";
    case kPPTBlipWMF:
      return "wmf";
    case kPPTBlipEMF:
      return "emf";
    case kPPTBlipPNG:
      return "png";
    case kPPTBlipDIB:
      return "dib";
    case kPPTBlipPICT:
      return "pict";
    default:
      return "";
  }
}

// Turns the yes-or-no answer of the text copy into a result code. The caller owns the copy.
tResultCode handOutText(const CXString& text, unsigned short** out) {
  return text.getNewUString(out) ? kcomSuccess : kcomFailure;
}

}  // namespace

CXString slidePictureUIDText(const _GUID& uid) {
  // A braced identifier has 38 characters, so with the closing zero it needs 39 of these 40 bytes.
  char text[40] = {};
  if (IComponentRegistry* const registry = com_getComponentRegistryInterface()) {
    registry->GUIDtoString(uid, text);
  } else {
    // Used when there is no component registry. The first two bytes of Data4 form the fourth group
    // and the other six the last, as in {0eb6f116-d812-4534-8f9c-927a6ebcb3cc}. Each field is
    // padded with zeros to keep the length fixed.
    std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", unsigned(uid.Data1),
                  unsigned(uid.Data2), unsigned(uid.Data3), uid.Data4[0], uid.Data4[1], uid.Data4[2], uid.Data4[3],
                  uid.Data4[4], uid.Data4[5], uid.Data4[6], uid.Data4[7]);
  }
  return CXString(text);
}

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointSlideAssetAccess, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetAccess, IID_IPowerPointSlideAssetAccess, IPowerPointSlideAssetAccess)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetAccess, IID_IAssetAccess, IAssetAccess)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetAccess, IID_IAssetAccess2, IAssetAccess2)
ORVAN_INTERFACE_PART(CPowerPointSlideAssetAccess, IID_IAssetAccessInAsset, IAssetAccessInAsset)
ORVAN_END_INTERFACE_MAP()

CPowerPointSlideAssetAccess::CPowerPointSlideAssetAccess() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointSlideAssetAccess::~CPowerPointSlideAssetAccess() { decreaseModuleUsage(__FILE__, __LINE__); }

// The way to get a filled object: it returns nonzero with a reference in `out`, or leaves `out`
// null when the slide or the data is missing. `out` itself must not be null, since it is written
// before any check.
int CPowerPointSlideAssetAccess::createInstance(IAssetAccess* slide, IDataStream* data, unsigned kind, const _GUID& uid,
                                                unsigned number, const CXString& name, IAssetAccess** out) {
  *out = nullptr;
  if (!slide || !data) return 0;
  auto* const made = new (std::nothrow) CPowerPointSlideAssetAccess();
  if (!made) return uerNoError(kOutOfMemory);
  made->m_slide = slide;
  made->m_data = data;
  made->m_kind = kind;
  made->m_uid = uid;
  made->m_number = number;
  made->m_name = name;
  // The query takes a reference for the caller, and the release below gives up the one from
  // creation. After success the caller holds the only reference; after a failed query the release
  // ends the object, so no separate cleanup is needed.
  const bool handed = made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(out)) == kcomSuccess;
  made->ExternalRelease();
  return handed;
}

// The stream and the slide are released before the base class finishes the object; the base call
// has to stay last.
void CPowerPointSlideAssetAccess::OnFinalRelease() {
  m_data = nullptr;
  m_slide = nullptr;
  COrvanTarget::OnFinalRelease();
}

// The name comes from the identifier alone, so the same picture on two slides has the same name
// here. The readable name is given by getAssetOriginalName.
tResultCode CPowerPointSlideAssetAccess::getNameInContainer(unsigned short** name) {
  return handOutText(slidePictureUIDText(m_uid), name);
}

tResultCode CPowerPointSlideAssetAccess::getFileNameExtension(unsigned short** extension) {
  return handOutText(CXString(extensionOf(m_kind)), extension);
}

tResultCode CPowerPointSlideAssetAccess::getDataStream(int mode, IDataStream** stream) {
  *stream = nullptr;
  // Only mode 0 is served. The caller gets a reference to the stream this object holds, not a
  // fresh copy, so several callers share it.
  if (mode != 0 || !m_data) return kcomNotImplemented;
  return m_data->QueryInterface(IID_IDataStream, reinterpret_cast<void**>(stream));
}

// Two pictures are the same when their identifiers match and their presentations are the same
// asset. The slide does not count: one picture used on slides 2 and 5 of a presentation compares
// as the same.
tResultCode CPowerPointSlideAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  *same = 0;
  CInterfacePtr<IPowerPointSlideAssetAccess> picture;
  unsigned number = 0;
  _GUID uid{};
  // An asset that is not a slide picture gives a failure, not the answer "different". The number
  // is fetched only because getImageIDs refuses a null pointer; it takes no part in the
  // comparison.
  if (!other ||
      other->QueryInterface(IID_IPowerPointSlideAssetAccess, reinterpret_cast<void**>(&picture)) != kcomSuccess ||
      picture->getImageIDs(&number, &uid) != kcomSuccess) {
    return kcomFailure;
  }
  // Different identifiers settle the question with success and `same` still 0, which saves finding
  // both presentations.
  if (uid != m_uid) return kcomSuccess;
  CInterfacePtr<IAssetAccess> theirs, ours;
  if (picture->getPresentationAsset(&theirs) != kcomSuccess || !theirs || getPresentationAsset(&ours) != kcomSuccess ||
      !ours) {
    return kcomFailure;
  }
  // The presentations decide the rest, and their own comparison writes `same`.
  return ours->isSameAsset(theirs, same);
}

// A picture has no dates of its own, so it reports those of its slide.
tResultCode CPowerPointSlideAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  return m_slide ? m_slide->getAssetDates(created, modified) : kcomNotImplemented;
}

// Shows the slide that holds the picture, since the picture cannot be shown by itself.
tResultCode CPowerPointSlideAssetAccess::showInContainer() {
  CInterfacePtr<IAssetAccess> slide;
  if (getHostAssetAccess(&slide) != kcomSuccess || !slide) return kcomFailure;
  return slide->showInContainer();
}

tResultCode CPowerPointSlideAssetAccess::getAssetOriginalName(unsigned short** name) {
  *name = nullptr;
  // A stored name wins. Otherwise one is made from a module string and the number, which counts
  // from zero: number 0 ends in " 1" and number 4 in " 5".
  if (!m_name.isEmpty()) return handOutText(m_name, name);
  CXString untitled;
  if (untitled.Format(pptModuleString(kPictureString) + " %d", int(m_number + 1)) < 0) return kcomFailure;
  return handOutText(untitled, name);
}

// The host is the slide, one level up. The presentation is two levels up and is found by
// getPresentationAsset.
tResultCode CPowerPointSlideAssetAccess::getHostAssetAccess(IAssetAccess** host) {
  *host = nullptr;
  if (!m_slide) return kcomNotImplemented;
  return m_slide->QueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(host));
}

tResultCode CPowerPointSlideAssetAccess::getImageIDs(unsigned* number, _GUID* uid) {
  if (!number || !uid) return kcomFailure;
  *number = m_number;
  *uid = m_uid;
  return kcomSuccess;
}

// Climbs from the picture to its slide and then to the slide's own host.
tResultCode CPowerPointSlideAssetAccess::getPresentationAsset(IAssetAccess** presentation) {
  *presentation = nullptr;
  CInterfacePtr<IPowerPointAssetAccess> slide;
  CInterfacePtr<IAssetAccessInAsset> inside;
  // The first query only checks that the host is a PowerPoint asset; its pointer is not used
  // further. The second gives the interface that leads on to the presentation.
  if (!m_slide ||
      m_slide->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slide)) != kcomSuccess ||
      m_slide->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) != kcomSuccess) {
    return kcomFailure;
  }
  return inside->getHostAssetAccess(presentation);
}

// ---- The interface parts hand every call to the class; what a picture
// does not offer is answered here.

#define SLIDE_PICTURE_CALL(Part, call)                      \
  ORVAN_METHOD_PROLOGUE(CPowerPointSlideAssetAccess, Part); \
  return pThis->call

// Each part needs its own IUnknown methods, because callers may count references and query through
// whichever part they hold.
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointSlideAssetAccess, IPowerPointSlideAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointSlideAssetAccess, IAssetAccess)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointSlideAssetAccess, IAssetAccess2)
ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointSlideAssetAccess, IAssetAccessInAsset)

tResultCode CPowerPointSlideAssetAccess::XIPowerPointSlideAssetAccess::getImageIDs(unsigned* number, _GUID* uid) {
  SLIDE_PICTURE_CALL(IPowerPointSlideAssetAccess, getImageIDs(number, uid));
}
tResultCode CPowerPointSlideAssetAccess::XIPowerPointSlideAssetAccess::getPresentationAsset(
    IAssetAccess** presentation) {
  SLIDE_PICTURE_CALL(IPowerPointSlideAssetAccess, getPresentationAsset(presentation));
}

tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::getNameInContainer(unsigned short** name) {
  SLIDE_PICTURE_CALL(IAssetAccess, getNameInContainer(name));
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::getMacFileInfo(unsigned short**, unsigned short**) {
  // Not offered for pictures; the out pointers are not touched, so callers must look at the result
  // code first.
  return kcomNotImplemented;
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::getFileNameExtension(unsigned short** extension) {
  SLIDE_PICTURE_CALL(IAssetAccess, getFileNameExtension(extension));
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::deleteAsset() { return kcomNotImplemented; }
// There is no container to return here; the slide is reached through IAssetAccessInAsset.
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::getContainer(IAssetAccess**) { return kcomNotImplemented; }
// The answer is a result code, so success means yes. It can be fixed because createInstance
// refuses a picture without data.
int CPowerPointSlideAssetAccess::XIAssetAccess::hasDataStream() { return kcomSuccess; }
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::getDataStream(int mode, IDataStream** stream) {
  SLIDE_PICTURE_CALL(IAssetAccess, getDataStream(mode, stream));
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::openAssetParser(IAssetParser**) { return kcomNotImplemented; }
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::createRelatedAsset(_GUID, int, IAssetAccess*, IAssetAccess**) {
  return kcomNotImplemented;
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::isSameAsset(IAssetAccess* other, int* same) {
  SLIDE_PICTURE_CALL(IAssetAccess, isSameAsset(other, same));
}
// Pictures are read-only through this interface: copying into them, moving into them and deleting
// them are all declined.
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::copyFrom(IAssetAccess*) { return kcomNotImplemented; }
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::getRsrcStream(int, IDataStream**) { return kcomNotImplemented; }
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::getAssetDates(unsigned* created, unsigned* modified) {
  SLIDE_PICTURE_CALL(IAssetAccess, getAssetDates(created, modified));
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::showInContainer() {
  SLIDE_PICTURE_CALL(IAssetAccess, showInContainer());
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess::findRelatedAssetByName(_GUID, unsigned short*, IAssetAccess*,
                                                                               IAssetAccess**) {
  return kcomNotImplemented;
}

tResultCode CPowerPointSlideAssetAccess::XIAssetAccess2::getAssetOriginalName(unsigned short** name) {
  SLIDE_PICTURE_CALL(IAssetAccess2, getAssetOriginalName(name));
}
tResultCode CPowerPointSlideAssetAccess::XIAssetAccess2::moveFrom(IAssetAccess*) { return kcomNotImplemented; }

tResultCode CPowerPointSlideAssetAccess::XIAssetAccessInAsset::getHostAssetAccess(IAssetAccess** host) {
  SLIDE_PICTURE_CALL(IAssetAccessInAsset, getHostAssetAccess(host));
}

#undef SLIDE_PICTURE_CALL
