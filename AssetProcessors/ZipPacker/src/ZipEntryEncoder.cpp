// Assets into ZIP entries (ZipEntryEncoder.h).

#include "ZipEntryEncoder.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <vector>

#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IAssetInformation.h"
#include "IProgressSDK.h"
#include "ZipCrypt.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

// Version made by: host 3 (Unix), ZIP 2.0.
constexpr u16 kVersionMadeBy = 0x0314;
constexpr u16 kVersionNeeded = 20;
// A regular file, read and write for its owner, read for the others: with
// the Unix host an attribute of 0 would unpack as a file nobody can read.
constexpr u32 kRegularFileAttributes = 0100644u << 16;

bool failed(int32 result) { return comFailed(result); }

// Path of `name` below a folder: "docs" and "a.txt" give "docs/a.txt", "docs/" gets no second
// slash, and an empty folder path gives the name alone.
CXString joined(const CXString& folderPath, const CXString& name) {
  std::string path = folderPath.getUTF8String();
  if (!path.empty() && path.back() != '/') path += '/';
  return CXString((path + name.getUTF8String()).c_str());
}

// An asset that cannot tell its dates gets the current time for both, so its entry still carries a
// usable date.
void datesOf(IAssetAccess* asset, u32* created, u32* modified) {
  CuerSilentScope silent;
  unsigned first = 0;
  unsigned last = 0;
  if (failed(asset->getAssetDates(&first, &last))) first = last = static_cast<u32>(std::time(nullptr));
  *created = first;
  *modified = last;
}

CXString commentOf(IAssetInformation* info) {
  CXString comment;
  if (!info) return comment;
  CuerSilentScope silent;
  unsigned short* text = nullptr;
  if (!failed(info->getFieldStringValue(g_fidComments, &text)) && text) comment = CXString(text);
  uStringDispose(text);
  return comment;
}

}  // namespace

// Keeps `params` by reference and the list, manager and progress as plain pointers, so all of them
// must outlive the encoder. CZipPacker::convert declares its parameters and archive first and so
// keeps that order.
CZipEntryEncoder::CZipEntryEncoder(const CZipPackerParams& params, CZipEntryList* list, IAssetStoreMgr* manager,
                                   IProgressSDK* progress)
    : m_params(params), m_list(list), m_manager(manager), m_progress(progress) {}

// Without a progress object the answer is always 1, so such a run cannot be cancelled. m_cancelled
// is set here and never cleared, so one cancel ends each loop that tests it; a failed getCanceled
// counts as no cancel.
int CZipEntryEncoder::advance() {
  if (!m_progress) return 1;
  int cancelled = 0;
  ++m_steps;
  m_progress->addValue(1);
  if (!failed(m_progress->getCanceled(&cancelled)) && cancelled) m_cancelled = 1;
  return !m_cancelled;
}

int CZipEntryEncoder::convertLocalAsset(IAssetAccess* asset, const CXString& folderPath, IAssetInformation* info) {
  if (!asset) return 0;
  // A nonzero answer means there is no stream to read, so the asset is walked as a folder and its
  // name joins the path. Its children get no information object and hence no comment.
  if (asset->hasDataStream()) return packChildren(asset, joined(folderPath, getAssetName(asset)), nullptr);
  if (!packFile(asset, folderPath, info)) return 0;
  CInterfacePtr<IAssetAccessCollection> contents;
  if (failed(asset->QueryInterface(IID_IAssetAccessCollection, reinterpret_cast<void**>(&contents))) || !contents) {
    return 1;
  }
  unsigned count = 0;
  if (failed(contents->getCount(&count))) return 0;
  for (unsigned index = 0; index < count && !m_cancelled; ++index) {
    CInterfacePtr<IAssetAccess> inner;
    if (failed(contents->get(index, &inner)) || !convertLocalAsset(inner, CXString(), info) ||
        !packCompanion(inner, CXString())) {
      return 0;
    }
  }
  return 1;
}

// Having nothing to add is no failure, so other formats and assets without a resource fork give 1.
// The companion's name already holds its whole "__MACOSX/" path, so it is packed with an empty
// folder path.
int CZipEntryEncoder::packCompanion(IAssetAccess* asset, const CXString& folderPath) {
  if (m_params.macFormat != kzipMacAppleDouble || m_cancelled) return 1;
  CInterfacePtr<IAssetAccess> companion;
  if (!createAppleDoubleAssetAccess(m_manager, asset, folderPath, &companion)) return 1;
  return convertLocalAsset(companion, CXString(), nullptr);
}

