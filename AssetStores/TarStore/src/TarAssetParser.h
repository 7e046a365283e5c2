// CTarAssetParser: the regular files of one TAR archive as the asset-store
// manager walks them, each with the relation ID_AssetRelationContains, in
// archive order; forward only. A broken block or a failed read ends the
// walk silently. A compressed file that holds no archive holds one file,
// its decoded bytes (compressedFileEntry, TarArchive.h). The archive or
// the file is decoded once, by the stream the files read from.

#ifndef TAR_STORE_TAR_ASSET_PARSER_H
#define TAR_STORE_TAR_ASSET_PARSER_H

#include <memory>

#include "CBaseAssetParser.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IDataStream.h"
#include "TarArchive.h"

class CTarAssetParser final : public CBaseAssetParser {
  ORVAN_DECLARE_INTERFACE_MAP()
 public:
  void OnFinalRelease() override;

  // How the files are asked for: listed, or one of them found again by
  // its path (a reference resolved), for which the one file of a
  // compressed file is not decoded to its end until it is read.
  enum class tPurpose { kListing, kFinding };

  // A new parser over the archive asset `archive`, handed out as
  // IAssetParser; 0x80000008 when the asset holds no TAR archive (out of
  // memory: error 1000).
  static tResultCode createAssetParser(IAssetAccess* archive, tMultiByteEncoding encoding, IAssetParser** out,
                                       tPurpose purpose = tPurpose::kListing);

  // Recognises the archive, or the compressed file, and opens its stream;
  // 0x80000008 when it is neither.
  tResultCode open(IAssetAccess* archive, tMultiByteEncoding encoding, tPurpose purpose);
  // The next file, 0; 1 when there is none further.
  tResultCode getNextRelatedAsset(IAssetAccess** asset, _GUID* relation) override;

 private:
  CInterfacePtr<IDataStream> m_stream;
  std::unique_ptr<CTarStreamWalker> m_walker;
  // The one file of a compressed file, until it is handed out.
  std::unique_ptr<tTarEntry> m_single;
  tMultiByteEncoding m_encoding = 20200;
};

#endif  // TAR_STORE_TAR_ASSET_PARSER_H
