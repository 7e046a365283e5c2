// QXPUtils (QXPUtils.h): recognition of QuarkXPress files and the fields of
// their information packs, shared by the QuarkXPress filter and the
// document server's store. Packs are read only through IPack, which
// bounds every item; the file's first bytes through the bounded reader.

#include "QXPUtils.h"

#include <cstring>
#include <vector>

#include "CByteReader.h"
#include "CInterfacePtr.h"
#include "CReferencedAssets.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "IPack.h"
#include "IQXPAssetAccess.h"
#include "IReferencedAssets.h"
#include "InterfaceQueries.h"
#include "uerErrors.h"

namespace {

constexpr u64 kSignatureBytes = 14;
constexpr int kErrorOutOfMemory = 1000;
constexpr u32 kUnicodeType = "UChr"_4cc;
constexpr u32 kRecordType = "reco"_4cc;

bool hasKey(IPack* pack, u32 key) {
  int has = 0;
  return pack->hasKey(key, &has) == kcomSuccess && has;
}

// The list or record under `key`: 1 with `nested` set, 1 with it null when
// the key is absent, 0 when it is there but cannot be read.
bool nestedPack(IPack* pack, u32 key, CInterfacePtr<IPack>& nested) {
  nested = nullptr;
  return !hasKey(pack, key) || (pack->getPack(key, &nested) == kcomSuccess && nested);
}

bool setSize(IPack* pack, IAssetInformation* info) {
  CInterfacePtr<IPack> size;
  if (!nestedPack(pack, "SIZE"_4cc, size)) return false;
  if (!size) return true;
  int width = 0, height = 0, xResolution = 0, yResolution = 0;
  if (size->getLong("WIDT"_4cc, &width) != kcomSuccess || size->getLong("HEIG"_4cc, &height) != kcomSuccess ||
      size->getLong("HRES"_4cc, &xResolution) != kcomSuccess ||
      size->getLong("VRES"_4cc, &yResolution) != kcomSuccess)
    return false;
  // A resolution of 0 gives no length; the resolutions are still true.
  if (xResolution != 0) info->setFieldRealValue(g_fidWidth, double(width) / xResolution);
  if (yResolution != 0) info->setFieldRealValue(g_fidHeight, double(height) / yResolution);
  info->setFieldRealValue(g_fidHorizontalResolution, double(xResolution));
  info->setFieldRealValue(g_fidVerticalResolution, double(yResolution));
  return true;
}

bool setJoinedList(IPack* pack, u32 key, const _GUID& field, IAssetInformation* info) {
  CInterfacePtr<IPack> list;
  if (!nestedPack(pack, key, list)) return false;
  if (!list) return true;
  CXString text;
  return getStringListPackAsString(list, "\r", &text) && setFieldString(info, field, text);
}

bool setText(IPack* pack, IAssetInformation* info) {
  if (!hasKey(pack, "TEXT"_4cc)) return true;
  CXString text;
  return pack->getString("TEXT"_4cc, &text) == kcomSuccess && setFieldString(info, g_fidDocumentText, text);
}

bool setPageCount(IPack* pack, IAssetInformation* info) {
  if (!hasKey(pack, "NPag"_4cc)) return true;
  int count = 0;
  if (pack->getLong("NPag"_4cc, &count) != kcomSuccess) return false;
  info->setFieldIntegerValue(g_fidNumberOfPages, count);
  return true;
}

// The path of item `index` of the 'CFIL' list when it concerns `page`;
// empty when it does not. False when the item cannot be read.
bool filePath(IPack* files, unsigned index, unsigned page, CXString* path) {
  *path = CXString();
  unsigned type = 0, size = 0;
  if (files->getIndPtr(index, &type, nullptr, &size) != kcomSuccess) return false;
  if (type == kUnicodeType) return getIndListItemAsString(files, index, path);
  if (type != kRecordType) return true;
  CInterfacePtr<IPack> record;
  if (files->getIndPack(index, &record) != kcomSuccess || !record) return false;
  int onPage = 0;
  const bool forPage = page == 0 || !hasKey(record, "Page"_4cc) ||
                       (record->getLong("Page"_4cc, &onPage) == kcomSuccess && unsigned(onPage) == page);
  if (!forPage || !hasKey(record, "Path"_4cc)) return true;
  return record->getString("Path"_4cc, path) == kcomSuccess;
}

bool setReferencedFiles(IAssetAccess* asset, IAssetStoreMgr* manager, IPack* pack, unsigned page,
                        IAssetInformation* info) {
  if (!manager || !canSetField(info, g_fidContainedAssets)) return true;
  CInterfacePtr<IPack> files;
  if (!nestedPack(pack, "CFIL"_4cc, files)) return false;
  if (!files) return true;
  unsigned count = 0;
  if (files->countItems(&count) != kcomSuccess) return false;
  CXString paths;
  for (unsigned index = 0; index < count; ++index) {
    CXString path;
    if (!filePath(files, index, page, &path)) return false;
    if (path.isEmpty()) continue;
    if (!paths.isEmpty()) paths += CXString("\n");
    paths += path;
  }
  return setReferencedLinks(asset, manager, paths, info);
}

// The record of the layout the fields come from.
bool layoutPack(IPack* pack, unsigned layout, CInterfacePtr<IPack>& current) {
  current = pack;
  CInterfacePtr<IPack> layouts;
  if (!nestedPack(pack, "LAYS"_4cc, layouts)) return false;
  if (!layouts) return true;
  unsigned count = 0;
  if (layouts->countItems(&count) != kcomSuccess) return false;
  const unsigned index = layout == 0 || layout > count ? 0 : layout - 1;
  return layouts->getIndPack(index, &current) == kcomSuccess && current;
}

}  // namespace

