// The walk through an archive's entries (ZipAssetParser.h).

#include "ZipAssetParser.h"

#include "CXString.h"
#include "ModuleIdentity.h"
#include "uStringUtils.h"

ORVAN_BEGIN_INTERFACE_MAP(CZipAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CZipAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CZipAssetParser, IAssetParser)

CZipAssetParser::CZipAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

CZipAssetParser::~CZipAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CZipAssetParser::initialize(IArchive* archive) {
  m_archive = archive;
  m_next = 0;
  return archive && archive->getEntriesCount(&m_count) == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CZipAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  *asset = nullptr;
  while (m_next < m_count) {
    CInterfacePtr<IAssetAccess> entry;
    unsigned short* name = nullptr;
    if (m_archive->getAccessByIndex(1, m_next, &entry) != kcomSuccess ||
        entry->getNameInContainer(&name) != kcomSuccess) {
      uStringDispose(name);
      m_next = m_count;
      break;
    }
    ++m_next;
    const bool hidden = name[0] == '.';
    uStringDispose(name);
    if (hidden) continue;
    *relation = ID_AssetRelationContains;
    *asset = entry.detach();
    return kcomSuccess;
  }
  return 1;
}

tResultCode CZipAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CZipAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
