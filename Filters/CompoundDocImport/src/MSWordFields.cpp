// Linked files and sub-documents of Word documents (MSWordReader.h): the
// field tables (PLCFLD) of every text part, the file names in the codes of
// INCLUDEPICTURE, INCLUDETEXT, LINK and EMBED fields, and the string table
// of sub-document file names (SttbFnm). Tables are checked against the
// table stream before anything sized by them is allocated.

#include <algorithm>
#include <cstring>

#include "CByteReader.h"
#include "MSWordReader.h"
#include "ommMemory.h"
#include "uerErrors.h"

namespace {

constexpr int kOutOfMemory = 1000;
constexpr unsigned short kFieldBegin = 0x13;
constexpr u16 kWideStrings = 0xFFFF;
// A field code longer than the longest path is not a file reference; only
// this much of it is read, which keeps a table of huge fields from reading
// the document again and again.
constexpr u32 kMostCodeChars = 0x8000;

// The field types whose codes name a file: INCLUDEPICTURE, INCLUDETEXT,
// LINK, EMBED.
bool linksFile(u8 type) { return type == 0x43 || type == 0x44 || type == 0x38 || type == 0x3A; }

// The field tables of the parts in the order they are listed, each with
// the FIB offset of its fc.
constexpr u32 kFieldTables[] = {kFIBfcPlcffldMom, kFIBfcPlcffldFtn,  kFIBfcPlcffldHdr,    kFIBfcPlcffldAtn,
                                kFIBfcPlcffldEdn, kFIBfcPlcffldTxbx, kFIBfcPlcffldHdrTxbx};

// `count` bytes up to their first zero byte as text in the default
// encoding.
void bytesAsText(const u8* bytes, u32 count, CXString* text) {
  const char* chars = reinterpret_cast<const char*>(bytes);
  text->setChars(chars, u32(strnlen(chars, count)), static_cast<const char*>(nullptr));
}

// A new block of `count` bytes read at the stream's position.
u8* readBlock(IDataStream* stream, u32 count) {
  u8* block = nullptr;
  if (!ommNewPtr(std::max<u32>(count, 1), reinterpret_cast<void**>(&block))) return uerNoError(kOutOfMemory), nullptr;
  if (count && stream->read(block, count) != kcomSuccess) {
    ommDisposePtr(block);
    return nullptr;
  }
  return block;
}

}  // namespace

// ---- Linked files

int CMSWordReader::getLinkedFiles(CListOf<CXString>* files) {
  CKeptPositions kept(*this);
  // The CP base of each part is the first CP of the part, in the order of
  // kFieldTables.
  const u32 bases[] = {getCPOfMain(), getCPOfFtn(),  getCPOfHdr(),    getCPOfAtn(),
                       getCPOfEdn(),  getCPOfTxbx(), getCPOfHdrTxbx()};
  for (size_t i = 0; i < std::size(kFieldTables); ++i) {
    extractLinkedFiles(m_fib.get32(kFieldTables[i]), m_fib.get32(kFieldTables[i] + kFIBlcbAfterfc), bases[i], files);
  }
  return 1;
}

int CMSWordReader::extractLinkedFiles(u32 fc, u32 lcb, u32 cpBase, CListOf<CXString>* files) {
  u64 size = 0;
  if (!m_table || lcb == 0 || m_table->getSize(&size) != kcomSuccess) return 0;
  if (lcb < 4 || u64(fc) + lcb > size || m_table->setPos(fc) != kcomSuccess) return badDocument();
  const u32 fields = (lcb - 4) / 6;
  u8* cpBytes = readBlock(m_table, (fields + 1) * 4);
  if (!cpBytes) return 0;
  CByteReader cps(cpBytes, u64(fields + 1) * 4);
  int ok = 1;
  u32 cp = cps.readLE32();
  for (u32 i = 0; ok && i < fields; ++i) {
    const u32 next = cps.readLE32();
    tFLD fld;
    ok = m_table->setPos(u64(fc) + u64(fields + 1) * 4 + u64(i) * kFLDSize) == kcomSuccess && readFLD(m_table, &fld);
    if (ok && fld.ch == kFieldBegin && linksFile(fld.flt)) {
      const u64 start = u64(cpBase) + cp;
      unsigned short* chars = nullptr;
      u32* positions = nullptr;
      ok = next > cp && start <= 0xFFFFFFFFull &&
           getChars(u32(start), std::min(next - cp, kMostCodeChars), &chars, &positions);
      if (ok) {
        CXString code, name;
        code.append(chars, std::min(next - cp, kMostCodeChars));
        getFileFromFieldCode(code, &name);
        ok = name.isEmpty() || appendToFileList(files, name);
        ommDisposePtr(chars);
        ommDisposePtr(positions);
      }
    }
    cp = next;
  }
  ommDisposePtr(cpBytes);
  return ok;
}

