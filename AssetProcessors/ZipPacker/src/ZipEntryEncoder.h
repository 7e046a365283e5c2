// CZipEntryEncoder: turns assets into entries of the archive a packing run
// writes. A file becomes one entry, deflated at the run's rate into a
// temporary file or stored straight from its own stream (empty files and
// ZIP archives are stored); a folder or container asset gives the entries
// of what it holds, under its name, and no entry of its own. Every block of
// 64 KiB read advances the progress by one and asks for a cancel; data are
// never held whole in memory.

#ifndef ZIP_ENTRY_ENCODER_H
#define ZIP_ENTRY_ENCODER_H

#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "EntrySink.h"
#include "IDataStream.h"
#include "ZipPackerParams.h"
#include "ZipUtils.h"

class IAssetAccess;
class IAssetInformation;
class IAssetStoreMgr;
class IProgressSDK;

class CZipEntryEncoder {
 public:
  // `progress` may be null.
  // `manager` makes the companions' assets.
  CZipEntryEncoder(const CZipPackerParams& params, CZipEntryList* list, IAssetStoreMgr* manager,
                   IProgressSDK* progress);

  // Packs `asset` and everything inside it under `folderPath`; success flag.
  int convertLocalAsset(IAssetAccess* asset, const CXString& folderPath, IAssetInformation* info);
  int cancelled() const { return m_cancelled; }
  // In Mac OS X compatible archives: the companion of `asset` under
  // "__MACOSX/", when it has a resource fork.
  int packCompanion(IAssetAccess* asset, const CXString& folderPath);
  // One step of progress; 0 when the user cancelled.
  int advance();

 private:
  int packChildren(IAssetAccess* asset, const CXString& path, IAssetInformation* info);

  int packFile(IAssetAccess* asset, const CXString& folderPath, IAssetInformation* info);
  bool namesInUTF8() const;
  int encodedName(const CXString& path, std::vector<u8>* out) const;

  const CZipPackerParams& m_params;
  CZipEntryList* m_list;
  IAssetStoreMgr* m_manager;
  IProgressSDK* m_progress;
  int m_cancelled = 0;
  u64 m_steps = 0;
};

// Deflates `data` from its start into `out` (raw deflate at `level`) and
// gives the CRC-32 of the bytes read; `encoder` counts the blocks.
int compressStream(IDataStream* data, int level, u32* crc, CTempFileStream* out, CZipEntryEncoder* encoder);
// The MacBinary form of `asset` (header, data fork, resource fork, each
// padded to 128 bytes), deflated at `level` or stored at 0, into `out`;
// its CRC-32 and length.
int compressMacBinaryStream(IAssetAccess* asset, int level, u64* size, u32* crc, CTempFileStream* out,
                            CZipEntryEncoder* encoder);
// The MacBinary entry's extra block: tag 0x2605 with "ZPIT", the entry
// path in MacRoman, "BINA" and "SITx".
std::vector<u8> macBinaryExtraBlock(const CXString& path);
// The AppleDouble companion of `asset` (its resource fork and Finder
// information) as an asset named "__MACOSX/<folderPath>/._<name>"; 0 when
// the asset has no resource fork.
int createAppleDoubleAssetAccess(IAssetStoreMgr* manager, IAssetAccess* asset, const CXString& folderPath,
                                 IAssetAccess** out);
// CRC-32 of a stream from its position to its end, in blocks of 64 KiB.
int getCrc32(IDataStream* stream, u32* crc);
// The asset's data stream copied whole into `out`.
int copyAssetToTempStream(IAssetAccess* asset, CTempFileStream* out);
// The asset's original name where it has one, else its name in its
// container; empty for no asset.
CXString getAssetName(IAssetAccess* asset);
// The progress size of an asset: size / 65536 + 1 for a file, the sum over
// its contents for a folder or container.
u64 calculateProgressSize(IAssetAccess* asset);

#endif  // ZIP_ENTRY_ENCODER_H