int CZipEntryEncoder::packChildren(IAssetAccess* asset, const CXString& path, IAssetInformation* info) {
  CInterfacePtr<IAssetParser> parser;
  if (failed(asset->openAssetParser(&parser)) || !parser) return 0;
  while (!m_cancelled) {
    CInterfacePtr<IAssetAccess> child;
    _GUID relation;
    const int32 next = parser->getNextRelatedAsset(&child, &relation);
    // 1 is the parser's answer at the end of the list; a success without a child ends the walk in
    // the same way.
    if (next == 1 || (!failed(next) && !child)) return 1;
    if (failed(next) || !convertLocalAsset(child, path, info) || !packCompanion(child, path)) return 0;
  }
  return 1;
}

// Works in three steps: choose or encode the stream to store, fill in the entry's fields, append
// both to the list. The fields need the final CRC and lengths, so encoded data go to a temporary
// stream before anything reaches the archive.
int CZipEntryEncoder::packFile(IAssetAccess* asset, const CXString& folderPath, IAssetInformation* info) {
  int isZip = 0;
  CInterfacePtr<IDataStream> data;
  u64 size = 0;
  if (!isZipArchive(asset, 1, &isZip) || failed(asset->getDataStream(0, &data)) || !data ||
      failed(data->getSize(&size))) {
    return 0;
  }
  const u64 stepsBefore = m_steps;
  u32 created = 0;
  u32 modified = 0;
  datesOf(asset, &created, &modified);
  tZipEntry entry;
  entry.comment = commentOf(info);
  u32 crc = 0;
  CTempFileStream encoded;
  IDataStream* stored = data;
  const bool macBinary = m_params.macFormat == kzipMacBinary;
  const bool deflate = !isZip && size && m_params.compressionRate;
  u64 entrySize = size;
  if (macBinary) {
    // compressMacBinaryStream opens the data fork itself, so this stream is let go here; `stored`
    // must be set to the encoded stream before its next use.
    data = nullptr;
    if (!compressMacBinaryStream(asset, deflate ? m_params.compressionRate : 0, &entrySize, &crc, &encoded, this)) {
      return 0;
    }
    stored = encoded.stream();
  } else if (deflate) {
    if (!compressStream(data, m_params.compressionRate, &crc, &encoded, this)) return 0;
    stored = encoded.stream();
  } else if (failed(data->setPos(0)) || !getCrc32(data, &crc)) {
    return 0;
  }
  // The encoders also return 1 on a cancel, with partial output and the CRC not set, so this test
  // has to come before either is used. convert then undoes the whole run.
  if (m_cancelled) return 1;
  const CXString path = joined(folderPath, getAssetName(asset));
  u64 storedSize = 0;
  if (failed(stored->getSize(&storedSize)) ||
      !encodedName(macBinary ? CXString((path.getUTF8String() + ".bin").c_str()) : path, &entry.name)) {
    return 0;
  }
  if (macBinary) entry.extraField = macBinaryExtraBlock(path);
  u16 dosDate = 0;
  u16 dosTime = 0;
  dateToDOS(modified, &dosDate, &dosTime);
  ummWriteLE16(entry.centralHeader + 4, kVersionMadeBy);
  ummWriteLE32(entry.centralHeader + 38, kRegularFileAttributes);
  entry.setVersionNeeded(kVersionNeeded);
  entry.setFlags(namesInUTF8() ? kzipFlagUTF8 : 0);
  entry.setMethod(deflate ? kzipDeflated : kzipStored);
  entry.setDosDateTime(dosDate, dosTime);
  entry.setCrc32(crc);
  entry.setSizes(storedSize, entrySize);
  // Encoding or the CRC pass has moved the stream away from its start, where the entry's data
  // begin.
  if (failed(stored->setPos(0)) || !m_list->appendToStream(entry, stored)) return 0;
  // The progress counts size / 64 KiB + 1 per file (calculateProgressSize);
  // the blocks read counted less for stored files and whole blocks.
  const u64 steps = m_steps - stepsBefore;
  // A file of 200000 bytes counts 200000 / 65536 + 1 = 4. Deflated, it is read in 4 blocks and
  // needs nothing more; stored, it has counted 0 so far and gets all 4 here. A deflated file of
  // 131072 bytes has 2 blocks but counts 3, so 1 is added.
  const u64 expected = size / kzipBlockSize + 1;
  if (m_progress && steps < expected) m_progress->addValue(static_cast<unsigned>(expected - steps));
  m_steps = stepsBefore + expected;
  return 1;
}

