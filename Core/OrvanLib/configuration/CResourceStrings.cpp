// One module's string list in one language (CResourceStrings.h). The
// compiled cache's layout is described in doc/resource_strings_format.md;
// every byte of a cache is checked before use, and a cache that does not
// check out is ignored and rebuilt from the XML.

#include "CResourceStrings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "ModuleIdentity.h"
#include "ResourceFiles.h"
#include "ofiFiles.h"
#include "uerErrors.h"
#include "uisString.h"

namespace {

// Fills a list of numbered texts once, at construction, then answers lookups from it by binary
// search. The constructor tries LoadStringList on the compiled cache first. If that fails, loadXML
// builds and sorts the list, and SaveStringList writes it out only after a whole read.
// SaveStringList and LoadStringList must agree number by number on the header and entry layout, so
// change them together. The search in find relies on ID order, which sortByID sets up and the
// cache reader checks.
constexpr u32 kCacheFormat = 2;
// A cache that starts with another format or version is rejected and the XML is read again, so a
// change of layout needs a new value in one of the two constants.
constexpr u32 kCacheVersion = 0x00080502;
// A cache larger than this is not read (no module has that many texts).
constexpr unsigned kCacheSizeLimit = 64u << 20;

CXString fileName(const tRsrcFileRec* file, const char* extension) {
  return CXString(file->name) + extension;
}

// Reads the whole file; false when it cannot be read or is too large.
bool readWholeFile(const CXString& path, std::string* bytes) {
  int fd = -1;
  if (!ofiOpenFile(path, kofiRead, &fd)) return false;
  unsigned size = 0;
  // The limit is tested before the buffer is allocated, and it also keeps the size within the int
  // that ofiRead takes.
  bool read = ofiGetEOF(fd, &size) && size <= kCacheSizeLimit;
  if (read) {
    bytes->assign(size, '\0');
    // An empty file counts as read; the cache reader then fails on its first number.
    read = size == 0 || ofiRead(fd, int(size), bytes->data());
  }
  ofiClose(fd);
  return read;
}

// Takes 32-bit numbers in host order off the front of a byte range.
class CCacheReader {
 public:
  // Keeps pointers into `bytes`, so the string must outlive the reader and stay unchanged
  // meanwhile.
  explicit CCacheReader(const std::string& bytes) : m_next(bytes.data()), m_end(bytes.data() + bytes.size()) {}
  bool take(u32* value) {
    if (left() < sizeof *value) return false;
    // Copied rather than cast because numbers may be unaligned: an entry of one UTF-16 unit takes
    // 14 bytes, which shifts the entries after it.
    std::memcpy(value, m_next, sizeof *value);
    m_next += sizeof *value;
    return true;
  }
  // Gives the start of the skipped bytes, or null without moving when fewer than `count` are left.
  const char* skip(size_t count) {
    if (left() < count) return nullptr;
    const char* const start = m_next;
    m_next += count;
    return start;
  }
  size_t left() const { return size_t(m_end - m_next); }

 private:
  const char* m_next;
  const char* m_end;
};

void append(std::string* bytes, u32 value) { bytes->append(reinterpret_cast<const char*>(&value), sizeof value); }

}  // namespace

CResourceStrings::CResourceStrings(const tRsrcFileRec* file, unsigned language) {
  m_loaded = LoadStringList(file, language);
  if (m_loaded) return;
  m_strings.clear();
  m_loaded = loadXML(file, language);
  if (!m_loaded) return;
  // A failed write leaves m_loaded true, since the list in memory is complete; the cache is only a
  // shortcut for later loads.
  CuerSilentScope silent;
  SaveStringList(file, language);
}

bool CResourceStrings::loadXML(const tRsrcFileRec* file, unsigned language) {
  CuerSilentScope silent;
  CInterfacePtr<IDOMDocument> document;
  if (!convertFileToDOMDocument(fileName(file, ".xml"), file->path, language, CXString("strings"), &document,
                                nullptr)) {
    return false;
  }
  const bool whole = forEachStringElement(document, [&](IDOMElement* element) {
    int hasPlatform = 0;
    if (comFailed(element->hasAttribute(CXString("platform"), &hasPlatform))) return false;
    // Returning true without adding an entry passes over this element and does not count as a
    // failure.
    if (hasPlatform) return true;
    CXString id, text;
    if (comFailed(element->getAttribute(CXString("id"), &id))) return false;
    CInterfacePtr<IDOMNode> content;
    element->getFirstChild(&content);
    // An element without content still gets an entry, with an empty text, so its ID is found.
    if (content && !getNodeValue_withAllSiblings(content, &text, 0)) return false;
    const char* const digits = id.getCharBuf();
    // Leading digits count: "12a" gives 12, and an ID without digits gives 0.
    m_strings.push_back({int32(std::atol(digits ? digits : "")), text});
    return true;
  });
  // The entries read before a failure are kept, sorted, but not cached.
  sortByID();
  return whole;
}