int CMSWordReader::getFileFromFieldCode(const CXString& code, CXString* name) {
  static const char* const kKinds[] = {"INCLUDEPICTURE", "INCLUDETEXT", "LINK", "EMBED"};
  *name = CXString();
  if (std::none_of(std::begin(kKinds), std::end(kKinds), [&](const char* kind) { return code.indexOf(kind) >= 0; })) {
    return 1;
  }
  const int32 open = code.indexOf('"');
  if (open < 0) {
    *name = code;
    return 1;
  }
  const int32 close = code.indexOf(CXString("\""), u32(open) + 1);
  const u32 end = close < 0 ? code.length() : u32(close);
  *name = code.substring(u32(open) + 1, end - u32(open) - 1);
  return 1;
}

int CMSWordReader::appendToFileList(CListOf<CXString>* files, const CXString& name) {
  for (u32 i = 0; i < files->count; ++i) {
    if (files->elements[i] == name) return 1;
  }
  return files->append(name);
}

// ---- Sub-documents

int CMSWordReader::getSubDocuments(CListOf<CXString>* files) {
  const u32 fc = m_fib.get32(kFIBfcSttbFnm);
  if (!m_table || m_fib.get32(kFIBfcSttbFnm + kFIBlcbAfterfc) == 0) return 0;
  CKeptPositions kept(*this);
  u8 header[6];
  if (m_table->setPos(fc) != kcomSuccess || m_table->read(header, 2) != kcomSuccess) return 0;
  CByteReader reader(header, u64(sizeof header));
  u16 count = reader.readLE16();
  const int wide = count == kWideStrings;
  if (wide) {
    if (m_table->read(header + 2, 2) != kcomSuccess) return 0;
    count = reader.readLE16();
  }
  if (count == 0) return 0;
  if (m_table->read(header + 4, 2) != kcomSuccess) return 0;
  reader.seek(4);
  return getFilesFromStringList(m_table, wide, count, reader.readLE16(), files);
}

int CMSWordReader::getFilesFromStringList(IDataStream* stream, int wide, u32 count, u32 extraBytes,
                                          CListOf<CXString>* files) {
  for (u32 i = 0; i < count; ++i) {
    u8 prefix[2];
    if (stream->read(prefix, wide ? 2 : 1) != kcomSuccess) return 0;
    CByteReader reader(prefix, u64(wide ? 2 : 1));
    const u32 length = wide ? reader.readLE16() : reader.readU8();
    const u32 bytes = wide ? 2 * length : length;
    u8* block = readBlock(stream, bytes);
    if (!block) return 0;
    CXString name;
    if (wide) {
      CByteReader units(block, u64(bytes));
      for (u32 k = 0; k < length; ++k) {
        const unsigned short unit = units.readLE16();
        name.append(&unit, 1);
      }
    } else {
      bytesAsText(block, bytes, &name);
    }
    ommDisposePtr(block);
    if (!files->append(name) || stream->movePos(int64(extraBytes)) != kcomSuccess) return 0;
  }
  return 1;
}

int CMSWordReader::getDataAsString(IDataStream* stream, u64 position, u32 length, CXString* text) {
  u64 size = 0;
  if (stream->getSize(&size) != kcomSuccess) return 0;
  if (position + length > size) return badDocument();
  if (stream->setPos(position) != kcomSuccess) return 0;
  u8* block = readBlock(stream, length);
  if (!block) return 0;
  bytesAsText(block, length, text);
  ommDisposePtr(block);
  return 1;
}
