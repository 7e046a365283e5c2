// What the writers and readers of the pack XML form share (xmlPackForm.h):
// the element table, XML key text, held packs and the storing of read
// items. The text of values is in xmlPackValueText.cpp.

#include "xmlPackForm.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "CXString.h"
#include "ValueHelpers.h"
#include "ommMemory.h"
#include "uerErrors.h"
#include "ummBytes.h"
#include "ummHandles.h"
#include "upkItems.h"
#include "upkPack.h"

// CxmlHeldPack::byteOrder calls a pack that needed no swap little-endian, and xmlPackStoreHeld
// swaps only for big-endian. Both hold only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "\"intel\" is taken as the host's byte order");

namespace {

// One row serves writing (type to name) and reading (name to type). Types and names each occur
// once, so a written name reads back as the same type; a new row must keep this.
struct tPackTypeToElem {
  u32 type;
  const char* element;
};

// Searched in this order, first match wins, in both directions.
constexpr tPackTypeToElem g_packTypeToElem[] = {
    {"reco"_4cc, "record"}, {"list"_4cc, "list"},   {"Shrt"_4cc, "int16"},  {"UChr"_4cc, "string"},
    {"Fix "_4cc, "fixed"},  {"Long"_4cc, "int32"},  {"Lo64"_4cc, "int64"},  {"Dble"_4cc, "float"},
    {"text"_4cc, "chars"},  {"Byte"_4cc, "binary"}, {"Hndl"_4cc, "handle"}, {"Bool"_4cc, "bool"},
    {"fs  "_4cc, "fsspec"}, {"alis"_4cc, "alias"},  {"gUid"_4cc, "guid"},
};

constexpr u32 kByte = "Byte"_4cc;
constexpr u32 kHndl = "Hndl"_4cc;
// Has no row in the table, so it has no element name and "stored_as" cannot name it.
constexpr u32 kPack = "PACK"_4cc;

}  // namespace

// ---- Names and keys

const CXString& xmlPackNamespace() {
  static const CXString uri(kVelmoraPackageNamespace);
  return uri;
}

// Null means that the type has no XML form; the callers use this as their test.
const char* xmlPackElementName(u32 type) {
  for (const tPackTypeToElem& row : g_packTypeToElem) {
    if (row.type == type) return row.element;
  }
  return nullptr;
}

// The comparison is exact: "record" is found, "Record" is not. `type` is left alone on failure.
int stringToPackType(const CXString& name, u32* type) {
  const char* const utf8 = name.getCharBuf();
  if (!utf8) return 0;
  for (const tPackTypeToElem& row : g_packTypeToElem) {
    if (std::strcmp(utf8, row.element) == 0) {
      *type = row.type;
      return 1;
    }
  }
  return 0;
}

bool xmlPackRecordKeysUnique(const unsigned char* data, u32 size) {
  std::vector<u32> keys;
  upkEnumerateWith(true, data, size, [&](u32 key, u32, u32, const unsigned char*, unsigned char*) {
    keys.push_back(key);
    return true;
  });
  // Sorting brings equal keys together, so comparing neighbours suffices: 3, 1, 3 becomes 1, 3, 3
  // and is refused.
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

// Writes the key from its high byte down, with ASCII letters and digits as they are and other
// bytes as '%' and two hexadecimal digits. 0x61622031 gives "ab%201". `text` needs room for 13
// characters: four escapes of three and the terminator.
void xmlPackKeyText(u32 key, char* text) {
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned char byte = (unsigned char)(key >> shift);
    const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
    if (plain) {
      *text++ = char(byte);
    } else {
      *text++ = '%';
      ummBin2Hex(&byte, text, 1);
      text += 2;
    }
  }
  *text = '\0';
}

// The reverse of xmlPackKeyText: "ab%201" gives 0x61622031. Plain characters may be escaped too,
// so "%41" and "A" stand for the same byte.
int stringToKey(const CXString& text, u32* key) {
  const auto isHex = [](unsigned short unit) {
    return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f') || (unit >= 'A' && unit <= 'F');
  };
  const auto isPlain = [](unsigned short unit) {
    return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z');
  };
  u32 count = 0;
  const unsigned short* units = text.getUCharPtrReadOnly(&count);
  if (!units) return 0;
  u32 value = 0;
  u32 at = 0;
  for (int byte = 0; byte < 4; ++byte) {
    if (at < count && isPlain(units[at])) {
      value = value << 8 | units[at++];
    } else if (at + 2 < count && units[at] == '%' && isHex(units[at + 1]) && isHex(units[at + 2])) {
      const char digits[2] = {char(units[at + 1]), char(units[at + 2])};
      unsigned char decoded = 0;
      ummHex2Bin(digits, &decoded, 1);
      value = value << 8 | decoded;
      at += 3;
    } else {
      return 0;
    }
  }
  // Exactly four bytes must use up the text; "abcde" fails here, while "abc" already fails in the
  // loop.
  if (at != count) return 0;
  *key = value;
  return 1;
}

