// The filter of TAR archives and single compressed files (TarFilter.h).

#include "TarFilter.h"

#include <iterator>

#include "ArchiveEntryFields.h"
#include "AssetInformationText.h"
#include "CInterfacePtr.h"
#include "ComponentCategories.h"
#include "DecodedStreamPool.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "ModuleIdentity.h"
#include "TarArchive.h"
#include "uerErrors.h"

namespace {

const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidNumberOfEntries, 2, 0x28, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidAssetSizeDecompressed, 9, 0x28, 4, 0, 0, nullptr, 0, nullptr},
};

// In the order of CTarFilter::tFormat.
const tFilterFormatEntry kFormats[] = {
    {"tar", 200, "TARF", "", "application/x-tar"},   {"tgz/tar.gz", 201, "", "", "application/x-compressed-tar"},
    {"tbz2/tar.bz2", 202, "", "", "application/x-bzip-compressed-tar"},
    {"txz/tar.xz", 203, "", "", "application/x-xz-compressed-tar"},
    {"gz", 204, "", "", "application/gzip"},       {"bz2", 205, "", "", "application/x-bzip2"},
    {"xz", 206, "", "", "application/x-xz"},
};
static_assert(std::size(kFormats) == CTarFilter::kFormatCount);

const _GUID kFilterCategories[] = {CATID_FilterModule};

constexpr unsigned kNameString = 101;
// The read problems: the archive's walk broke off at a byte; the decoded
// data end early.
constexpr unsigned kArchiveBrokenString = 110;
constexpr unsigned kDecodingBrokenString = 111;

CXString moduleText(unsigned id, u64 number) {
  CXString format, text;
  format.loadRsrc(getModuleRsrcFile(), id, getModuleDefaultLanguage());
  const CXString value(static_cast<long long>(number));
  return text.Format(format, value) < 0 ? format : text;
}

CTarFilter::tFormat compressedFormat(tTarCompression compression, bool archive) {
  switch (compression) {
    case tTarCompression::kGZip: return archive ? CTarFilter::kTarGZip : CTarFilter::kGZip;
    case tTarCompression::kBZip2: return archive ? CTarFilter::kTarBZip2 : CTarFilter::kBZip2;
    case tTarCompression::kXZ: return archive ? CTarFilter::kTarXZ : CTarFilter::kXZ;
    default: return CTarFilter::kFormatCount;
  }
}

// The files of an archive and the sum of their sizes; a read problem when
// the walk breaks off.
void readArchive(const tTarContent& content, IAssetInformation* info) {
  CInterfacePtr<IDataStream> stream;
  if (!archiveStream(content, &stream)) {
    // The first block reads, the rest does not decode.
    reportReadProblem(info, moduleText(kDecodingBrokenString, 0));
    return;
  }
  CTarStreamWalker walker(stream);
  u64 files = 0, size = 0;
  for (tTarEntry entry; walker.next(&entry);) {
    ++files;
    size += entry.size;
  }
  setArchiveCounts(files, size, info);
  if (walker.broken()) reportReadProblem(info, moduleText(kArchiveBrokenString, walker.nextOffset()));
}

// The one file of a compressed file and its decoded size.
void readCompressedFile(IAssetAccess* asset, const tTarContent& content, IAssetInformation* info) {
  tTarEntry entry;
  if (!compressedFileEntry(asset, content, true, &entry)) {
    reportReadProblem(info, moduleText(kDecodingBrokenString, 0));
    return;
  }
  setArchiveCounts(1, entry.size, info);
}

// Whether content of `compression` can be of the format `format` at all,
// told before anything is decoded: the manager asks the filter about every
// format of its table in turn.
bool mayBeOf(tTarCompression compression, unsigned format) {
  return compression == tTarCompression::kNone ? format == CTarFilter::kTar
                                               : format == compressedFormat(compression, true) ||
                                                     format == compressedFormat(compression, false);
}

CTarFilter::tFormat formatOfContent(const tTarContent& content) {
  if (content.compression == tTarCompression::kNone) return content.archive ? CTarFilter::kTar : CTarFilter::kFormatCount;
  return compressedFormat(content.compression, content.archive);
}

// Opens the asset's content for a read as `format`: false, nothing
// decoded, when its compression rules the format out.
bool openContentOf(IAssetAccess* asset, unsigned format, tTarContent* content) {
  {
    // Most assets asked about are none of these: no error to show.
    CuerSilentScope silent;
    if (!openTarContent(asset, content)) return false;
  }
  return mayBeOf(content->compression, format) && recogniseTarContent(content);
}

}  // namespace

ORVAN_BEGIN_INTERFACE_MAP(CTarFilter, COrvanTarget)
ORVAN_INTERFACE_PART(CTarFilter, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CTarFilter, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CTarFilter, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CTarFilter, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CTarFilter, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CTarFilter, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CTarFilter::CTarFilter() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

tResultCode CTarFilter::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, kNameString, name);
}

tResultCode CTarFilter::showAboutDialog() { return kcomSuccess; }

tResultCode CTarFilter::readAssetInformation(IAssetAccess* asset, unsigned formatIndex, IAssetInformation* info) {
  tTarContent content;
  if (!info || formatIndex >= kFormatCount || !openContentOf(asset, formatIndex, &content) ||
      formatOfContent(content) != formatIndex) {
    return kcomFailure;
  }
  setFileFormat(info, formatIndex);
  if (formatIndex <= kTarXZ) {
    readArchive(content, info);
  } else {
    readCompressedFile(asset, content, info);
  }
  return kcomSuccess;
}

void CTarFilter::OnFinalRelease() {
  // Once the filter goes, no read follows that would find a stream again.
  CDecodedStreamPool::shared().clear();
  CFilterModule::OnFinalRelease();
}

ORVAN_IMPLEMENT_CREATABLE(CTarFilter, CTarFilter::guid, "Orvan.Filter.TAR.1", "Orvan TAR Filter", 1,
                          kFilterCategories)
