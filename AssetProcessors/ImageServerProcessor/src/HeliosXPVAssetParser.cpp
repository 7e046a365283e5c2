// The walk through a document's XPV pages (HeliosXPVAssetParser.h).

#include "HeliosXPVAssetParser.h"

#include <new>

#include "HeliosXPVAssetAccess.h"
#include "XPVReader.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CHeliosXPVAssetParser, CBaseAssetParser)
ORVAN_INTERFACE_PART(CHeliosXPVAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

tResultCode CHeliosXPVAssetParser::createAssetParser(IAssetAccess* document, IAssetAccess* xpv, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CHeliosXPVAssetParser* const parser = new (std::nothrow) CHeliosXPVAssetParser;
  if (!parser) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  const bool made = parser->open(document, xpv) == kcomSuccess &&
                    parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  parser->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

tResultCode CHeliosXPVAssetParser::open(IAssetAccess* document, IAssetAccess* xpv) {
  if (!document || !xpv) return kcomFailure;
  std::shared_ptr<CXPVReader> reader(new (std::nothrow) CXPVReader);
  if (!reader) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  if (!reader->initialize(xpv)) return kcomFailure;
  m_reader = std::move(reader);
  m_pageCount = m_reader->getPageCount();
  return CBaseAssetParser::initialize(document);
}

void CHeliosXPVAssetParser::OnFinalRelease() {
  m_reader.reset();
  CBaseAssetParser::OnFinalRelease();
}

tResultCode CHeliosXPVAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  if (!asset || !relation) return kcomFailure;
  *asset = nullptr;
  if (m_counter >= m_pageCount) return 1;
  const unsigned pageIndex = ++m_counter;
  if (CHeliosXPVAssetAccess::createAssetAccess(host(), pageIndex, m_reader, asset) != kcomSuccess) return 1;
  *relation = ID_AssetRelationContains;
  return kcomSuccess;
}
