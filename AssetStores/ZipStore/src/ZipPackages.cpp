// The ZIP store's package members and package detection (ZipStore.h).
// Document formats that are ZIP archives with fixed member names are read
// by their own filters and stores, which reach the members through the
// typed interfaces here; the store's own parser declines them, so that a
// document's parts are not cataloged one by one as if it were an archive.
//
// Nothing is cached: each operation makes its own archive object, which
// reads the host's central directory once.

#include "CXString.h"
#include "IAssetAccess.h"
#include "ZipArchive.h"
#include "ZipStore.h"
#include "uerErrors.h"

namespace {

// A package marker: the archive is declined when `name` is present and,
// where `alsoName` is given, that as well (looked up only after `name` was
// found).
struct tPackageMarker {
  const char* name;
  const char* alsoName;
};

constexpr char kJavaManifest[] = "META-INF/MANIFEST.MF";
constexpr char kODFManifest[] = "META-INF/manifest.xml";

// In the order they are tested, after the Java archives' manifest.
constexpr tPackageMarker kPackageMarkers[] = {
    {kODFManifest, nullptr},                     // OpenDocument
    {"[Content_Types].xml", nullptr},            // Open Packaging Convention
    {"content/riffData.cdr", nullptr},           // CorelDRAW
    {"index.apxl", nullptr},                     // iWork presentation
    {"buildVersionHistory.plist", "index.xml"},  // iWork document
    {"imsmanifest.xml", "ims_xml.xsd"},          // SCORM package
};

// The member of an opened archive; the name as UTF-8.
tResultCode archiveMember(IAssetAccess* archive, const char* name, IAssetAccess** out) {
  const CXString text(name);
  return archive->findRelatedAssetByName(
      ID_AssetRelationContains, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()), nullptr, out);
}

// A look-up that finds nothing counts as absent, whatever the reason; it
// records nothing.
bool holds(IAssetAccess* archive, const char* name) {
  CuerSilentScope silent;
  CInterfacePtr<IAssetAccess> found;
  return archiveMember(archive, name, &found) == kcomSuccess;
}

bool holdsMarker(IAssetAccess* archive, const tPackageMarker& marker) {
  return holds(archive, marker.name) && (!marker.alsoName || holds(archive, marker.alsoName));
}

// The packages whose archive file is described by its own filter or store,
// which gives it its categories; CorelDRAW, iWork and Java archives are
// not among them.
constexpr tPackageMarker kUncategorisedPackages[] = {
    {kODFManifest, nullptr},
    {"_rels/.rels", "[Content_Types].xml"},
    {"imsmanifest.xml", "ims_xml.xsd"},
};

}  // namespace

// ---- Package detection

bool CZipStore::isPackage(IAssetAccess* archive) {
  if (integerOption(kzipOptionOpenJavaArchives, 1) == 0 && holds(archive, kJavaManifest)) return true;
  for (const tPackageMarker& marker : kPackageMarkers)
    if (holdsMarker(archive, marker)) return true;
  return false;
}

tResultCode CZipStore::openAssetParser(IAssetAccess* host, IAssetParser** parser) {
  *parser = nullptr;
  CInterfacePtr<IAssetAccess> archive;
  if (createArchiveAccess(zipStore(), host, &archive) != kcomSuccess) return kcomFailure;
  if (isPackage(archive)) return kcomFailure;
  return archive->openAssetParser(parser);
}

tResultCode CZipStore::openODFAssetParser(IAssetAccess* host, IAssetParser** parser) {
  *parser = nullptr;
  CInterfacePtr<IAssetAccess> archive;
  if (createArchiveAccess(zipStore(), host, &archive) != kcomSuccess) return kcomFailure;
  for (const char* required : {kODFManifest, "content.xml", "meta.xml"})
    if (!holds(archive, required)) return kcomFailure;
  return archive->openAssetParser(parser);
}

bool CZipStore::takesCategory(IAssetAccess* archive) {
  for (const tPackageMarker& marker : kUncategorisedPackages)
    if (holdsMarker(archive, marker)) return false;
  return true;
}

// ---- Members

tResultCode CZipStore::getContainedAsset(IAssetAccess* host, unsigned short* name, IAssetAccess** out) {
  *out = nullptr;
  CInterfacePtr<IAssetAccess> archive;
  if (!name || createArchiveAccess(zipStore(), host, &archive) != kcomSuccess) return kcomFailure;
  return archive->findRelatedAssetByName(ID_AssetRelationContains, name, nullptr, out) == kcomSuccess ? kcomSuccess
                                                                                                      : kcomFailure;
}

tResultCode CZipStore::member(IAssetAccess* host, const char* name, IAssetAccess** out) {
  const CXString text(name);
  return getContainedAsset(host, const_cast<unsigned short*>(text.getUCharPtrReadOnlyTerminated()), out);
}

