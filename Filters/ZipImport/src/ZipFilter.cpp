// ZipImport: the ZIP and EIP filter plug-in (ZipFilter.h), over the ZIP
// store's archive code (ZipStoreUnits) and the EIP manifest reader
// (EipManifest.h).

#include "ZipFilter.h"

#include <iterator>

#include "ArchiveEntryFields.h"
#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "EipManifest.h"
#include "FieldIdentifiers.h"
#include "IArchive.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IFilterMgr.h"
#include "IPixmap.h"
#include "IZipStore.h"
#include "InterfaceQueries.h"
#include "ZipArchive.h"
#include "ZipUtils.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// A catalog takes from a filter only the fields its table lists: the
// singular comment of plain archives is listed beside the comments of
// packages, or it would never reach a record.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComments, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidComment, 0, 0x2F, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfEntries, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetSizeDecompressed, 9, 0x28, 4, 0, 0, nullptr, 0, nullptr},
};

const tFilterFormatEntry kFormats[] = {
    {"zip", 200, "", "", "application/zip"},
    {"eip", 201, "", "", "image/eip"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

// The module string that names the plug-in.
constexpr unsigned kNameString = 101;

// The packages of Office Open XML documents carry their relationships
// here; they belong to that format's filter.
constexpr char kOpcRelationships[] = "_rels/.rels";
// OpenDocument packages and the older office XML packages before them
// list their members here beside their content, or beside their styles
// alone (a template); they belong to the OpenDocument filter.
constexpr char kOdfManifest[] = "META-INF/manifest.xml";
constexpr char kOdfContent[] = "content.xml";
constexpr char kOdfStyles[] = "styles.xml";

// Whether the asset's name extension is "eip" in any case; an asset that
// cannot tell has none.
bool hasPackageExtension(IAssetAccess* asset) {
  unsigned short* units = nullptr;
  if (asset->getFileNameExtension(&units) != kcomSuccess || !units) return false;
  const CXString extension(units);
  uStringDispose(units);
  return extension.equals(CXString("EIP"), kStringCompareIgnoreCase);
}

// The entries as the archive lists them (folders are not) and their
// decoded sizes, from the central directory alone.
void setEntryCounts(IArchive* archive, IAssetInformation* info) {
  u64 entries = 0;
  u64 decoded = 0;
  const CInterfacePtr<IZipArchiveSizes> sizes = partOf<IZipArchiveSizes>(archive, IID_IZipArchiveSizes);
  if (archive->getEntriesCount(&entries) != kcomSuccess || !sizes ||
      sizes->getDecodedSizeOfEntries(&decoded) != kcomSuccess) {
    return;
  }
  setArchiveCounts(entries, decoded, info);
}

bool holdsMember(IArchive* archive, const char* name) {
  CInterfacePtr<IAssetAccess> member;
  return archive->getAccessByName(0, CXString(name), &member) == kcomSuccess && member;
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CZipFilter, COrvanTarget)
ORVAN_INTERFACE_PART(CZipFilter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CZipFilter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CZipFilter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CZipFilter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CZipFilter, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CZipFilter, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CZipFilter::CZipFilter() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CZipFilter::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CZipFilter::showAboutDialog() { return kcomSuccess; }

tResultCode CZipFilter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  CInterfacePtr<IArchive> archive;
  if (!info || !quickTest(asset, formatIndex, &archive)) return kcomFailure;
  setFileFormat(info, formatIndex);
  if (formatIndex == kFormatEip) {
    readPackageInformation(archive, info);
    return kcomSuccess;
  }
  CXString comment;
  if (archive->getArchiveComment(&comment) == kcomSuccess) setFieldString(info, g_fidComment, comment);
  setEntryCounts(archive, info);
  return kcomSuccess;
}

tResultCode CZipFilter::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned width,
                                   unsigned height, void** preview) {
  if (formatIndex != kFormatEip || type != IID_IPixmap) return kcomNotImplemented;
  if (!preview) return kcomFailure;
  *preview = nullptr;
  CInterfacePtr<IArchive> archive;
  CInterfacePtr<IAssetAccess> rawImage;
  CInterfacePtr<IFilter1> rawFilter;
  unsigned formats = 0;
  if (!quickTest(asset, formatIndex, &archive) || !findEipRawImage(archive, &rawImage) ||
      !cameraRawFilter(&rawFilter, &formats)) {
    return kcomFailure;
  }
  for (unsigned i = 0; i < formats; ++i) {
    if (rawFilter->getPreview(rawImage, i, type, width, height, preview) == kcomSuccess) return kcomSuccess;
  }
  *preview = nullptr;
  return kcomFailure;
}

int CZipFilter::quickTest(IAssetAccess* asset, unsigned formatIndex, IArchive** archive) {
  *archive = nullptr;
  if (!asset || (formatIndex != kFormatZip && formatIndex != kFormatEip)) return 0;
  {
    // Most assets asked about are not ZIP files: no error to show.
    CuerSilentScope silent;
    int isZip = 0;
    if (!isZipArchive(asset, 0, &isZip) || !isZip) return 0;
  }
  if (hasPackageExtension(asset) != (formatIndex == kFormatEip)) return 0;
  CInterfacePtr<IArchive> opened;
  if (!openArchive(asset, &opened)) return 0;
  if (formatIndex == kFormatZip) {
    CuerSilentScope silent;
    if (holdsMember(opened, kOpcRelationships) ||
        (holdsMember(opened, kOdfManifest) &&
         (holdsMember(opened, kOdfContent) || holdsMember(opened, kOdfStyles)))) {
      return 0;
    }
  }
  *archive = opened.detach();
  return 1;
}

int CZipFilter::openArchive(IAssetAccess* asset, IArchive** archive) {
  *archive = nullptr;
  const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr);
  CInterfacePtr<IPlugInModule> module;
  if (!manager || manager->getModule(CLSID_ZipStore, &module) != kcomSuccess) return 0;
  const CInterfacePtr<IZipStore> store = partOf<IZipStore>(module, IID_IZipStore);
  CInterfacePtr<IAssetAccess> access;
  if (!store || createArchiveAccess(store, asset, &access) != kcomSuccess) return 0;
  *archive = partOf<IArchive>(access, IID_IArchive).detach();
  return *archive != nullptr;
}

