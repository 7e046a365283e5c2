// The slide picture parser (PowerPointSlideParser.h): the picture entries
// of the binary reader (PPTPictures.h) turned into slide picture accesses.

#include "PowerPointSlideParser.h"

#include <new>

#include "CSlide.h"
#include "IPowerPointAssetAccess.h"
#include "IStructStorage.h"
#include "ModuleIdentity.h"
#include "PPTPictures.h"
#include "PowerPointSlideAssetAccess.h"
#include "SSTEntryPoints.h"
#include "uerErrors.h"

namespace {

// Walks the picture entries of one slide and hands out an asset access for each picture whose
// stream the reader can deliver. createInstance makes the parser and runs initialize, which finds
// the slide's host, opens its storage and fills m_entries. getNextRelatedAsset then moves m_next
// through that list, and pictureOf turns one entry at a time into an access. These steps share
// m_slide, m_reader and m_entries, so initialize has to succeed before a picture is asked for.
constexpr int kOutOfMemory = 1000;

// The text after the first colon of `text`, or the empty text.
CXString afterColon(const CXString& text) {
  const int32 colon = text.indexOf(':');
  return colon >= 0 ? text.substring(u32(colon) + 1, text.length() - u32(colon) - 1) : CXString();
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CPowerPointSlideParser, COrvanTarget)
ORVAN_INTERFACE_PART(CPowerPointSlideParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

CPowerPointSlideParser::CPowerPointSlideParser() { increaseModuleUsage(__FILE__, __LINE__); }

CPowerPointSlideParser::~CPowerPointSlideParser() { decreaseModuleUsage(__FILE__, __LINE__); }

int CPowerPointSlideParser::createInstance(IAssetAccess* slide, IUnknown*, IAssetParser** out) {
  *out = nullptr;
  auto* const made = new (std::nothrow) CPowerPointSlideParser();
  if (!made) return uerNoError(kOutOfMemory);
  const bool handed = made->initialize(slide) &&
                      made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  // The query above took the caller's own reference, so this gives back only the one from
  // construction. After a failed initialize no other reference is left and the parser goes.
  made->ExternalRelease();
  return handed;
}

int CPowerPointSlideParser::initialize(IAssetAccess* slide) {
  m_next = 0;
  m_entries.removeAll();
  m_slide = nullptr;
  CInterfacePtr<IPowerPointAssetAccess> slideAccess;
  CInterfacePtr<IAssetAccessInAsset> inside;
  CInterfacePtr<IAssetAccess> host;
  CInterfacePtr<IStructStorage> storage;
  CSlide record;
  // The order matters: each step uses what an earlier one delivered, from the host through its
  // storage to the reader. A slide without pictures counts as a failure too.
  if (!slide ||
      slide->QueryInterface(IID_IPowerPointAssetAccess, reinterpret_cast<void**>(&slideAccess)) != kcomSuccess ||
      slide->QueryInterface(IID_IAssetAccessInAsset, reinterpret_cast<void**>(&inside)) != kcomSuccess ||
      inside->getHostAssetAccess(&host) != kcomSuccess || !host || slideAccess->getSlide(&record) != kcomSuccess ||
      sstOpenStorage(host, nullptr, 0, nullptr, 0, &storage) != kcomSuccess || !storage ||
      !m_reader.initialize(storage) || !m_reader.getEmbeddedImages(long(record.slideID), &m_entries) ||
      m_entries.count == 0) {
    return 0;
  }
  // Kept only after everything succeeded, so a failed start holds no reference to the slide.
  m_slide = slide;
  return 1;
}

void CPowerPointSlideParser::OnFinalRelease() {
  m_slide = nullptr;
  COrvanTarget::OnFinalRelease();
}

CInterfacePtr<IAssetAccess> CPowerPointSlideParser::pictureOf(const CXString& entry) {
  // An entry reads as offset part, number, text. With "4096:3:abc", rest is "3:abc", number is 3
  // and the last text is "abc"; with "4096:3", the whole rest is the number and the text is empty.
  const CXString rest = afterColon(entry);
  const int32 colon = rest.indexOf(':');
  const unsigned number = strToUInt(colon >= 0 ? rest.substring(0, u32(colon)) : rest);
  unsigned kind = 0;
  _GUID uid{};
  CInterfacePtr<IDataStream> data;
  CInterfacePtr<IAssetAccess> picture;
  if (m_reader.getPictureStream(getOffsetFromEntry(entry), &kind, &uid, &data) && data) {
    CPowerPointSlideAssetAccess::createInstance(m_slide, data, kind, uid, number, afterColon(rest), &picture);
  }
  return picture;
}

tResultCode CPowerPointSlideParser::getNextRelatedAsset(IAssetAccess** picture, _GUID* relation) {
  *picture = nullptr;
  while (m_next < m_entries.count) {
    // m_next moves on before the result is known, so an entry without a picture is skipped for
    // good and not tried again by the next call.
    CInterfacePtr<IAssetAccess> made = pictureOf(m_entries.elements[m_next++]);
    if (!made) continue;
    if (relation) *relation = ID_AssetRelationContains;
    *picture = made.detach();
    return kcomSuccess;
  }
  return 1;
}

ORVAN_IMPLEMENT_IUNKNOWN(CPowerPointSlideParser, IAssetParser)

tResultCode CPowerPointSlideParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** picture, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CPowerPointSlideParser, IAssetParser);
  return pThis->getNextRelatedAsset(picture, relation);
}