tResultCode CZipStore::getArchiveAccess(IAssetAccess* host, IAssetAccess** archive) {
  return createArchiveAccess(zipStore(), host, archive);
}

tResultCode CZipStore::getODFContentAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "content.xml", out);
}
tResultCode CZipStore::getODFStylesAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "styles.xml", out);
}
tResultCode CZipStore::getODFMetaAsset(IAssetAccess* host, IAssetAccess** out) { return member(host, "meta.xml", out); }
tResultCode CZipStore::getODFManifestAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, kODFManifest, out);
}
tResultCode CZipStore::getODFThumbnailAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "Thumbnails/thumbnail.png", out);
}
tResultCode CZipStore::getOPCContentTypesAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "[Content_Types].xml", out);
}
tResultCode CZipStore::getOPCRelationsAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "_rels/.rels", out);
}
tResultCode CZipStore::getCDRContentAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "content/riffData.cdr", out);
}
tResultCode CZipStore::getCDRThumbnailAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "metadata/thumbnails/thumbnail.bmp", out);
}
tResultCode CZipStore::getCDRMetadataAsset(IAssetAccess* host, IAssetAccess** out) {
  return member(host, "metadata/metadata.xml", out);
}

// ---- The nested parts of the typed interfaces hand every call to the
// store's prefixed operations.

ORVAN_IMPLEMENT_IUNKNOWN(CZipStore, IODFAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CZipStore, IOPCAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CZipStore, ICDRAssetStore)
ORVAN_IMPLEMENT_IUNKNOWN(CZipStore, IArchiveAssetStore)

#define ZIP_STORE_PART_CALL(Part, call)   \
  ORVAN_METHOD_PROLOGUE(CZipStore, Part); \
  return pThis->call

tResultCode CZipStore::XIODFAssetStore::getContentAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IODFAssetStore, getODFContentAsset(host, out));
}
tResultCode CZipStore::XIODFAssetStore::getStylesAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IODFAssetStore, getODFStylesAsset(host, out));
}
tResultCode CZipStore::XIODFAssetStore::getMetaAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IODFAssetStore, getODFMetaAsset(host, out));
}
tResultCode CZipStore::XIODFAssetStore::getManifestAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IODFAssetStore, getODFManifestAsset(host, out));
}
tResultCode CZipStore::XIODFAssetStore::getThumbnailAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IODFAssetStore, getODFThumbnailAsset(host, out));
}
tResultCode CZipStore::XIODFAssetStore::getContainedAsset(IAssetAccess* host, unsigned short* name,
                                                          IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IODFAssetStore, getContainedAsset(host, name, out));
}
tResultCode CZipStore::XIODFAssetStore::openAssetParser(IAssetAccess* host, IAssetParser** parser) {
  ZIP_STORE_PART_CALL(IODFAssetStore, openODFAssetParser(host, parser));
}

tResultCode CZipStore::XIOPCAssetStore::getContentTypesAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IOPCAssetStore, getOPCContentTypesAsset(host, out));
}
tResultCode CZipStore::XIOPCAssetStore::getRelationsAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IOPCAssetStore, getOPCRelationsAsset(host, out));
}
tResultCode CZipStore::XIOPCAssetStore::getContainedAsset(IAssetAccess* host, unsigned short* name,
                                                          IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IOPCAssetStore, getContainedAsset(host, name, out));
}

tResultCode CZipStore::XICDRAssetStore::getContentAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(ICDRAssetStore, getCDRContentAsset(host, out));
}
tResultCode CZipStore::XICDRAssetStore::getThumbnailAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(ICDRAssetStore, getCDRThumbnailAsset(host, out));
}
tResultCode CZipStore::XICDRAssetStore::getMetadataAsset(IAssetAccess* host, IAssetAccess** out) {
  ZIP_STORE_PART_CALL(ICDRAssetStore, getCDRMetadataAsset(host, out));
}
tResultCode CZipStore::XICDRAssetStore::getContainedAsset(IAssetAccess* host, unsigned short* name,
                                                          IAssetAccess** out) {
  ZIP_STORE_PART_CALL(ICDRAssetStore, getContainedAsset(host, name, out));
}

tResultCode CZipStore::XIArchiveAssetStore::getContainedAsset(IAssetAccess* host, unsigned short* name,
                                                              IAssetAccess** out) {
  ZIP_STORE_PART_CALL(IArchiveAssetStore, getContainedAsset(host, name, out));
}
tResultCode CZipStore::XIArchiveAssetStore::getArchiveAccess(IAssetAccess* host, IAssetAccess** archive) {
  ZIP_STORE_PART_CALL(IArchiveAssetStore, getArchiveAccess(host, archive));
}
