// The walk through a package's items (ScormAssetParser.h).

#include "ScormAssetParser.h"

#include <algorithm>
#include <new>

#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "ScormAssetAccess.h"
#include "ScormModuleStrings.h"
#include "ScormPackagePaths.h"
#include "ScormReader.h"

namespace {

bool listsItsFiles(tSCORMType type) { return type >= scormTypeSource && type <= scormTypeResource; }

}  // namespace

int isInList(const std::vector<CSCORMInfo>& list, const CSCORMInfo& info) {
  return std::any_of(list.begin(), list.end(), [&](const CSCORMInfo& entry) {
    return info.path.isEmpty() ? entry.identifier == info.identifier : entry.path == info.path;
  });
}

ORVAN_BEGIN_INTERFACE_MAP(CSCORMAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CSCORMAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CSCORMAssetParser, IAssetParser)

CSCORMAssetParser::CSCORMAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CSCORMAssetParser::~CSCORMAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

void CSCORMAssetParser::OnFinalRelease() {
  m_archive = nullptr;
  m_package = nullptr;
  COrvanTarget::OnFinalRelease();
}

int CSCORMAssetParser::createInstance(IAssetAccess* package, IArchiveAssetStore* archive, IAssetParser** out) {
  if (!out) return 0;
  *out = nullptr;
  CSCORMAssetParser* const parser = new (std::nothrow) CSCORMAssetParser;
  if (!parser) return scormOutOfMemory();
  const bool made = parser->initialize(package, archive) &&
                    parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  parser->ExternalRelease();
  return made ? 1 : 0;
}

std::vector<CSCORMResource> CSCORMAssetParser::candidatesOf(const CSCORMInfo& entry, IAssetAccess* package,
                                                            IArchiveAssetStore* archive) const {
  if (listsItsFiles(entry.type)) return entry.resources;
  // A file that is no page document (most are not XML at all) has none.
  CInterfacePtr<IAssetAccess> file;
  CSCORMInfo document;
  if (!openInPackage(package, entry.path, archive, &file) || !getSCORMInfo(file, entry.path, 0, &document)) return {};
  return document.resources;
}

int CSCORMAssetParser::initialize(IAssetAccess* package, IArchiveAssetStore* archive) {
  m_cursor = 0;
  m_items.clear();
  if (!package || !archive || !readPackageManifest(package, archive, &m_packageInfo)) return 0;
  for (const CSCORMResource& resource : m_packageInfo.resources) {
    CSCORMInfo item;
    item = resource;
    item.path = CXString();
    if (!isInList(m_items, item)) m_items.push_back(item);
  }
  // Entries appended while walking are walked too; each path enters once,
  // so the walk ends.
  for (size_t index = 0; index < m_items.size(); ++index) {
    const CSCORMInfo entry = m_items[index];
    for (const CSCORMResource& candidate : candidatesOf(entry, package, archive)) {
      CSCORMInfo item;
      item = candidate;
      if (!isInList(m_items, item)) m_items.push_back(item);
    }
  }
  m_package = partOf<IAssetAccess>(package, IID_IAssetAccess);
  m_archive = partOf<IArchiveAssetStore>(archive, IID_IArchiveAssetStore);
  if (!m_package || !m_archive) return 0;
  m_cursor = u32(m_items.size());
  return 1;
}

tResultCode CSCORMAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  if (!asset) return kcomFailure;
  *asset = nullptr;
  m_cursor = std::min<u32>(m_cursor, u32(m_items.size()));
  while (m_cursor > 0) {
    --m_cursor;
    if (CSCORMAssetAccess::createInstance(m_package, m_items[m_cursor], m_archive, asset)) {
      if (relation) *relation = ID_AssetRelationContains;
      return kcomSuccess;
    }
  }
  return 1;
}

tResultCode CSCORMAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CSCORMAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
