// CCdrImport: the filter of CorelDRAW drawings (.cdr), presentation
// exchange files (.cmx) and symbol libraries (.csl), the CdrImport
// plug-in. A file is a RIFF file (older versions, CDRReader.h) or a ZIP
// package (newer versions, CDRPKReader.h) whose parts the ZIP store's
// typed opener reaches; the filter takes the version, the document
// properties, page and layer counts, page size, resolution, fonts and text
// (CDRInfo.h) and the Windows bitmap stored as thumbnail. It writes
// nothing back.
//
// Calls may come from several threads: the ZIP store interface, looked up
// once through the host, is guarded by a lock; the rest lives for a call.

#ifndef CDR_IMPORT_H
#define CDR_IMPORT_H

#include "CCthSimpleLock.h"
#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"
#include "ICDRAssetStore.h"

class IAssetAccess;
class IAssetInformation;
class IDataStream;
class IPixmap;
struct CCDRInfo;

class CCdrImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CCdrImport)
 public:
  // {043B3F93-865D-41A0-B7A5-BB9D4D2B1A25}
  static constexpr _GUID guid = {0x043B3F93, 0x865D, 0x41A0, {0xB7, 0xA5, 0xBB, 0x9D, 0x4D, 0x2B, 0x1A, 0x25}};

  CCdrImport();

  // 0x80000001 for a host older than the framework's version test allows,
  // else the base's initialize.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  // 1 for every index.
  tResultCode getIndSupportedFormatPriority(unsigned index, int* priority) override;
  // 0 with the fields found; 0x80000008 for an index past the table, or a
  // file of neither form, or one whose RIFF data cannot be read.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap only (else 0x80000001): the stored bitmap, for a package
  // that of the first page before the package's own; 0x80000008 when there
  // is none.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;
  // Releases the cached store, then the base's final release.
  void OnFinalRelease() override;

  // The ZIP store's ICDRAssetStore with one reference: 1, or 0 when the
  // host has no ZIP store.
  int getZIPCDRAssetStore(ICDRAssetStore** store);
  // The Windows bitmap of `stream` (with or without its file header) as a
  // pixmap: 1, or 0 for any other data.
  static int getPixmapFromImageStream(IDataStream* stream, IPixmap** out);
  // A number field from a text (nothing for an empty one): a real, or the
  // integer nearest to it.
  static void setNumberField(IAssetInformation* info, const _GUID& field, const CXString& text, bool real);

 private:
  // The information and thumbnail stream of either form: false when
  // neither form reads.
  bool readEither(IAssetAccess* asset, int kind, IAssetInformation* info, CCDRInfo* found,
                  CInterfacePtr<IDataStream>& thumbnail);
  void setFields(IAssetInformation* info, const CCDRInfo& found);

  CCthSimpleLock m_storeLock;
  CInterfacePtr<ICDRAssetStore> m_store;
};

#endif  // CDR_IMPORT_H