int CZipFilter::cameraRawFilter(IFilter1** filter, unsigned* formatCount) {
  *filter = nullptr;
  *formatCount = 0;
  const CInterfacePtr<IFilterMgr> manager = partOf<IFilterMgr>(host(), IID_IFilterMgr);
  CInterfacePtr<IPlugInModule> module;
  if (!manager || manager->getModule(CLSID_CameraRawFilter, &module) != kcomSuccess) return 0;
  CInterfacePtr<IFilter1> found = partOf<IFilter1>(module, IID_IFilter1);
  if (!found || found->countSupportedFormats(formatCount) != kcomSuccess) return 0;
  *filter = found.detach();
  return 1;
}

void CZipFilter::readPackageInformation(IArchive* archive, IAssetInformation* info) {
  CXString comment;
  if (archive->getArchiveComment(&comment) == kcomSuccess) setFieldString(info, g_fidComments, comment);
  CInterfacePtr<IAssetAccess> rawImage;
  {
    // A package without its raw image, or a system without the camera raw
    // filter, still has its comment: nothing went wrong.
    CuerSilentScope silent;
    if (!findEipRawImage(archive, &rawImage)) return;
  }
  readRawInformation(rawImage, info);
}

void CZipFilter::readRawInformation(IAssetAccess* rawImage, IAssetInformation* info) {
  // The camera raw filter's reads fail for the formats the image is not
  // in; what it answers does not change the package's answer.
  CuerSilentScope silent;
  CInterfacePtr<IFilter1> rawFilter;
  unsigned formats = 0;
  if (!cameraRawFilter(&rawFilter, &formats)) return;
  const CInterfacePtr<IFieldSupport> rawFields = partOf<IFieldSupport>(rawFilter, IID_IFieldSupport);
  const CInterfacePtr<IAssetInformationSrc2> sources = partOf<IAssetInformationSrc2>(info, IID_IAssetInformationSrc2);
  if (!rawFields || !sources) return;
  _GUID formerSource = NULL_GUID;
  CInterfacePtr<IFieldSupport> formerFields;
  if (sources->getInformationSource(&formerSource, &formerFields) != kcomSuccess) formerSource = NULL_GUID;
  sources->setInformationSource(CLSID_CameraRawFilter, rawFields);
  for (unsigned i = 0; i < formats; ++i) rawFilter->readAssetInformation(rawImage, i, info);
  sources->setInformationSource(formerSource, formerFields);
}

ORVAN_IMPLEMENT_CREATABLE(CZipFilter, CZipFilter::guid, "Orvan.Filter.ZIP.1", "Orvan ZIP Filter", 1,
                          kFilterCategories)
