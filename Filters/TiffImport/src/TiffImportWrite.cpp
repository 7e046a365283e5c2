// The TIFF filter's write-back (TiffImport.h): the IPTC and XMP
// sub-filters write the record's values into copies of the file's blocks,
// the text tags take the record's texts, and the changed values go into a
// new first directory appended to the file (TiffDirectoryEdit.h). A file on
// disk gets a new version beside it that replaces it once complete
// (ReplacedFile.h); other assets are appended to in their data stream.
// Values that did not change write nothing.

#include <algorithm>
#include <string>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "CommHdlOwner.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IDataStream.h"
#include "PhotoshopResources.h"
#include "RasterFilterOptions.h"
#include "StreamDataHandles.h"
#include "SubFilterClassIDs.h"
#include "TiffImport.h"
#include "reader/TiffImageFields.h"
#include "reader/TiffMetadataBlocks.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummHandles.h"
#include "writeback/ReplacedFile.h"
#include "writeback/TiffDirectoryEdit.h"

struct CTiffImport::tWriteBack {
  IAssetAccess* asset = nullptr;
  std::unique_ptr<CTiffReader> reader;
  CTiffDirectory first;
  std::unique_ptr<CTiffDirectoryEdit> edit;

  const CTiffStructure& structure() const { return reader->structure(); }
};

namespace {

// The field's text in the information, UTF-8; empty when it has none.
std::string informationText(IAssetInformation* info, const _GUID& field) {
  // A field without a value answers with a failed read, which is no error
  // of the write.
  CuerSilentScope absentIsNoError;
  unsigned short* units = nullptr;
  if (info->getFieldStringValue(field, &units) != kcomSuccess || !units) return std::string();
  const std::string text = CXString(units).getUTF8String();
  uStringDispose(units);
  return text;
}

// A stored ASCII value as the information would hold it.
std::vector<u8> bytesOf(unsigned char** handle) { return std::vector<u8>(*handle, *handle + ommGetHdlSize(handle)); }

// What the sub-filter of `classID` makes of `before` when it writes the
// information into it: true with the new bytes when they differ.
template <class MakeAsset>
bool writtenBySubFilter(CFilterModule* filter, const _GUID& classID, MakeAsset makeAsset, unsigned char** before,
                        IAssetInformation* info, CommHdlOwner* after) {
  CInterfacePtr<IAssetAccess> temporary;
  return makeAsset(&temporary) == kcomSuccess && temporary &&
         filter->callSubFilter(classID, temporary, 1, info) == kcomSuccess &&
         getAssetDataHdl(temporary, after->out()) && !ummEqualHandle(after->get(), before);
}

bool replaceFile(const std::string& path, u64 size, const tTiffAppendix& appendix) {
  CReplacedFile file(path);
  return file.begin() && file.copy(0, size) && file.append(appendix.bytes.data(), appendix.bytes.size()) &&
         file.writeAt(appendix.headerOffsetAt, appendix.headerOffset.data(), appendix.headerOffset.size()) &&
         file.commit();
}

}  // namespace

tResultCode CTiffImport::writeBack(IAssetInformation* info, IAssetAccess* asset) {
  if (!asset || !info) return kcomFailure;
  const std::string path = CReplacedFile::pathOf(asset);
  // A file on disk is only read here: its new version is written beside it.
  CInterfacePtr<IDataStream> stream = dataStreamOf(asset, path.empty() ? 1 : 0);
  tWriteBack write;
  write.asset = asset;
  write.reader = openReader(asset, stream);
  if (!write.reader) return kcomFailure;
  if (!write.structure().readDirectory(write.structure().header().firstDirectory, &write.first)) {
    return write.reader->failWith("The first TIFF directory cannot be read.");
  }
  u32 created = 0, modified = 0;
  {
    CuerSilentScope silence;
    if (asset->getAssetDates(&created, &modified) != kcomSuccess) created = modified = 0;
  }
  write.edit.reset(new CTiffDirectoryEdit(write.structure(), write.first));
  writeTextTags(write, info);
  writeIPTC(write, info);
  writeXMP(write, info);
  if (write.edit->empty()) return kcomSuccess;
  tTiffAppendix appendix;
  if (!write.edit->layOut(&appendix)) {
    CXString text("The metadata do not fit in the file's classic TIFF form.");
    uerNoErrorParam(kTiffErrorUnwritable, &text);
    return kcomFailure;
  }
  const u64 size = write.structure().size();
  // Neither the reader nor the stream may hold the file while it is
  // replaced.
  write.edit.reset();
  write.reader.reset();
  bool written = false;
  if (path.empty()) {
    written = CTiffDirectoryEdit::applyToStream(appendix, stream);
    if (!written) {
      CXString text("The TIFF data cannot be written.");
      uerNoErrorParam(kTiffErrorUnwritable, &text);
    }
  } else {
    stream = nullptr;
    written = replaceFile(path, size, appendix);
  }
  stream = nullptr;
  if (!written) return kcomFailure;
  if (modified != 0) restoreModificationDate(options(), asset, modified);
  return kcomSuccess;
}

