// COfficeOpenXMLAssetParser (OfficeOpenXMLAssetParser.h).

#include "OfficeOpenXMLAssetParser.h"

#include <new>

#include "IOfficeOpenXMLPageAssetAccess.h"
#include "InterfaceQueries.h"
#include "ModuleIdentity.h"
#include "OfficeOpenXMLDocumentRead.h"
#include "OfficeOpenXMLMediaAssetAccess.h"
#include "OfficeOpenXMLPackage.h"
#include "OfficeOpenXMLPageAssetAccess.h"
#include "OoxmlModuleStrings.h"

namespace {

constexpr int kWholeText = -1;
constexpr int kNoText = 0;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(COfficeOpenXMLAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(COfficeOpenXMLAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(COfficeOpenXMLAssetParser, IAssetParser)

COfficeOpenXMLAssetParser::COfficeOpenXMLAssetParser() { increaseModuleUsage(__FILE__, __LINE__); }

COfficeOpenXMLAssetParser::~COfficeOpenXMLAssetParser() { decreaseModuleUsage(__FILE__, __LINE__); }

void COfficeOpenXMLAssetParser::OnFinalRelease() {
  m_manager = nullptr;
  m_zip = nullptr;
  m_package = nullptr;
  m_host = nullptr;
  COrvanTarget::OnFinalRelease();
}

int COfficeOpenXMLAssetParser::createInstance(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IAssetAccess* access,
                                              tOXMLParserType type, IAssetParser** parser) {
  if (!parser) return 0;
  *parser = nullptr;
  COfficeOpenXMLAssetParser* const made = new (std::nothrow) COfficeOpenXMLAssetParser;
  if (!made) {
    ooxmlOutOfMemory();
    return 0;
  }
  const bool ready = made->initialize(manager, zip, access, type) &&
                     made->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(parser)) == kcomSuccess;
  made->ExternalRelease();
  return ready ? 1 : 0;
}

int COfficeOpenXMLAssetParser::initialize(IAssetStoreMgr* manager, IArchiveAssetStore* zip, IAssetAccess* access,
                                          tOXMLParserType type) {
  m_manager = manager;
  m_zip = zip;
  m_type = type;
  m_host = partOf<IAssetAccess>(access, IID_IAssetAccess);
  if (!m_host) return 0;
  switch (type) {
    case kOXMLParserPages:
      return readOfficeOpenXMLDocument(zip, access, kWholeText, &m_properties, &m_package) &&
             m_properties.kind >= kOXMLKindWorkbook && m_properties.kind <= kOXMLKindXPSDocument;
    case kOXMLParserMedia:
      return readMediaHost(access);
    default:
      return 1;
  }
}

int COfficeOpenXMLAssetParser::readMediaHost(IAssetAccess* access) {
  const CInterfacePtr<IOfficeOpenXMLPageAssetAccess> page =
      partOf<IOfficeOpenXMLPageAssetAccess>(access, IID_IOfficeOpenXMLPageAssetAccess);
  if (!page) return readOfficeOpenXMLDocument(m_zip, access, kNoText, &m_properties, &m_package);
  CInterfacePtr<IAssetAccess> document;
  return page->getProperties(&m_properties) == kcomSuccess && access->getContainer(&document) == kcomSuccess &&
         openOfficeOpenXMLPackage(m_zip, document, &m_package);
}

tResultCode COfficeOpenXMLAssetParser::nextPage(IAssetAccess** asset) {
  const unsigned position = m_position++;
  return COfficeOpenXMLPageAssetAccess::createInstance(m_manager, m_host, position, m_properties, asset) ? kcomSuccess
                                                                                                         : 1;
}

tResultCode COfficeOpenXMLAssetParser::nextMedia(IAssetAccess** asset) {
  if (m_properties.pageList.count == 0) return 1;
  const CListOf<u32>& indices = m_properties.pageList.elements[0].mediaIndices;
  while (m_position < indices.count && m_position < m_properties.media.count) {
    const unsigned position = m_position++;
    const COpenXMLResource& resource = m_properties.media.elements[position];
    CInterfacePtr<IAssetAccess> member;
    if (resource.external || !findPackageMember(m_package, resource.path, &member)) continue;
    if (COfficeOpenXMLMediaAssetAccess::createInstance(member, m_host, m_properties.kind,
                                                       resource.path.getUCharPtrReadOnlyTerminated(), resource.name,
                                                       indices.elements[position], resource.type, asset)) {
      return kcomSuccess;
    }
  }
  return 1;
}

tResultCode COfficeOpenXMLAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  if (!asset || !relation) return kcomFailure;
  *asset = nullptr;
  tResultCode found = kcomFailure;
  if (m_type == kOXMLParserPages) found = nextPage(asset);
  if (m_type == kOXMLParserMedia) found = nextMedia(asset);
  if (found == kcomSuccess) *relation = ID_AssetRelationContains;
  return found;
}

tResultCode COfficeOpenXMLAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(COfficeOpenXMLAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
