// CPDFPageMerge ("Orvan.PageMergeProcessor.PDF.1", of
// CATID_AssetStoreModule): the processor that builds one PDF file in a
// destination container from the first page of each asset it is given,
// one at a time (processAsset, convertAssetInContainer) or as a
// collection (packageAssets). The file named by PDFFile
// (PDFPageMergeParams.h) is created by the first asset and extended by
// every later one; a page asset of the page store is a one-page document
// itself and adds exactly that page. Inputs that are no PDF are turned
// into a temporary PDF by the pixel converter (CLSID_PixelRecast) first,
// which is deleted again once its page is in.
//
// An extended file keeps its bytes until the new document is complete and
// copied over it: they are set aside in a temporary file first and written
// back when the copy fails, so a failed step leaves it as it was. A step
// that created the file and fails deletes it; a collection run that fails
// or is cancelled deletes the file it created, while a file that existed
// before keeps the pages appended so far.
//
// Results are result codes: 0, or 0x80000008 on failure.

#ifndef PDF_PAGE_MERGE_H
#define PDF_PAGE_MERGE_H

#include "CInterfacePtr.h"
#include "COrvanObjectFactory.h"
#include "COrvanTarget.h"
#include "CXString.h"
#include "IAssetConvert.h"
#include "IAssetProcessor.h"
#include "IAssetStoreMgr.h"
#include "IParametersDialog.h"
#include "IPlugInModule.h"
#include "PDFPageMergeParams.h"

class IProgressSDK;

// {9E5B1975-32DF-4E35-975C-32346F5CD9E4}
inline constexpr _GUID CLSID_PDFPageMerge = {
    0x9E5B1975, 0x32DF, 0x4E35, {0x97, 0x5C, 0x32, 0x34, 0x6F, 0x5C, 0xD9, 0xE4}};

// Recorded when a collection run is cancelled.
inline constexpr int kpdfErrMergeCancelled = 1;
// Recorded for a run without a file name when nobody can be asked for one.
inline constexpr int kpdfErrNoFileName = 51012;

class CPDFPageMerge : public COrvanTarget {
  ORVAN_DECLARE_INTERFACE_MAP()
  ORVAN_DECLARE_CREATABLE(CPDFPageMerge)
 public:
  CPDFPageMerge();
  ~CPDFPageMerge() override;
  CPDFPageMerge(const CPDFPageMerge&) = delete;
  CPDFPageMerge& operator=(const CPDFPageMerge&) = delete;

  // Adds the first page of `source` at the end of the file `params` names
  // in `container`, creating it when the container has no PDF of that
  // name. *created (when given) tells whether this step created it;
  // *result (when given) gets the file. Without a name the step fails,
  // recording 51012 unless `interactive`.
  tResultCode mergeAsset(IAssetAccess* source, const CPDFPageMergeParams& params, IAssetAccess* container,
                         int interactive, int* created, IAssetAccess** result);
  // mergeAsset over every asset of `assets` in order. An asset that cannot
  // be merged adds no page; the run fails when an asset cannot be got, on
  // a cancel reported by `progress` (error 1) or when nothing was merged.
  tResultCode mergeCollection(IAssetAccessCollection2* assets, const CPDFPageMergeParams& params,
                              IAssetAccess* container, int interactive, IProgressSDK* progress,
                              IAssetAccess** result);
  // The destination description: the output name, "pdf", "PDF ", "CARO"
  // as new texts.
  static tResultCode destinationInfo(const CPDFPageMergeParams& params, unsigned short** name,
                                     unsigned short** extension, unsigned short** type, unsigned short** creator);

  ORVAN_BEGIN_INTERFACE_PART(IPlugInModule, IPlugInModule)
  tResultCode initialize(IUnknown* host, IOptions* options) override;
  tResultCode getUIName(unsigned int language, unsigned short** name) override;
  tResultCode getVersion(unsigned int* version) override;
  tResultCode showAboutDialog() override;
  tResultCode hasSetup() override;
  tResultCode showSetupDialog(int* changed) override;
  ORVAN_END_INTERFACE_PART(IPlugInModule)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert2, IAssetConvert2)
  tResultCode convertAssetInContainer(IAssetAccess* asset, IAssetInformation* info, unsigned short* parameters,
                                      IAssetAccess* container, IAssetAccess** converted) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert2)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert3, IAssetConvert3)
  tResultCode getParameters(unsigned short** parameters) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert3)

  ORVAN_BEGIN_INTERFACE_PART(IAssetConvert4, IAssetConvert4)
  tResultCode getDestinationInfo(IAssetAccess* asset, unsigned short* parameters, unsigned short** name,
                                 unsigned short** extension, unsigned short** type,
                                 unsigned short** creator) override;
  tResultCode getDestinationInfoByName(unsigned short* assetName, unsigned short* parameters, unsigned short** name,
                                       unsigned short** extension, unsigned short** type,
                                       unsigned short** creator) override;
  ORVAN_END_INTERFACE_PART(IAssetConvert4)

  ORVAN_BEGIN_INTERFACE_PART(IAssetPackaging, IAssetPackaging)
  tResultCode packageAssets(IAssetAccessCollection2* assets, IPackSDK* options, IAssetAccess* container,
                            int interactive, IProgressSDK* progress, int* count, IAssetAccess** result) override;
  ORVAN_END_INTERFACE_PART(IAssetPackaging)

  ORVAN_BEGIN_INTERFACE_PART(IParametersDialog, IParametersDialog)
  tResultCode hasParametersDialog(int* has) override;
  tResultCode showParametersDialog(IPackSDK* in, IPackSDK* out) override;
  ORVAN_END_INTERFACE_PART(IParametersDialog)

  ORVAN_BEGIN_INTERFACE_PART(IAssetProcessor, IAssetProcessor)
  tResultCode processAsset(IAssetAccess* source, IAssetInformation* info, IPackSDK* options, int flags,
                           IAssetAccess* container, int interactive, int* created, IAssetAccess** result) override;
  tResultCode needsAssetAccess(int* needs) override;
  ORVAN_END_INTERFACE_PART(IAssetProcessor)

 protected:
  void OnFinalRelease() override;

 private:
  // A PDF of `source` in the system's temporary folder, made by the pixel
  // converter; fails when the converter is missing or refuses.
  int convertToTempPDFAsset(IAssetAccess* source, IAssetAccess** pdf);
  // A new, empty PDF file `name` in `container`.
  int createOutput(IAssetAccess* container, const CXString& name, IAssetAccess** made);

  CInterfacePtr<IAssetStoreMgr> m_storeMgr;
};

#endif  // PDF_PAGE_MERGE_H
