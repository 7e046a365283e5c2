// CQxpImport: the filter of QuarkXPress documents (the QxpImport plug-in).
// It reads document files, job jackets (JDF job-ticket XML), single pages
// of documents that page stores expose, and the layouts and pages of
// projects on a QuarkXPress document server. The values come from an
// information pack (QXPUtils.h) that a document object or the server
// delivers, from a page store's own answers (IMultiPageAssetAccess), or,
// for plain files, from the resources QuarkXPress keeps in the file's
// resource fork (QXPResourceFork.cpp); previews and thumbnails from a page
// rendering, the page store, or the fork's preview pictures.
//
// This platform opens no document files (CQXPDocument.h), so a plain file
// is read from its resource fork alone.
//
// Calls may come from several threads. The store manager is set by
// initialize; the list of references kept for documents shown in the
// application is only appended to, under its lock.

#ifndef QXP_IMPORT_H
#define QXP_IMPORT_H

#include <mutex>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "CXString.h"
#include "FilterModule.h"
#include "IAssetStoreMgr.h"
#include "QXPSetupValues.h"

class IAssetAccess;
class IAssetInformation;
class IDOMElement;
class IPixmap;
class IQXPDocument;

// The format indexes of the format table.
enum : unsigned { kqxpFormatDocument = 0, kqxpFormatJobJacket = 1, kqxpFormatPage = 2, kqxpFormatServerLayout = 3 };

// Thumbnail sources (thSrcOptionID): a page rendered by the document
// object, the preview picture of any size, the preview picture only when
// it is at least as large as the thumbnail.
enum : int { kqxpSourceRendering = 0, kqxpSourcePicture = 1, kqxpSourceLargePicture = 2 };

class CQxpImport : public CFilterModule {
  ORVAN_DECLARE_CREATABLE(CQxpImport)
 public:
  // {ACBD8941-AFE7-11D4-B4C1-0050BAEBA6C7}
  static constexpr _GUID guid = {0xACBD8941, 0xAFE7, 0x11D4, {0xB4, 0xC1, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

  CQxpImport();

  // Keeps the host's IAssetStoreMgr (the failure of that query is the
  // answer), then the base's initialize.
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  // Module string 100.
  tResultCode getUIName(unsigned language, unsigned short** name) override;
  // 0: there is nothing to show.
  tResultCode showAboutDialog() override;
  using CFilterModule::hasSetup;
  using CFilterModule::showSetupDialog;
  // 1 (no setup) for job jackets and wherever no user interface can be
  // shown (canShowUI); else 0.
  tResultCode hasSetup(unsigned formatIndex) override;
  // Loads the settings, sets *changed to 0; 0x80000001.
  tResultCode showSetupDialog(unsigned formatIndex, int* changed) override;
  // 0 with the values found; 0x80000008 for an asset of another format.
  // Runs silently: values that cannot be had stay unset.
  tResultCode readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) override;
  // IID_IPixmap of any format but job jackets (else 0x80000001): the page
  // store's picture, the page shown in the application (which fails with
  // error 1), a page rendering, or the preview picture; 0x80000008 when
  // none can be had or the asset is of another format. The sizes are not
  // used.
  tResultCode getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width, unsigned height,
                         void** preview) override;

  // Empties the kept references silently, releases the store manager,
  // then the base's final release.
  void OnFinalRelease() override;

  // `text` as inches: a text ending in "cm" or "mm" (either case) loses
  // its last three characters, one ending in '"' its last; what remains
  // must be digits and '.' only. 0 for any other text.
  static int convertStringIntoInches(const CXString& text, double* inches);

 private:
  // Whether the asset is of the format; for job jackets the root element
  // in *root (may be null) with one reference. Runs silently.
  bool quickTest(IAssetAccess* asset, unsigned formatIndex, IDOMElement** root);
  // The roads of readAssetInformation by what the access offers: a layout
  // or page of a document server, a page of a page store, a document file.
  bool getInformation(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info);
  void getServerInformation(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info);
  void getPageStoreInformation(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info);
  bool getDocumentInformation(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info);
  // The page store's text, cut as the settings say.
  void getPageStoreText(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info);
  // Keywords, text and page size from the resource fork; whether the size
  // was set (false without a fork).
  bool getInformationFromRsrc(IAssetAccess* asset, const CQXPSetupValues& settings, IAssetInformation* info);
  // Whether the asset is a job jacket: an XML document (UTF-8, UTF-16 or
  // UTF-32) whose root is "JDF" in any case with the attributes "Version"
  // and "Type"; the root in *root (may be null) with one reference.
  static bool isJobJacket(IAssetAccess* asset, IDOMElement** root);
  void getJobJacketInformation(IAssetAccess* asset, IDOMElement* root, IAssetInformation* info);

  // The document object of the asset, or null: the page's document, else
  // one made for the file (which this platform cannot).
  CInterfacePtr<IQXPDocument> documentOf(IAssetAccess* asset, int forInformation);
  void getThumbnail(IAssetAccess* asset, IQXPDocument* document, IAssetInformation* info);
  tResultCode getPixmap(IAssetAccess* asset, IQXPDocument* document, int source, int size, IPixmap** out);
  // The page saved as EPS by the document and its preview picture.
  tResultCode getRenderedPage(IAssetAccess* asset, IQXPDocument* document, IPixmap** out);
  // The preview picture of the fork: the first 'PICT' of a list of
  // numbers, else the fork's first; with `minimum` above 0 only when its
  // frame's larger side is at least that.
  static tResultCode getPixmapFromPICTResource(IAssetAccess* asset, int minimum, IPixmap** out);
  // The interactive preview: true when the page was shown in the
  // application.
  bool showInApplication(IAssetAccess* asset);

  CInterfacePtr<IAssetStoreMgr> m_storeManager;
  std::mutex m_keptLock;
  std::vector<CInterfacePtr<IUnknown>> m_kept;
};

#endif  // QXP_IMPORT_H