int xmlPackStoredType(const CXString& value, u32* type) {
  u32 named = 0;
  // A name from the table is not enough: "int32" is known but refused, as only "binary" and
  // "handle" items can hold a pack.
  if (!stringToPackType(value, &named) || (named != kByte && named != kHndl)) return 0;
  *type = named;
  return 1;
}

// ---- Held packs

namespace {

// Whether every member of the host-order pack, at every depth, has an
// element name (the pack is valid, so its nesting is bounded).
bool membersHaveXMLForm(const unsigned char* bytes, u32 size) {
  const u32 type = upkLoadWord(bytes);
  // A block that is neither record nor list has no members to check; recognise has already looked
  // up its own type.
  if (!upkIsPackType(type)) return true;
  CuerSilentScope silent;
  return upkEnumerateWith(type == kupkRecordType, bytes, size,
                          [](u32, u32 itemType, u32 itemSize, const unsigned char* data, unsigned char*) {
                            return xmlPackElementName(itemType) &&
                                   (!upkIsPackType(itemType) || membersHaveXMLForm(data, itemSize));
                          });
}

}  // namespace

CxmlHeldPack::~CxmlHeldPack() {
  if (m_copy) ommDisposeHdl(m_copy);
}

// Gives 1 for a held pack, 0 for an item to be written as ordinary content, and -1 when the
// swapped copy cannot be made. Use the other methods only after a 1. Without a swap `m_bytes`
// points into `data`, which must then outlive this object.
int CxmlHeldPack::recognise(u32 itemType, const unsigned char* data, u32 size) {
  if (itemType != kByte && itemType != kHndl && itemType != kPack) return 0;
  unsigned char bigEndian = 0;
  if (!upkDetect(data, size, &bigEndian)) return 0;
  // The type word is still in the pack's own byte order here and must be swapped before it can be
  // compared.
  const u32 heldType = bigEndian ? swap32(upkLoadWord(data)) : upkLoadWord(data);
  if (heldType == kByte || heldType == kHndl || !xmlPackElementName(heldType)) return 0;
  m_bytes = data;
  m_size = size;
  if (bigEndian) {
    // Swapping works in place and `data` belongs to the caller, so a copy is swapped.
    if (!ummNewHdlFromPtr(data, size, &m_copy)) return -1;
    if (!upkSwap(m_copy, 1)) return -1;
    // `m_bytes` points straight into the handle's block, which must not move while this object is
    // in use.
    ommSetHdlLock(m_copy, 1);
    m_bytes = *m_copy;
  }
  // This check reads host-order words, so it has to follow the swap. One member without an element
  // name makes the whole item ordinary content.
  return membersHaveXMLForm(m_bytes, m_size) ? 1 : 0;
}

// The copy exists only for a pack that had to be swapped, so it also records the original byte
// order.
const char* CxmlHeldPack::byteOrder() const { return m_copy ? kxmlPackBigEndian : kxmlPackLittleEndian; }

// ---- Storing read items

int xmlPackStoreItem(unsigned char** parent, bool record, u32 key, u32 type, const void* data, u32 size) {
  // `key` matters only for records; a list appends the item and ignores it.
  return record ? upkRecPutPtr(parent, key, type, data, size) : upkListAppendPtr(parent, type, data, size);
}

int xmlPackStoreHeld(unsigned char** parent, bool record, u32 key, u32 storedType, unsigned char** held,
                     bool bigEndian) {
  // `held` arrives in host order and is swapped in place, so the caller gets it back big-endian.
  // It remains the caller's to dispose of.
  if (bigEndian && !upkSwap(held, 0)) return 0;
  const CommHdlLock lock(held);
  return xmlPackStoreItem(parent, record, key, storedType, lock.data(), ommGetHdlSize(held));
}
