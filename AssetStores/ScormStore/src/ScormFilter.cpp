// The SCORM filter (ScormFilter.h) over the package reader
// (ScormReader.h) and the items (ScormAssetAccess.h).

#include "ScormFilter.h"

#include <iterator>

#include "CAssetAccessCollections.h"
#include "CAssetBundles.h"
#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IAssetInformation.h"
#include "IAssetStore.h"
#include "IAssetStoreMgr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "IReferencedAssets.h"
#include "ISCORMAssetAccess.h"
#include "InterfaceQueries.h"
#include "ScormAssetAccess.h"
#include "ScormPackagePaths.h"
#include "ScormReader.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

// Type codes: 0 text, 3 real, 5 binary, 6 picture; interpretation 3: a
// length.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidWidth, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidHeight, 3, 0x28, 3, 0, 0, nullptr, 0, nullptr},
    {g_fidContainedAssets, 5, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCreatingSoftware, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatVersion, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
};

// The position of a row is the format index passed to the filter's methods. The kScormFormat
// constants repeat these positions (package 0, resource 1, pages group 2, page 3), so a row can be
// moved or inserted only together with them.
const tFilterFormatEntry kFormats[] = {
    {"SCORM", 201, "    ", "    ", "application/scorm"},
    {"", 202, "    ", "    ", "application/scormnode"},
    {"flo", 203, "    ", "     ", "application/page"},
    {"page", 204, "    ", "     ", "application/page"},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 101;

// Spelled out in 16-bit units because the lookup takes unsigned short text; the closing 0 ends the
// name.
const unsigned short kPreviewName[] = {'p', 'r', 'e', 'v', 'i', 'e', 'w', '.', 'j', 'p', 'g', 0};

// A query that fails counts as a refusal, the same as one that answers 0.
bool canSet(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

// The kinds each row takes of an item or a page document.
bool kindFits(unsigned formatIndex, tSCORMType kind) {
  switch (formatIndex) {
    case kScormFormatResource:
      // Relies on the numeric order of tSCORMType: a new kind placed between scormTypeResource and
      // scormTypeFile would count as a resource. The pages group is taken out because it has a row
      // of its own.
      return kind >= scormTypeResource && kind < scormTypeFile && kind != scormTypePagesGroup;
    case kScormFormatPagesGroup:
      return kind == scormTypePagesGroup;
    case kScormFormatPage:
      return kind == scormTypePage;
    // The package row lands here too and gets false; quickTest decides that row through
    // readPackage and does not ask this function.
    default:
      return false;
  }
}

// A whole JPEG asset decoded; null when any step fails.
CInterfacePtr<IPixmap> getPixmapFromJPEG(IAssetAccess* jpeg) {
  CInterfacePtr<IPixmap> pixmap;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  // Sizes from 1 to 0xFFFFFFFF pass, since the buffer and the decoder take 32-bit lengths;
  // 0x100000000 would be cut to 0 by the casts below. The position is set to 0 so that the read
  // covers the whole asset wherever the stream stood.
  if (jpeg->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != kcomSuccess || size < 1 ||
      size > 0xFFFFFFFFull || stream->setPos(0) != kcomSuccess) {
    return pixmap;
  }
  void* data = nullptr;
  if (!ommNewPtr(u32(size), &data)) return pixmap;
  if (stream->read(data, size) != kcomSuccess ||
      createMemoryPixmapInstanceFromJPEG(data, u32(size), 0, 0, &pixmap) != kcomSuccess) {
    // A failed read or decode ends as null, so callers need to test only the pointer.
    pixmap = nullptr;
  }
  // Reached on both outcomes, as nothing returns between the allocation and this line.
  ommDisposePtr(data);
  return pixmap;
}

// The package's "preview.jpg" decoded; null without one.
CInterfacePtr<IPixmap> previewOf(IAssetAccess* package) {
  // Errors are not silenced here; both callers, setThumbnail and getPreview, open a silent scope
  // first, since a package without a preview is an ordinary case.
  CInterfacePtr<IAssetAccess> preview;
  if (package->findRelatedAssetByName(ID_AssetRelationContains, const_cast<unsigned short*>(kPreviewName), nullptr,
                                      &preview) != kcomSuccess ||
      !preview) {
    return CInterfacePtr<IPixmap>();
  }
  return getPixmapFromJPEG(preview);
}

}  // namespace

// Behind these interfaces quickTest is the common gate: readAssetInformation and getPreview both
// go through it before they do anything for an asset, and the record it reads feeds the version,
// the thumbnail and the contained assets.
ORVAN_BEGIN_INTERFACE_MAP(CSCORM_Filter, COrvanTarget)
ORVAN_INTERFACE_PART(CSCORM_Filter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CSCORM_Filter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CSCORM_Filter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CSCORM_Filter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CSCORM_Filter, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CSCORM_Filter, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CSCORM_Filter::CSCORM_Filter() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CSCORM_Filter::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CSCORM_Filter::showAboutDialog() { return kcomSuccess; }

tResultCode CSCORM_Filter::hasSetup(unsigned) { return 1; }

tResultCode CSCORM_Filter::showSetupDialog(unsigned, int* changed) {
  // Written although no dialog opens, so the caller's flag is defined despite the error code.
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

void CSCORM_Filter::OnFinalRelease() {
  m_archive = nullptr;
  CFilterModule::OnFinalRelease();
}

int CSCORM_Filter::getZIPArchiveAssetStore(IArchiveAssetStore** out) {
  if (!out) return 0;
  *out = nullptr;
  // Without a host there is no manager to ask, so the call ends before the lock is taken.
  if (!host() || !m_archiveLock.lock()) return 0;
  // Only a successful fetch is kept. While the manager or the ZIP store cannot be had, m_archive
  // stays null and each call tries again.
  if (!m_archive) {
    const CInterfacePtr<IAssetStoreMgr> manager = partOf<IAssetStoreMgr>(host(), IID_IAssetStoreMgr);
    CInterfacePtr<IPlugInModule> module;
    if (manager && manager->getModule(CLSID_ZipStore, &module) == kcomSuccess) {
      m_archive = partOf<IArchiveAssetStore>(module, IID_IArchiveAssetStore);
    }
  }
  if (m_archive) {
    // Counted for the caller while the lock is still held; the filter keeps its own reference.
    m_archive->AddRef();
    *out = m_archive;
  }
  m_archiveLock.unlock();
  return *out ? 1 : 0;
}

// The asset must not be null; quickTest has tested that before it calls.
int CSCORM_Filter::readPackage(IAssetAccess* asset, CSCORMInfo* record) {
  // A folder is a package only as a SCORM bundle, a file only as a ZIP.
  const bool folder = asset->hasDataStream() != kcomSuccess;
  if (folder && !CSCORMBundle::isSCORMBundle(asset)) return 0;
  CInterfacePtr<IArchiveAssetStore> archive;
  // For a folder the archive stays null and is passed on that way, so folder packages can be read
  // without the ZIP store.
  if (!folder && !getZIPArchiveAssetStore(&archive)) return 0;
  return readPackageManifest(asset, archive, record);
}

int CSCORM_Filter::quickTest(IAssetAccess* asset, unsigned formatIndex, CSCORMInfo* record) {
  // Most assets asked about are no packages: nothing to show.
  CuerSilentScope silent;
  if (!asset) return 0;
  // Filled in place of the caller's record, which is written only on a pass; after a 0 the
  // caller's record is unchanged.
  CSCORMInfo read;
  // Stays false for an index past the table: 4 enters neither branch below and the answer is 0.
  bool passes = false;
  if (formatIndex == kScormFormatPackage) {
    passes = readPackage(asset, &read) != 0;
  } else if (formatIndex <= kScormFormatPage) {
    // An asset that already is an item hands over its own record; any other is read by
    // getSCORMInfo. Either way the kind decides: a pages group passes for index 2 and fails for 1
    // and 3.
    const CInterfacePtr<ISCORMAssetAccess> item = partOf<ISCORMAssetAccess>(asset, IID_ISCORMAssetAccess);
    const bool got = item ? item->getInfo(&read) == kcomSuccess : getSCORMInfo(asset, CXString(), 0, &read) != 0;
    passes = got && kindFits(formatIndex, read.type);
  }
  if (passes && record) *record = read;
  return passes ? 1 : 0;
}

tResultCode CSCORM_Filter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  CSCORMInfo record;
  if (!quickTest(asset, formatIndex, &record)) return kcomFailure;
  // Without a place for the fields the call is a plain test of the format, and it has passed.
  if (!info) return kcomSuccess;
  setFileFormat(info, formatIndex);
  setFieldString(info, g_fidFormatVersion, record.version);
  setThumbnail(asset, record, info);
  if (formatIndex != kScormFormatPackage) setReferencedAssets(info, asset, record);
  return kcomSuccess;
}

void CSCORM_Filter::setThumbnail(IAssetAccess* asset, const CSCORMInfo& record, IAssetInformation* info) {
  // Both tests come before the preview is looked up, so no JPEG is read and decoded for a field
  // that would not take it.
  if (record.type != scormTypePackage || !canSet(info, g_fidThumbnail)) return;
  CuerSilentScope silent;
  const CInterfacePtr<IPixmap> pixmap = previewOf(asset);
  if (pixmap) info->setFieldPixmapValue(g_fidThumbnail, pixmap);
}

// Each resource becomes an asset in one of two ways. For an item, a new item is made from the
// resource's record in the same container; for a plain document, the resource's path is looked up
// below the document's container, so "img/a.png" is searched for from there. The document way
// skips resources without a path.
void CSCORM_Filter::setReferencedAssets(IAssetInformation* info, IAssetAccess* asset, const CSCORMInfo& record) {
  const bool item = partOf<ISCORMAssetAccess>(asset, IID_ISCORMAssetAccess);
  CInterfacePtr<IArchiveAssetStore> archive;
  const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
  CInterfacePtr<IAssetAccessCollection2> collection;
  // The field is asked about first, so a refusal costs no fetch. The archive is required for plain
  // documents as well, although only items use it.
  if (!canSet(info, g_fidContainedAssets) || !getZIPArchiveAssetStore(&archive) || !referenced ||
      !CAssetCollection2::newObject(&collection)) {
    return;
  }
  CInterfacePtr<IAssetAccess> container;
  if (asset->getContainer(&container) == kcomSuccess && container) {
    CuerSilentScope silent;
    for (const CSCORMResource& resource : record.resources) {
      CInterfacePtr<IAssetAccess> contained;
      if (item) {
        // Made anew for each resource, so nothing of the previous one carries over into the next
        // item.
        CSCORMInfo resourceRecord;
        resourceRecord = resource;
        CSCORMAssetAccess::createInstance(container, resourceRecord, archive, &contained);
      } else if (!resource.path.isEmpty()) {
        findBelowFolder(container, resource.path, &contained);
      }
      // A resource that could not be made or found is left out without ending the loop: of five
      // with two missing, three are handed over.
      if (contained) collection->append(contained);
    }
  }
  int count = 0;
  // An empty collection is not handed over, so setReferencedAssets is never called with nothing in
  // it.
  if (collection->getCount(&count) != kcomSuccess || count < 1) return;
  const CInterfacePtr<IAssetAccessCollection> handed =
      partOf<IAssetAccessCollection>(collection, IID_IAssetAccessCollection);
  if (handed) referenced->setReferencedAssets(handed);
}

tResultCode CSCORM_Filter::getPreview(IAssetAccess* asset, unsigned formatIndex, _GUID type, unsigned, unsigned,
                                      void** preview) {
  // The cheap tests stand first, so the manifest is read only when a pixmap of a package is
  // wanted. They also come before the null test of the out pointer: a wrong type answers
  // 0x80000001 even when preview is null.
  if (!(type == IID_IPixmap) || formatIndex != kScormFormatPackage || !quickTest(asset, formatIndex, nullptr)) {
    return kcomNotImplemented;
  }
  if (!preview) return kcomFailure;
  *preview = nullptr;
  // The silent scope inside quickTest ended when that call returned, so the preview lookup needs
  // its own.
  CuerSilentScope silent;
  CInterfacePtr<IPixmap> pixmap = previewOf(asset);
  if (!pixmap) return kcomFailure;
  *preview = pixmap.detach();
  return kcomSuccess;
}

ORVAN_IMPLEMENT_CREATABLE(CSCORM_Filter, CSCORM_Filter::guid, "Orvan.Filter.SCORM.1", "Orvan SCORM Filter", 1,
                          kFilterCategories)
