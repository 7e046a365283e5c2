// The walk through a package's pictures (OpenDocumentAssetParser.h).

#include "OpenDocumentAssetParser.h"

#include "CXString.h"
#include "IZipAssetAccess.h"
#include "ModuleIdentity.h"
#include "OpenDocumentAssetAccess.h"
#include "OpenDocumentUtils.h"
#include "uStringUtils.h"

namespace {

// The members that hold a document's pictures.
bool isPicturePath(const unsigned short* path) {
  // The test is on the plain prefix: Pictures/a.png passes, while content.xml and pictures/a.png
  // do not.
  return path && CXString(path).startsWith(CXString("Pictures"), kStringCompareExact);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COpenDocumentAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(COpenDocumentAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COpenDocumentAssetParser, IAssetParser)

COpenDocumentAssetParser::COpenDocumentAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

COpenDocumentAssetParser::~COpenDocumentAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

void COpenDocumentAssetParser::OnFinalRelease() {
  m_entries = nullptr;
  COrvanTarget::OnFinalRelease();
}

// The list and the counter are reset first, so that IDs start at 1 for each package. The entry
// parser is required; the objects are not.
tResultCode COpenDocumentAssetParser::initialize(IAssetAccess* host, IODFAssetStore* zip) {
  m_objects.removeAll();
  m_nextObjectID = 1;
  if (!host || !zip || zip->openAssetParser(host, &m_entries) != kcomSuccess || !m_entries) {
    return kcomNotImplemented;
  }
  // A document whose objects cannot be read still holds its pictures:
  // they are listed all the same, each called by its number.
  if (!getObjects(host, zip, &m_objects)) m_objects.removeAll();
  return kcomSuccess;
}

tResultCode COpenDocumentAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  if (!asset) return kcomFailure;
  *asset = nullptr;
  // The loop runs until one picture is made. Other members are passed over, and so is a picture
  // whose access cannot be created. Neither uses up an ID: content.xml, Pictures/a.png,
  // Pictures/b.png give the two pictures 1 and 2.
  for (;;) {
    CInterfacePtr<IAssetAccess> entry;
    _GUID entryRelation;
    // The end of the entries and a failure of the entry parser look the same to the caller: both
    // answer 1 with a null asset.
    if (!m_entries || m_entries->getNextRelatedAsset(&entry, &entryRelation) != kcomSuccess || !entry) return 1;
    CInterfacePtr<IZipAssetAccess> zipEntry;
    unsigned short* path = nullptr;
    if (entry->QueryInterface(IID_IZipAssetAccess, reinterpret_cast<void**>(&zipEntry)) != kcomSuccess ||
        zipEntry->getPathname(&path) != kcomSuccess) {
      // The path may still be null here, or set by a call that then failed; it is released either
      // way before the walk ends.
      uStringDispose(path);
      return 1;
    }
    const bool picture = isPicturePath(path);
    uStringDispose(path);
    if (picture &&
        COpenDocumentAssetAccess::createOpenDocumentAssetAccess(entry, m_objects, m_nextObjectID, asset)) {
      // The caller may pass no relation. The one reported by the entry parser is dropped, as the
      // picture's relation to the document is containment.
      if (relation) *relation = ID_AssetRelationContains;
      ++m_nextObjectID;
      return kcomSuccess;
    }
  }
}

tResultCode COpenDocumentAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(COpenDocumentAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
