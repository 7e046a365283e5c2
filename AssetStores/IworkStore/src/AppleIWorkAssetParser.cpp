// CAppleIWorkAssetParser (AppleIWorkAssetParser.h).

#include "AppleIWorkAssetParser.h"

#include <new>

#include "AppleIWorkMediaAssetAccess.h"
#include "AppleIWorkPageAssetAccess.h"
#include "IWorkModuleStrings.h"
#include "IWorkPackageReader.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "uerErrors.h"

namespace {

// Returned when there is nothing to hand out: no output pointer, no page made for the next index,
// or both media lists used up.
constexpr tResultCode kNoAsset = 1;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CAppleIWorkAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CAppleIWorkAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

ORVAN_IMPLEMENT_IUNKNOWN(CAppleIWorkAssetParser, IAssetParser)

CAppleIWorkAssetParser::CAppleIWorkAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

// Gives back the usage counted in the constructor, so the module counts as in use for as long as a
// parser exists.
CAppleIWorkAssetParser::~CAppleIWorkAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

void CAppleIWorkAssetParser::OnFinalRelease() {
  // The archive and the host are let go before the base class finishes the release.
  m_archive = nullptr;
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CAppleIWorkAssetParser::createInstance(IAssetAccess* access, IArchiveAssetStore* archive, IAssetParser** out) {
  if (!out) return 0;
  *out = nullptr;
  // The non-throwing form turns a failed allocation into a null pointer, which is reported here
  // and returned as 0.
  CAppleIWorkAssetParser* const parser = new (std::nothrow) CAppleIWorkAssetParser;
  if (!parser) {
    iworkOutOfMemory();
    return 0;
  }
  // Initialisation comes first, so the caller gets an interface only to a parser that has its
  // properties and host.
  const bool made = parser->initialize(access, archive) &&
                    parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  // Drops the reference from creation in both cases. On success the queried interface keeps the
  // parser alive; on failure this ends it.
  parser->ExternalRelease();
  return made ? 1 : 0;
}

int CAppleIWorkAssetParser::initialize(IAssetAccess* access, IArchiveAssetStore* archive) {
  if (!access) return 0;
  int read = 0;
  {
    // A page is no document: the failed read of its data is no error.
    CuerSilentScope silent;
    // Tried as a whole document first. Only if that fails is the access asked whether it is a
    // page, which supplies properties of its own.
    read = getIWorkProperties(access, archive, 1, &m_properties);
  }
  if (!read) {
    const CInterfacePtr<IAppleIWorkPageAssetAccess> page =
        partOf<IAppleIWorkPageAssetAccess>(access, IID_IAppleIWorkPageAssetAccess);
    if (!page || page->getProperties(&m_properties) != kcomSuccess) return 0;
    // From here on the package is reached through the page's container, and the parser yields
    // media instead of pages.
    m_pageFlag = 1;
  }
  m_host = partOf<IAssetAccess>(access, IID_IAssetAccess);
  m_archive = archive;
  return m_host ? 1 : 0;
}

tResultCode CAppleIWorkAssetParser::getNextRelatedAsset(IAssetAccess** out, _GUID* relation) {
  if (!out) return kNoAsset;
  *out = nullptr;
  // Keynote and Numbers documents yield their pages. A Pages document, which has no page entries,
  // and a single page yield their images and media directly.
  return !m_pageFlag && m_properties.format != kiWorkPages ? getNextPageAsset(out, relation)
                                                           : getNextMediaAsset(out, relation);
}

tResultCode CAppleIWorkAssetParser::getNextPageAsset(IAssetAccess** out, _GUID* relation) {
  // The counter moves on even if no page can be made, so every call asks for a new index.
  const unsigned index = m_counter++;
  if (!CAppleIWorkPageAssetAccess::createInstance(m_host, index, m_properties, out)) return kNoAsset;
  if (relation) *relation = ID_AssetRelationContains;
  return kcomSuccess;
}

tResultCode CAppleIWorkAssetParser::getNextMediaAsset(IAssetAccess** out, _GUID* relation) {
  // Images are used up before media begin. The positions persist between calls, so a finished
  // image list falls straight through to the media. Only the front entry is read, the one that
  // holds a Pages document's items.
  if (!m_properties.images.empty() &&
      getNextAssetFromPath(kiWorkMediaImage, m_properties.images.front(), &m_imagePosition, out, relation)) {
    return kcomSuccess;
  }
  if (!m_properties.media.empty() &&
      getNextAssetFromPath(kiWorkMediaMovie, m_properties.media.front(), &m_mediaPosition, out, relation)) {
    return kcomSuccess;
  }
  return kNoAsset;
}

CInterfacePtr<IAssetAccess> CAppleIWorkAssetParser::resolve(const CXString& path) {
  CInterfacePtr<IAssetAccess> package;
  // A document is itself the package that holds the files, while a page has to ask for its
  // container.
  if (!m_pageFlag) {
    package = m_host;
  } else if (m_host->getContainer(&package) != kcomSuccess) {
    package = nullptr;
  }
  CInterfacePtr<IAssetAccess> entry;
  // A file the document names but the package lacks is skipped, no error.
  CuerSilentScope silent;
  // Both failures give a null result, which the caller takes as a reason to go on to the next
  // entry.
  if (!package || !findPackageFile(package, m_archive, path, &entry)) entry = nullptr;
  return entry;
}

bool CAppleIWorkAssetParser::getNextAssetFromPath(tIWorkMediaType type, const CXString& list, unsigned* position,
                                                  IAssetAccess** out, _GUID* relation) {
  const CXString refPrefix("REF:");
  // Continues where the previous call stopped and passes over entries that yield nothing, so one
  // missing file doesn't end the list.
  while (*position < list.length()) {
    CXString remainder = list.substring(*position, list.length() - *position);
    const int32 cr = remainder.indexOf('\r');
    // For "a.jpg:Pic\rb.jpg" the first entry has 9 characters and the position moves to 10, past
    // the CR; the second runs to the end at 15.
    CXString entry = cr >= 1 ? remainder.substring(0, u32(cr)) : remainder;
    *position += entry.length() + (cr >= 1 ? 1 : 0);
    // Cut only after the position has advanced by the full entry length. It must also precede the
    // search for a colon, which would otherwise find the one in "REF:".
    if (entry.startsWith(refPrefix, kStringCompareExact)) entry = entry.substring(4, entry.length() - 4);
    // The first colon separates path and display name, so the display name may contain further
    // ones.
    const int32 colon = entry.indexOf(':');
    const CXString displayName = colon >= 1 ? entry.substring(u32(colon) + 1, entry.length() - u32(colon) - 1) : CXString();
    const CXString path = colon >= 1 ? entry.substring(0, u32(colon)) : entry;
    const CInterfacePtr<IAssetAccess> file = path.isEmpty() ? CInterfacePtr<IAssetAccess>() : resolve(path);
    // Counted for each entry, found or not, so an object's ID depends on its place in the lists
    // and not on which other files exist. Images and media share the counter.
    const unsigned objectID = m_counter++;
    if (file && CAppleIWorkMediaAssetAccess::createInstance(file, m_host, displayName, objectID, type, out)) {
      if (relation) *relation = ID_AssetRelationContains;
      return true;
    }
  }
  return false;
}

tResultCode CAppleIWorkAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  // Provides pThis, the parser that contains this interface part, to which the call is passed on.
  ORVAN_METHOD_PROLOGUE(CAppleIWorkAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
