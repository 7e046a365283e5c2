// CURLAssetParser (URLAssetParser.h): the walk of a folder listing.

#include "URLAssetParser.h"

#include <new>

#include "URLAssetAccess.h"
#include "UrlStackErrors.h"
#include "UrlStore.h"
#include "UrlStoreErrors.h"
#include "uerErrors.h"

ORVAN_BEGIN_INTERFACE_MAP(CURLAssetParser, COrvanTarget)
ORVAN_INTERFACE_PART(CURLAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

CURLAssetParser::CURLAssetParser() = default;
CURLAssetParser::~CURLAssetParser() = default;

tResultCode CURLAssetParser::createAssetParser(CUrlStore* store, IOptions* options,
                                               PtrReference<CURLConnector>& connector, PtrReference<CFileInfo>& folder,
                                               IAssetParser** out) {
  *out = nullptr;
  CURLAssetParser* const parser = new (std::nothrow) CURLAssetParser;
  if (!parser) return urlStoreError(kurlBaseErrOutOfMemory);
  tResultCode result = parser->initialize(options, connector, folder);
  if (result == kcomSuccess) result = parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out));
  if (result == kcomSuccess && store) {
    parser->m_store = store;
    store->ExternalAddRef();
  }
  parser->ExternalRelease();
  return result == kcomSuccess ? kcomSuccess : kcomFailure;
}

tResultCode CURLAssetParser::initialize(IOptions* options, PtrReference<CURLConnector>& connector,
                                        PtrReference<CFileInfo>& folder) {
  m_options = options;
  m_folder = folder;
  m_connector = connector;
  m_index = 0;
  int value = 0;
  if (options) {
    CuerSilentScope silent;
    if (options->getOptionIntegerValue(kurlOptionResolveLinks, &value) == kcomSuccess) m_resolveLinks = value;
  }
  u32 count = 0;
  if (!m_folder || !m_connector) return kcomFailure;
  m_folder->getNbRelatedAssets(&count);
  if (count == 0 && m_folder->getURL()->getFileType() != kFileTypeFile && !m_connector->open(m_folder)) {
    return kcomFailure;
  }
  return kcomSuccess;
}

void CURLAssetParser::OnFinalRelease() {
  if (m_store) m_store->ExternalRelease();
  m_store = nullptr;
  m_options = nullptr;
  COrvanTarget::OnFinalRelease();
}

bool CURLAssetParser::openEntry(PtrReference<CFileInfo>& entry, IAssetAccess** out) {
  switch (entry->getURL()->getFileType()) {
    case kFileTypeFile:
      return CURLAssetAccess::createURLAssetAccess(m_store, m_options, m_connector, entry, out) == kcomSuccess;
    case kFileTypeFolder:
    case kFileTypeLink:
      return CURLAssetAccess::openURL(m_store, m_options, m_connector, entry, out) == kcomSuccess;
    default:
      uerNoError(kURLErrBadParameter);
      return false;
  }
}

tResultCode CURLAssetParser::getNextRelatedAsset(IAssetAccess** out, _GUID* relation) {
  *out = nullptr;
  if (m_folder->getURL()->getFileType() == kFileTypeFile) return 1;
  for (;;) {
    u32 count = 0;
    m_folder->getNbRelatedAssets(&count);
    PtrReference<CFileInfo> entry;
    while (m_index < count) {
      if (!m_folder->getIndFileInfo(m_index, entry)) return kcomFailure;
      if (m_resolveLinks || entry->getURL()->getFileType() != kFileTypeLink) break;
      ++m_index;
    }
    if (m_index >= count) return 1;
    if (openEntry(entry, out)) {
      ++m_index;
      *relation = ID_AssetRelationContains;
      return kcomSuccess;
    }
    if (!m_folder->removeIndFileInfo(m_index)) return kcomFailure;
  }
}

ORVAN_IMPLEMENT_IUNKNOWN(CURLAssetParser, IAssetParser)
tResultCode CURLAssetParser::XIAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  ORVAN_METHOD_PROLOGUE(CURLAssetParser, IAssetParser);
  return pThis->getNextRelatedAsset(asset, relation);
}