// The base library's default encoding writes UTF-8 too; Mac OS X
// compatible archives always have UTF-8 names.
bool CZipEntryEncoder::namesInUTF8() const {
  return m_params.macFormat == kzipMacAppleDouble || m_params.encoding == kzipUTF8Encoding ||
         m_params.encoding == kzipDefaultEncoding;
}

int CZipEntryEncoder::encodedName(const CXString& path, std::vector<u8>* out) const {
  const std::string utf8 = path.getUTF8String();
  if (namesInUTF8()) {
    out->assign(utf8.begin(), utf8.end());
    return 1;
  }
  // Three bytes for each UTF-8 byte and one for the ending zero: a path of 10 bytes gets a buffer
  // of 31.
  std::vector<char> buffer(utf8.size() * 3 + 1, 0);
  if (!path.getChars(buffer.data(), static_cast<u32>(buffer.size()), m_params.encoding)) return 0;
  out->assign(buffer.data(), buffer.data() + strlen(buffer.data()));
  return 1;
}

// On a cancel it returns 1 with `out` unfinished and `crc` not set, so the caller must ask the
// encoder before using them. 150000 bytes are read as 65536, 65536 and 18928, with one step of
// progress before each.
int compressStream(IDataStream* data, int level, u32* crc, CTempFileStream* out, CZipEntryEncoder* encoder) {
  CEntrySink sink(out);
  u64 size = 0;
  if (!sink.open(level) || failed(data->getSize(&size)) || failed(data->setPos(0))) return 0;
  std::vector<u8> block(static_cast<size_t>(std::min<u64>(std::max<u64>(size, 1), kzipBlockSize)));
  for (u64 done = 0; done < size;) {
    if (!encoder->advance()) return 1;
    const unsigned length = static_cast<unsigned>(std::min<u64>(size - done, block.size()));
    if (failed(data->read(block.data(), length)) || !sink.put(block.data(), length)) return 0;
    done += length;
  }
  *crc = sink.crc();
  return sink.finish();
}

// Reads from the current position, so a caller that wants the whole stream must rewind it first,
// as packFile does. With nothing left to read the loop does not run and the CRC is 0.
int getCrc32(IDataStream* stream, u32* crc) {
  u64 size = 0;
  u64 position = 0;
  if (failed(stream->getSize(&size)) || failed(stream->getPos(&position)) || position > size) return 0;
  std::vector<u8> block(static_cast<size_t>(std::min<u64>(size - position, kzipBlockSize)));
  u32 sum = 0;
  for (u64 left = size - position; left;) {
    const u64 length = std::min<u64>(left, block.size());
    if (failed(stream->read(block.data(), length))) return 0;
    sum = zipCrc32(sum, block.data(), length);
    left -= length;
  }
  *crc = sum;
  return 1;
}

int copyAssetToTempStream(IAssetAccess* asset, CTempFileStream* out) {
  CInterfacePtr<IDataStream> data;
  return !failed(asset->getDataStream(0, &data)) && data && out->create() &&
         CZipEntryList::copyStream(data, out->stream()) && !failed(out->stream()->flush());
}

CXString getAssetName(IAssetAccess* asset) {
  if (!asset) return CXString();
  unsigned short* name = nullptr;
  CInterfacePtr<IAssetAccess2> second;
  {
    CuerSilentScope silent;
    // A missing interface and a failed call both leave `name` null, which sends the search on to
    // the name in the container.
    if (!failed(asset->QueryInterface(IID_IAssetAccess2, reinterpret_cast<void**>(&second))) && second &&
        failed(second->getAssetOriginalName(&name))) {
      name = nullptr;
    }
  }
  if (!name && failed(asset->getNameInContainer(&name))) return CXString();
  CXString text(name);
  uStringDispose(name);
  return text;
}

// Has to use the same formula as packFile, or the bar would not match the work: 10 bytes count 1,
// 65536 count 2. Errors are not returned; a file whose stream cannot be had counts 1 and a folder
// that cannot be opened counts 0.
u64 calculateProgressSize(IAssetAccess* asset) {
  if (!asset->hasDataStream()) {
    CInterfacePtr<IDataStream> data;
    u64 size = 0;
    if (!failed(asset->getDataStream(0, &data)) && data) data->getSize(&size);
    return size / kzipBlockSize + 1;
  }
  CInterfacePtr<IAssetParser> parser;
  u64 total = 0;
  if (failed(asset->openAssetParser(&parser)) || !parser) return 0;
  while (true) {
    CInterfacePtr<IAssetAccess> child;
    _GUID relation;
    if (parser->getNextRelatedAsset(&child, &relation) != kcomSuccess || !child) return total;
    total += calculateProgressSize(child);
  }
}