int isQXPAsset(IAssetAccess* asset, int acceptPages, int* flagA, int* isQC) {
  if (!asset || (!acceptPages && partOf<IQXPAssetAccess>(asset, IID_IQXPAssetAccess))) return 0;
  CInterfacePtr<IDataStream> stream;
  u64 size = 0;
  u8 start[kSignatureBytes] = {};
  if (asset->getDataStream(0, &stream) != kcomSuccess || !stream || stream->getSize(&size) != 0 ||
      size <= kSignatureBytes || stream->setPos(0) != 0 || stream->read(start, kSignatureBytes) != 0)
    return 0;
  CByteReader reader(start, kSignatureBytes);
  if (reader.readBE16() != 0) return 0;
  if (!reader.startsWith("II", 2) && !reader.startsWith("MM", 2)) return 0;
  reader.skip(2);
  if (!reader.startsWith("XPR", 3)) return 0;
  if (flagA) *flagA = start[7] == 'a';
  if (isQC) *isQC = start[12] == 'Q' && start[13] == 'C';
  return 1;
}

int getIndListItemAsString(IPack* list, unsigned index, CXString* text) {
  *text = CXString();
  unsigned type = 0, size = 0;
  if (list->getIndPtr(index, &type, nullptr, &size) != kcomSuccess || type != kUnicodeType) return 0;
  // The units end at the first zero unit; the zero bytes after the item
  // give one whatever its length.
  std::vector<unsigned char> bytes(size_t(size) + 4, 0);
  if (size > 0 && list->getIndPtr(index, &type, bytes.data(), &size) != kcomSuccess) return 0;
  std::vector<unsigned short> units(bytes.size() / 2, 0);
  std::memcpy(units.data(), bytes.data(), units.size() * sizeof(unsigned short));
  unsigned length = 0;
  while (units[length] != 0) ++length;
  text->setUChars(units.data(), length, 0);
  return 1;
}

int getStringListPackAsString(IPack* list, const char* separator, CXString* text) {
  *text = CXString();
  unsigned count = 0;
  if (list->countItems(&count) != kcomSuccess) return 0;
  for (unsigned index = 0; index < count; ++index) {
    CXString item;
    if (!getIndListItemAsString(list, index, &item)) return 0;
    if (item.isEmpty()) continue;
    if (!text->isEmpty()) *text += CXString(separator);
    *text += item;
  }
  return 1;
}

int canSetField(IAssetInformation* info, const _GUID& field) {
  int accepted = 0;
  return info->canSetFieldValue(field, &accepted) == kcomSuccess && accepted;
}

int setFieldString(IAssetInformation* info, const _GUID& field, const CXString& text) {
  if (text.isEmpty() || !canSetField(info, field)) return 1;
  unsigned short* units = nullptr;
  if (!text.getNewUString(&units) || !units) return uerNoError(kErrorOutOfMemory);
  const tResultCode stored = info->setFieldStringValue(field, units);
  uStringDispose(units);
  return stored == kcomSuccess;
}

int setReferencedLinks(IAssetAccess* asset, IAssetStoreMgr* manager, const CXString& links, IAssetInformation* info) {
  if (links.isEmpty()) return 1;
  const CInterfacePtr<IReferencedAssets> referenced = partOf<IReferencedAssets>(info, IID_IReferencedAssets);
  CInterfacePtr<IAssetAccessCollection> collection;
  return referenced &&
         CReferencedAssets::createAssetAccessCollection(manager, asset, links, &collection, nullptr) == kcomSuccess &&
         referenced->setReferencedAssets(collection) == kcomSuccess;
}

int setQXPInformationFromPack(IAssetAccess* asset, IAssetStoreMgr* manager, IPack* pack, unsigned layout,
                              unsigned page, IAssetInformation* info) {
  if (!pack) return 1;
  CInterfacePtr<IPack> current;
  return layoutPack(pack, layout, current) && setSize(current, info) &&
         setJoinedList(pack, "FONT"_4cc, g_fidFontNames, info) &&
         setJoinedList(current, "CLRS"_4cc, g_fidColorNames, info) &&
         setJoinedList(current, "KWRD"_4cc, g_fidKeywords, info) && setText(current, info) &&
         setPageCount(current, info) && setReferencedFiles(asset, manager, current, page, info);
}
