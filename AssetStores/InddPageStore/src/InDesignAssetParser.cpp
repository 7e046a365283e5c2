// The walk through a document's pages (InDesignAssetParser.h).

#include "InDesignAssetParser.h"

#include <new>

#include "CInDesignUtils.h"
#include "InDesignAssetAccess.h"
#include "uerErrors.h"

namespace {

// Walks the pages of one document: the factory creates the parser, open() takes the page list and
// its length from the information pack, and each getNextRelatedAsset() call turns the next
// one-based number into a page access. open() has to succeed before the walk, since the count it
// stores bounds the counter.
constexpr int kOutOfMemory = 1000;

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CInDesignAssetParser, CBaseAssetParser)
ORVAN_INTERFACE_PART(CInDesignAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

tResultCode CInDesignAssetParser::createAssetParser(IAssetAccess* document, IPack* infoPack, IAssetParser** out) {
  if (!out) return kcomFailure;
  *out = nullptr;
  CInDesignAssetParser* const parser = new (std::nothrow) CInDesignAssetParser;
  if (!parser) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  // The query gives the caller a reference of its own, so the release below drops just the
  // creating one; if either step fails, that release disposes of the parser.
  const bool made = parser->open(document, infoPack) == kcomSuccess &&
                    parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  parser->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

tResultCode CInDesignAssetParser::open(IAssetAccess* document, IPack* infoPack) {
  CInterfacePtr<IPack> list;
  unsigned count = 0;
  if (!document || !infoPack || infoPack->getPack(kInddPageListKey, &list) != kcomSuccess || !list ||
      list->countItems(&count) != kcomSuccess) {
    return kcomFailure;
  }
  m_pageList = list;
  m_pageCount = count;
  return CBaseAssetParser::initialize(document);
}

void CInDesignAssetParser::OnFinalRelease() {
  m_pageList = nullptr;
  CBaseAssetParser::OnFinalRelease();
}

tResultCode CInDesignAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  if (!asset || !relation) return kcomFailure;
  *asset = nullptr;
  if (m_counter >= m_pageCount) return 1;
  // With three pages the counter yields the numbers 1, 2 and 3; the fourth call finds 3 >= 3 above
  // and returns 1.
  const unsigned pageNumber = ++m_counter;
  if (CInDesignAssetAccess::createAssetAccess(nullptr, host(), pageNumber, m_pageList, asset) != kcomSuccess) return 1;
  *relation = ID_AssetRelationContains;
  return kcomSuccess;
}
