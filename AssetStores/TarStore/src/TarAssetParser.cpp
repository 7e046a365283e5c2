// The walk through an archive's files (TarAssetParser.h).

#include "TarAssetParser.h"

#include <new>

#include "TarAssetAccess.h"
#include "TarStoreErrors.h"

// Hands out the files of an archive, or the one file of a compressed file, one per call. open sets
// either m_walker or m_single, and getNextRelatedAsset serves whichever is set and drops it when
// it is used up. The assets handed out all read from m_stream.
ORVAN_BEGIN_INTERFACE_MAP(CTarAssetParser, CBaseAssetParser)
ORVAN_INTERFACE_PART(CTarAssetParser, IID_IAssetParser, IAssetParser)
ORVAN_END_INTERFACE_MAP()

void CTarAssetParser::OnFinalRelease() {
  // The walker reads through a plain pointer to the stream, so it goes before the reference that
  // keeps the stream alive.
  m_walker.reset();
  m_single.reset();
  m_stream = nullptr;
  CBaseAssetParser::OnFinalRelease();
}

tResultCode CTarAssetParser::createAssetParser(IAssetAccess* archive, tMultiByteEncoding encoding, IAssetParser** out,
                                               tPurpose purpose) {
  *out = nullptr;
  CTarAssetParser* const parser = new (std::nothrow) CTarAssetParser;
  if (!parser) return tarStoreError(ktarErrOutOfMemory, __FILE__, __LINE__);
  const bool made = parser->open(archive, encoding, purpose) == kcomSuccess &&
                    parser->ExternalQueryInterface(IID_IAssetParser, reinterpret_cast<void**>(out)) == kcomSuccess;
  parser->ExternalRelease();
  return made ? kcomSuccess : kcomFailure;
}

tResultCode CTarAssetParser::open(IAssetAccess* archive, tMultiByteEncoding encoding, tPurpose purpose) {
  m_encoding = encoding;
  tTarContent content;
  if (!openTarContent(archive, &content) || !recogniseTarContent(&content)) return kcomFailure;
  CInterfacePtr<IDataStream> stream;
  // An archive whose size cannot be read, or is 512 bytes or less, also falls through to the code
  // below, where compressedFileEntry refuses it.
  if (archiveStream(content, &stream)) {
    CBaseAssetParser::initialize(archive);
    m_stream = stream;
    m_walker.reset(new (std::nothrow) CTarStreamWalker(m_stream));
    return m_walker ? kcomSuccess : tarStoreError(ktarErrOutOfMemory, __FILE__, __LINE__);
  }
  m_single.reset(new (std::nothrow) tTarEntry);
  if (!m_single) return tarStoreError(ktarErrOutOfMemory, __FILE__, __LINE__);
  // Listing pays for the decoded size here; finding leaves it unknown until
  // CTarAssetAccess::knowSize asks.
  if (!compressedFileEntry(archive, content, purpose == tPurpose::kListing, m_single.get())) return kcomFailure;
  CBaseAssetParser::initialize(archive);
  m_stream = content.stream;
  return kcomSuccess;
}

tResultCode CTarAssetParser::getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) {
  *asset = nullptr;
  if (m_single) {
    // Moved out before use, so the next call finds neither entry nor walker and answers 1, even if
    // making the access fails.
    const std::unique_ptr<tTarEntry> single = std::move(m_single);
    if (!CTarAssetAccess::createAssetAccess(host(), m_stream, *single, m_encoding, asset)) return 1;
    *relation = ID_AssetRelationContains;
    return kcomSuccess;
  }
  tTarEntry entry;
  // An access that cannot be made ends the walk just as the last entry does.
  if (!m_walker || !m_walker->next(&entry) ||
      !CTarAssetAccess::createAssetAccess(host(), m_stream, entry, m_encoding, asset)) {
    m_walker.reset();
    return 1;
  }
  *relation = ID_AssetRelationContains;
  return kcomSuccess;
}