void CTiffImport::writeTextTags(tWriteBack& write, IAssetInformation* info) {
  for (size_t i = 0; i < g_tiffTextTagCount; ++i) {
    const tTiffTextTag& text = g_tiffTextTags[i];
    if (!text.written) continue;
    std::string value;
    for (const _GUID* field : text.fields) {
      if (field && value.empty()) value = informationText(info, *field);
    }
    std::vector<u8> stored;
    if (value.empty() || (tiffReadBlock(write.structure(), write.first, u16(text.tag), &stored) &&
                          tiffStoredText(std::string_view(reinterpret_cast<const char*>(stored.data()), stored.size())) == value)) {
      continue;
    }
    std::vector<u8> bytes(value.begin(), value.end());
    bytes.push_back(0);
    const u64 count = bytes.size();
    write.edit->set(u16(text.tag), kTiffAscii, count, std::move(bytes));
  }
}

void CTiffImport::writeIPTC(tWriteBack& write, IAssetInformation* info) {
  std::vector<u8> record;
  const bool hadRecord = tiffReadIPTC(write.structure(), write.first, &record);
  record.insert(record.begin(), std::begin(g_kuiaAnpaHeader), std::end(g_kuiaAnpaHeader));
  CommHdlOwner before, after;
  if (!ummNewHdlFromPtr(record.data(), u32(record.size()), before.out())) return;
  // The fork goes along read-only: a write-back makes no resource fork a
  // file did not have.
  CInterfacePtr<IDataStream> fork;
  getRsrcStream(write.asset, 0, 1, &fork);
  const auto makeAsset = [&](IAssetAccess** out) { return createAssetAccessFromHdl(before.get(), fork, out); };
  if (!writtenBySubFilter(this, CLSID_IPTCFilter, makeAsset, before.get(), info, &after)) return;
  const u32 size = ommGetHdlSize(after.get());
  if (size < sizeof g_kuiaAnpaHeader) return;
  std::vector<u8> iim(*after.get() + sizeof g_kuiaAnpaHeader, *after.get() + size);
  // The record keeps the type it had; a new one is LONG, as most writers
  // store it, and padded to whole values.
  const tTiffEntry* old = write.first.find(kTiffTagIPTC);
  const u16 type = old && (old->type == kTiffUndefined || old->type == kTiffByte) ? old->type : u16(kTiffLong);
  if (type == kTiffLong) iim.resize((iim.size() + 3) / 4 * 4, 0);
  const u64 count = type == kTiffLong ? iim.size() / 4 : iim.size();
  // Readers that take the record from the Photoshop resources see it too.
  std::vector<u8> resources;
  CommHdlOwner block, newRecord;
  u32 recordOffset = 0, recordSize = 0;
  if (hadRecord && tiffReadBlock(write.structure(), write.first, kTiffTagPhotoshop, &resources) &&
      photoshopGetAnpaInfo(resources.data(), u32(resources.size()), &recordOffset, &recordSize) &&
      ummNewHdlFromPtr(resources.data(), u32(resources.size()), block.out()) &&
      ummNewHdlFromPtr(*after.get() + sizeof g_kuiaAnpaHeader, size - u32(sizeof g_kuiaAnpaHeader),
                       newRecord.out()) &&
      photoshopSetAnpaHdl(newRecord.get(), block.get())) {
    const u16 blockType = write.first.find(kTiffTagPhotoshop)->type;
    write.edit->set(kTiffTagPhotoshop, blockType, ommGetHdlSize(block.get()), bytesOf(block.get()));
  }
  write.edit->set(kTiffTagIPTC, type, count, std::move(iim));
}

void CTiffImport::writeXMP(tWriteBack& write, IAssetInformation* info) {
  std::vector<u8> packet;
  const bool hadPacket = tiffReadBlock(write.structure(), write.first, kTiffTagXMP, &packet);
  CommHdlOwner before, after;
  if (!hadPacket) packet.assign(g_kEmptyXMPPacket, g_kEmptyXMPPacket + kEmptyXMPPacketSize);
  if (!ummNewHdlFromPtr(packet.data(), u32(packet.size()), before.out())) return;
  const auto makeAsset = [&](IAssetAccess** out) {
    return hadPacket ? createAssetAccessFromHdl(before.get(), nullptr, out) : createEmptyXMPAsset(out);
  };
  if (!writtenBySubFilter(this, CLSID_XMPFilter, makeAsset, before.get(), info, &after)) return;
  const tTiffEntry* old = write.first.find(kTiffTagXMP);
  const u16 type = old && old->type == kTiffUndefined ? u16(kTiffUndefined) : u16(kTiffByte);
  write.edit->set(kTiffTagXMP, type, ommGetHdlSize(after.get()), bytesOf(after.get()));
}
