// The QuarkXPress server filter (QuarkDdsImport.h). Its registration is
// with the plug-in's other components (QuarkServerStoreComponents.cpp).

#include "QuarkDdsImport.h"

#include <iterator>
#include <new>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IAssetStoreMgr.h"
#include "IPack.h"
#include "IPixmap.h"
#include "InterfaceQueries.h"
#include "QXPUtils.h"
#include "QuarkDDSDocument.h"
#include "QuarkDDSPagePixmap.h"
#include "QuarkDDSSettings.h"
#include "RasterFilterOptions.h"
#include "uerErrors.h"

namespace {

// Information and preview requests both check the asset locally, read the server address from the
// options and upload through a CQuarkDDSDocument made for that call. readAssetInformation keeps
// the document on the stack and fills in what the server yields; once the file format is set,
// server trouble no longer makes it fail. getPreview puts the document on the heap, because the
// pixmap it hands out goes on using it after the call. The field and format tables are passed to
// the CFilterModule constructor.
constexpr unsigned kNameString = 100;
constexpr int kOutOfMemory = 1000;
constexpr int kDefaultThumbnailSize = 256;

// Type codes: 0 text, 2 32-bit integer, 3 real, 5 binary, 6 picture;
// value interpretations 2 resolution, 3 length.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHorizontalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidVerticalResolution, 3, 0x28, 2, 0, 0, nullptr, 0, nullptr},
    {g_fidFontNames, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfPages, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDocumentText, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// With this single row, format index 0 is the one quickTest accepts; another row needs a change
// there too.
const tFilterFormatEntry kFormats[] = {
    {"qxd", 200, "XDOC", "XPR3", "application/qxp"},
};

// A failed query counts as "cannot set". Callers ask this before they go to the server, so a field
// the record does not take costs no request.
bool canSet(IAssetInformation* info, const _GUID& field) {
  int can = 0;
  return info->canSetFieldValue(field, &can) == kcomSuccess && can;
}

}  // namespace

// The map names COrvanTarget as its base, not CFilterModule, so the interfaces that come through
// CFilterModule are listed here one by one.
ORVAN_BEGIN_INTERFACE_MAP(CQuarkDdsImport, COrvanTarget)
ORVAN_INTERFACE_PART(CQuarkDdsImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CQuarkDdsImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CQuarkDdsImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CQuarkDdsImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CQuarkDdsImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CQuarkDdsImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CQuarkDdsImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CQuarkDdsImport::CQuarkDdsImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CQuarkDdsImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CQuarkDdsImport::showAboutDialog() { return kcomSuccess; }

tResultCode CQuarkDdsImport::hasSetup() { return 1; }

// The flag is cleared although the call is refused, so a caller that ignores the result still
// reads "nothing changed".
tResultCode CQuarkDdsImport::showSetupDialog(int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

// The format is tested first, so for another index the asset is not read. `silent` has to live
// until isQXPAsset returns, to cover the errors a foreign file may raise.
bool CQuarkDdsImport::quickTest(IAssetAccess* asset, unsigned formatIndex) {
  CuerSilentScope silent;
  return formatIndex == 0 && asset && isQXPAsset(asset, 0, nullptr, nullptr);
}

tResultCode CQuarkDdsImport::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  if (!info || !quickTest(asset, formatIndex)) return kcomFailure;
  // Set before the server is involved: with no address or a failed upload the record still carries
  // the format, and the call succeeds.
  setFileFormat(info, formatIndex);
  CXString address;
  loadSettings(options(), &address);
  if (address.isEmpty()) return kcomSuccess;
  // The server copy is deleted when the document goes out of scope.
  CQuarkDDSDocument document(options());
  if (!document.initialize(address, asset)) return kcomSuccess;
  CInterfacePtr<IPack> information;
  if (document.getInformation(&information)) {
    const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr);
    setQXPInformationFromPack(asset, manager, information, 0, 0, info);
  }
  CXString text;
  if (canSet(info, g_fidDocumentText) && document.getDocumentText(&text)) {
    setFieldString(info, g_fidDocumentText, text);
  }
  setThumbnail(asset, &document, info);
  return kcomSuccess;
}

void CQuarkDdsImport::setThumbnail(IAssetAccess*, CQuarkDDSDocument* document, IAssetInformation* info) {
  if (!canSet(info, g_fidThumbnail)) return;
  // An option store may read an absent option as 0, which would leave the
  // thumbnail unbounded: only a value that is there and positive counts.
  int size = 0, has = 0;
  // The tests run in order and stop at the first that fails, and each failure leads to the
  // default: a stored 0 or -1 gives 256, a stored 512 stays 512.
  if (!options() || options()->optionHasValue(thSizeOptionID, &has) != kcomSuccess || !has ||
      options()->getOptionIntegerValue(thSizeOptionID, &size) != kcomSuccess || size <= 0) {
    size = kDefaultThumbnailSize;
  }
  CInterfacePtr<IPixmap> pixmap;
  if (document->getPagePixmap(1, 1, unsigned(size), unsigned(size), &pixmap)) {
    info->setFieldPixmapValue(g_fidThumbnail, pixmap);
  }
}

tResultCode CQuarkDdsImport::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                        void** preview) {
  if (!preview) return kcomFailure;
  *preview = nullptr;
  // The type comes before the file test, so asking for another interface gives "not implemented"
  // even for an asset that is no project.
  if (type != IID_IPixmap) return kcomNotImplemented;
  if (!quickTest(asset, formatIndex)) return kcomFailure;
  // Allocated without exceptions, so lack of memory shows as null and becomes an error code. The
  // document is reference-counted and must be given up with ExternalRelease, not deleted.
  CQuarkDDSDocument* const document = new (std::nothrow) CQuarkDDSDocument(options());
  if (!document) {
    uerNoError(kOutOfMemory);
    return kcomFailure;
  }
  CXString address;
  loadSettings(options(), &address);
  IPixmap* pages = nullptr;
  // createPixmap runs only after a successful upload. The sizes 0 and 0 set no bound, which gives
  // the pages at full size.
  const bool made = document->initialize(address, asset) && CQuarkDDSPagePixmap::createPixmap(document, 0, 0, &pages);
  // The pixmap holds the document from here; without one it goes now.
  document->ExternalRelease();
  // `made` was settled before the release, so the document is not touched after this call has
  // given up its reference.
  if (!made) return kcomFailure;
  *preview = pages;
  return kcomSuccess;
}