// Must be stable so that the first of several equal IDs in the XML wins: 7 "a", 3 "b", 7 "c"
// becomes 3 "b", 7 "a", 7 "c", and find(7) gives "a".
void CResourceStrings::sortByID() {
  std::stable_sort(m_strings.begin(), m_strings.end(),
                   [](const tEntry& a, const tEntry& b) { return a.id < b.id; });
}

bool CResourceStrings::LoadStringList(const tRsrcFileRec* file, unsigned language) {
  CuerSilentScope silent;
  CXString xmlPath, cachePath;
  if (!openResourceFile(fileName(file, ".xml"), file->path, language, nullptr, &xmlPath)) return false;
  if (!getResourceCacheSpec(fileName(file, ".res"), file->path, language, &cachePath)) return false;
  u32 hash = 0;
  std::string bytes;
  if (!ResourceFileValid(cachePath, xmlPath) || !getHashOfVersionsTxt(&hash) || !readWholeFile(cachePath, &bytes)) {
    return false;
  }
  CCacheReader reader(bytes);
  u32 format = 0, version = 0, storedHash = 0, count = 0;
  if (!reader.take(&format) || !reader.take(&version) || !reader.take(&storedHash) || !reader.take(&count) ||
      format != kCacheFormat || version != kCacheVersion || storedHash != hash) {
    return false;
  }
  // Every entry takes at least 12 bytes: a count beyond that is damage.
  if (count > reader.left() / 12) return false;
  // Filled aside and swapped in at the end, so damage found halfway leaves m_strings as it was.
  std::vector<tEntry> strings;
  strings.reserve(count);
  for (u32 i = 0; i < count; ++i) {
    u32 id = 0, length = 0, units = 0;
    // The length covers the unit count and the text: "Hi" has length 8 and 2 units. Testing for
    // less than 4 first keeps the unsigned subtraction from wrapping.
    if (!reader.take(&id) || !reader.take(&length) || length < 4 || (length - 4) % 2 != 0) return false;
    const char* const data = reader.skip(length);
    if (!data) return false;
    std::memcpy(&units, data, sizeof units);
    if (units != (length - 4) / 2) return false;
    std::u16string text(units, u'\0');
    std::memcpy(text.data(), data + 4, length - 4);
    CXString entry;
    entry.setUChars(reinterpret_cast<const unsigned short*>(text.data()), units, 0);
    // Equal IDs pass, because the writer keeps duplicates; a falling ID would break the binary
    // search.
    if (!strings.empty() && int32(id) < strings.back().id) return false;
    strings.push_back({int32(id), entry});
  }
  m_strings.swap(strings);
  return true;
}

bool CResourceStrings::SaveStringList(const tRsrcFileRec* file, unsigned language) const {
  CXString cachePath;
  u32 hash = 0;
  if (!getResourceCacheSpec(fileName(file, ".res"), file->path, language, &cachePath) ||
      !getHashOfVersionsTxt(&hash)) {
    return false;
  }
  std::string bytes;
  for (u32 value : {kCacheFormat, kCacheVersion, hash, u32(m_strings.size())}) append(&bytes, value);
  for (const tEntry& entry : m_strings) {
    u32 units = 0;
    const unsigned short* const text = entry.text.getUCharPtrReadOnly(&units);
    // A negative ID survives the trip, as the reader casts the same 32 bits back to int32.
    append(&bytes, u32(entry.id));
    append(&bytes, 4 + 2 * units);
    append(&bytes, units);
    bytes.append(reinterpret_cast<const char*>(text), 2 * size_t(units));
  }
  // Written whole or not at all, so that another process never reads a
  // half-written cache.
  return ofiReplaceFile(cachePath, bytes.data(), u32(bytes.size()));
}

// The search stops at the first entry not below `id`, which may be the end or a larger ID. With
// IDs 3 and 7, looking for 5 lands on 7, so the ID is compared again. The pointer refers into
// m_strings.
const CResourceStrings::tEntry* CResourceStrings::find(int id) const {
  const auto found = std::lower_bound(m_strings.begin(), m_strings.end(), id,
                                      [](const tEntry& entry, int wanted) { return entry.id < wanted; });
  return found != m_strings.end() && found->id == id ? &*found : nullptr;
}

bool CResourceStrings::loadString(int id, CXString* text) const {
  const tEntry* const entry = find(id);
  if (entry) {
    *text = entry->text;
  } else {
    fillErrorString(id, text);
  }
  // Applied to the error form too; the list and the cache hold the texts unadapted.
  text->AdaptToProduct();
  return entry != nullptr;
}

bool CResourceStrings::loadString(int id, uisString255* text, unsigned size) const {
  const tEntry* const entry = find(id);
  if (entry) {
    entry->text.getIsoStr(text, size);
    return true;
  }
  CXString error;
  fillErrorString(id, &error);
  uisASCIICStrToIStr(error.getCharBuf(), size, text);
  return false;
}

void CResourceStrings::fillErrorString(int id, CXString* text) { text->Format("*** %d ***", id); }
