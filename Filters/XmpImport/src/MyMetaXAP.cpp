#include "MyMetaXAP.h"

#include <exempi/xmp.h>
#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "CXString.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "XmpAliases.h"
#include "XmpNamespaces.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"
#include "uerErrors.h"
#include "uiuDateTime.h"

CCthSimpleLock g_xmpToolkitLock;

namespace {

// An exempi string, released when it goes out of scope.
class CXmpText {
 public:
  CXmpText() : m_string(xmp_string_new()) {}
  ~CXmpText() { xmp_string_free(m_string); }
  CXmpText(const CXmpText&) = delete;
  CXmpText& operator=(const CXmpText&) = delete;

  XmpStringPtr get() const { return m_string; }
  const char* text() const { return xmp_string_cstr(m_string); }
  size_t length() const { return xmp_string_len(m_string); }

 private:
  XmpStringPtr m_string;
};

constexpr char kDefaultLanguage[] = "x-default";

int utf8Of(const CXString& text, std::string* out) {
  try {
    *out = text.getUTF8String();
    return 1;
  } catch (...) {
    return 0;
  }
}

bool listHolds(const CListOf<CXString>& list, const CXString& text) {
  for (u32 i = 0; i < list.count; ++i) {
    if (list.elements[i] == text) return true;
  }
  return false;
}

// Six bits of a base64 character; -1 for padding or any other character.
int base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// exempi's start-up registers its namespaces and aliases and its end takes
// them down again, a third of the time of a small packet's read: the
// toolkit starts with the module's first packet and ends when the module
// unloads.
class CXmpToolkit {
 public:
  CXmpToolkit() : m_started(xmp_init()) {}
  ~CXmpToolkit() {
    if (m_started) xmp_terminate();
  }
  CXmpToolkit(const CXmpToolkit&) = delete;
  CXmpToolkit& operator=(const CXmpToolkit&) = delete;

  bool started() const { return m_started; }

 private:
  const bool m_started;
};

bool toolkitStarted() {
  static const CXmpToolkit toolkit;
  return toolkit.started();
}

}  // namespace

CMyMetaXAP::~CMyMetaXAP() { close(); }

int CMyMetaXAP::initialize() {
  if (m_xmp) return 1;
  if (!g_xmpToolkitLock.lock()) return 0;
  m_complaints.emplace();
  if (!toolkitStarted()) {
    m_complaints.reset();
    g_xmpToolkitLock.unlock();
    return 0;
  }
  m_xmp = xmp_new_empty();
  if (!m_xmp) {
    uerNoError(1000);
    m_complaints.reset();
    g_xmpToolkitLock.unlock();
    return 0;
  }
  return 1;
}

void CMyMetaXAP::close() {
  if (!m_xmp) return;
  m_index.forget();
  xmp_free(m_xmp);
  m_xmp = nullptr;
  m_complaints.reset();
  g_xmpToolkitLock.unlock();
}

std::vector<std::string> CMyMetaXAP::toolkitComplaints() const {
  return m_complaints ? m_complaints->texts() : std::vector<std::string>();
}

int CMyMetaXAP::parse(IDataStream* stream) {
  if (!m_xmp || !stream) return 0;
  m_index.forget();
  m_pieceSizes.clear();
  u64 size = 0;
  if (stream->getSize(&size) != 0 || stream->setPos(0) != 0) return 0;
  // exempi parses one buffer, so the pieces are gathered first.
  std::string packet;
  try {
    packet.resize(size);
  } catch (...) {
    return 0;
  }
  for (u64 done = 0; done < size;) {
    const unsigned piece = size - done < kParsePieceSize ? unsigned(size - done) : kParsePieceSize;
    if (stream->read(packet.data() + done, piece) != 0) return 0;
    m_pieceSizes.push_back(piece);
    done += piece;
  }
  if (!xmp_parse(m_xmp, packet.data(), packet.size())) return 0;
  m_index.build(m_xmp);
  return 1;
}

_Xmp* CMyMetaXAP::readable(const char* ns, const char* path) const {
  return m_xmp && m_index.mayHold(ns, path) ? m_xmp : nullptr;
}

_Xmp* CMyMetaXAP::writable() {
  m_index.forget();
  return m_xmp;
}

int CMyMetaXAP::get(const char* ns, const char* path, std::string* value, unsigned* options) {
  XmpPtr xmp = readable(ns, path);
  if (!xmp) return 0;
  CXmpText text;
  uint32_t bits = 0;
  if (!xmp_get_property(xmp, ns, path, text.get(), &bits)) return 0;
  if (value) value->assign(text.text(), text.length());
  if (options) *options = bits;
  return 1;
}

int CMyMetaXAP::set(const char* ns, const char* path, const std::string& value, unsigned options) {
  XmpPtr xmp = writable();
  return xmp && xmp_set_property(xmp, ns, path, value.c_str(), options) ? 1 : 0;
}

int CMyMetaXAP::getBoolean(const char* ns, const char* path, int* value) {
  bool read = false;
  XmpPtr xmp = readable(ns, path);
  if (!xmp || !xmp_get_property_bool(xmp, ns, path, &read, nullptr)) return 0;
  *value = read ? 1 : 0;
  return 1;
}

int CMyMetaXAP::getInteger(const char* ns, const char* path, int* value) {
  int32_t read = 0;
  XmpPtr xmp = readable(ns, path);
  if (!xmp || !xmp_get_property_int32(xmp, ns, path, &read, nullptr)) return 0;
  *value = read;
  return 1;
}

int CMyMetaXAP::getInteger64(const char* ns, const char* path, long long* value) {
  int64_t read = 0;
  XmpPtr xmp = readable(ns, path);
  if (!xmp || !xmp_get_property_int64(xmp, ns, path, &read, nullptr)) return 0;
  *value = read;
  return 1;
}

int CMyMetaXAP::getDate(const char* ns, const char* path, unsigned* seconds) {
  XmpDateTime date{};
  XmpPtr xmp = readable(ns, path);
  if (!xmp || !xmp_get_property_date(xmp, ns, path, &date, nullptr) || date.year <= 0) return 0;
  struct tm local {};
  local.tm_year = (date.year < 100 ? 1900 + date.year : date.year) - 1900;
  local.tm_mon = date.month - 1;
  local.tm_mday = date.day;
  local.tm_hour = date.hour;
  local.tm_min = date.minute;
  local.tm_sec = date.second;
  local.tm_isdst = -1;
  // The date value wraps in 32 bits: a date it cannot hold must not become
  // some other date. The conversion is the system's (oiuTMToTime's), made
  // once: each one consults the zone's file.
  const time_t wide = mktime(&local);
  if (wide == time_t(-1) || wide < 0 || wide > time_t(UINT_MAX)) return 0;
  *seconds = unsigned(wide);
  return 1;
}

int CMyMetaXAP::getDateOnlyTimeOnly(const char* ns, const char* path, unsigned* date, unsigned* time) {
  XmpDateTime value{};
  XmpPtr xmp = readable(ns, path);
  if (!xmp || !xmp_get_property_date(xmp, ns, path, &value, nullptr)) return 0;
  unsigned dateOnly = 0, timeOnly = 0;
  if (date && !uiuMakeDateOnly(value.year, unsigned(value.month), unsigned(value.day), &dateOnly)) return 0;
  uiuMakeTimeOnly(value.hour, value.minute, value.second, value.nanoSecond / 1000000, &timeOnly);
  if (date) *date = dateOnly;
  if (time) *time = timeOnly;
  return 1;
}

int CMyMetaXAP::getString(const char* ns, const char* path, CXString* text) {
  std::string value;
  if (!get(ns, path, &value, nullptr)) return 0;
  try {
    text->setFromUTF8(value.c_str());
    return 1;
  } catch (...) {
    return 0;
  }
}

int CMyMetaXAP::getStringList(const char* ns, const char* path, int allowDuplicates, int clearFirst,
                              CListOf<CXString>* list) {
  if (clearFirst) list->removeAll();
  // A property that is not there has no text, as a plain value or as items.
  if (!readable(ns, path)) return 0;
  std::string actualNs, actualPath, value;
  unsigned options = 0;
  if (!resolveXMPPath(ns, path, 1, &actualNs, &actualPath, &options, &value)) return 0;
  if ((options & kXmpPropCompositeMask) == 0) {
    CXString text;
    try {
      text.setFromUTF8(value.c_str());
    } catch (...) {
      return 0;
    }
    if (text.isEmpty()) return 1;
    if (!clearFirst && !allowDuplicates && listHolds(*list, text)) return 1;
    return list->append(text);
  }
  // The items in turn until one is missing: counting them first would walk
  // every item's path twice.
  CXmpText item;
  int count = 0;
  while (count < INT_MAX && xmp_get_array_item(m_xmp, actualNs.c_str(), actualPath.c_str(), count + 1, item.get(),
                                               nullptr)) {
    ++count;
    CXString text;
    try {
      text.setFromUTF8(item.text());
    } catch (...) {
      return 0;
    }
    if (text.isEmpty() || (!allowDuplicates && listHolds(*list, text))) continue;
    if (!list->append(text)) return 0;
  }
  return count > 0 ? 1 : 0;
}

int CMyMetaXAP::getFloat(const char* ns, const char* path, double* value) {
  std::string text;
  if (!get(ns, path, &text, nullptr) || text.empty()) return 0;
  if (text.find('/') == std::string::npos) {
    *value = std::atof(text.c_str());
    return 1;
  }
  int numerator = 0, denominator = 0;
  if (std::sscanf(text.c_str(), "%d/%d", &numerator, &denominator) != 2 || denominator == 0) return 0;
  *value = double(numerator) / double(denominator);
  return 1;
}

int CMyMetaXAP::getPixmap(const char* ns, const char* path, IPixmap** pixmap) {
  unsigned options = 0;
  if (!get(ns, path, nullptr, &options) || !(options & kXmpPropIsArray)) return 0;
  const int count = countArrayItems(ns, path);
  for (int i = 1; i <= count; ++i) {
    std::string item, formatPath, imagePath, format, image, jpeg;
    if (!ComposeArrayItemPath(ns, path, i, &item) ||
        !ComposeStructFieldPath(ns, item.c_str(), kXmpNsXMPGImg, "format", &formatPath) ||
        !ComposeStructFieldPath(ns, item.c_str(), kXmpNsXMPGImg, "image", &imagePath) ||
        !get(ns, formatPath.c_str(), &format, nullptr) || strcasecmp(format.c_str(), "jpeg") != 0 ||
        !get(ns, imagePath.c_str(), &image, nullptr) || !DecodeFromBase64(image.data(), image.size(), &jpeg) ||
        jpeg.empty() || jpeg.size() > 0xFFFFFFFEu)
      continue;
    IPixmap* made = nullptr;
    if (createMemoryPixmapInstanceFromJPEG(jpeg.data(), unsigned(jpeg.size()), 0, 0, &made) == 0 && made) {
      *pixmap = made;
      return 1;
    }
  }
  return 0;
}

int CMyMetaXAP::setString(const char* ns, const char* path, const CXString& text) {
  std::string value, actualNs, actualPath;
  unsigned options = 0;
  if (!utf8Of(text, &value) || !getRealXMPPath(ns, path, 1, &actualNs, &actualPath, &options)) return 0;
  if (!(options & kXmpPropArrayIsAltText)) return set(ns, path, value, 0);
  deleteProperty(actualNs.c_str(), actualPath.c_str());
  return xmp_set_localized_text(writable(), actualNs.c_str(), actualPath.c_str(), "", kDefaultLanguage, value.c_str(),
                                0)
             ? 1
             : 0;
}

int CMyMetaXAP::setBoolean(const char* ns, const char* path, int value) {
  XmpPtr xmp = writable();
  return xmp && xmp_set_property_bool(xmp, ns, path, value != 0, 0) ? 1 : 0;
}

int CMyMetaXAP::setInteger(const char* ns, const char* path, int value) {
  XmpPtr xmp = writable();
  return xmp && xmp_set_property_int32(xmp, ns, path, value, 0) ? 1 : 0;
}

int CMyMetaXAP::setInteger64(const char* ns, const char* path, long long value) {
  XmpPtr xmp = writable();
  return xmp && xmp_set_property_int64(xmp, ns, path, value, 0) ? 1 : 0;
}

int CMyMetaXAP::setFloat(const char* ns, const char* path, double value) {
  XmpPtr xmp = writable();
  return xmp && xmp_set_property_float(xmp, ns, path, value, 0) ? 1 : 0;
}

int CMyMetaXAP::setDate(const char* ns, const char* path, unsigned seconds) {
  struct tm local {};
  if (!m_xmp || !oiuTimeToTM(seconds, &local)) return 0;
  XmpDateTime date{};
  date.year = local.tm_year + 1900;
  date.month = local.tm_mon + 1;
  date.day = local.tm_mday;
  date.hour = local.tm_hour;
  date.minute = local.tm_min;
  date.second = local.tm_sec;
  return xmp_set_property_date(writable(), ns, path, &date, 0) ? 1 : 0;
}

int CMyMetaXAP::setStringList(const char* ns, const char* path, CListOf<CXString>& list) {
  std::string actualNs, actualPath;
  unsigned options = 0;
  if (!getRealXMPPath(ns, path, 1, &actualNs, &actualPath, &options)) return 0;
  const unsigned arrayForm =
      (options & kXmpPropArrayIsOrdered) ? kXmpPropIsArray | kXmpPropArrayIsOrdered : kXmpPropIsArray;
  for (u32 i = 0; i < list.count; ++i) {
    std::string value;
    // Into the actual array: an alias of its first item (photoshop:Author)
    // names no array to append to.
    if (!utf8Of(list.elements[i], &value) ||
        !xmp_append_array_item(writable(), actualNs.c_str(), actualPath.c_str(), arrayForm, value.c_str(), 0))
      return 0;
  }
  return 1;
}

int CMyMetaXAP::serializeToStream(IDataStream* stream) {
  CXmpText packet;
  if (!m_xmp || !stream || !xmp_serialize(m_xmp, packet.get(), 0, 4096) || packet.length() == 0) return 0;
  return stream->setPos(0) == 0 && stream->setSize(0) == 0 && stream->write(packet.text(), packet.length()) == 0 &&
                 stream->flush() == 0
             ? 1
             : 0;
}

int CMyMetaXAP::serializeToString(CXString* text) {
  CXmpText packet;
  if (!m_xmp || !xmp_serialize(m_xmp, packet.get(), kXmpSerialReadOnlyPacket, 0) || packet.length() == 0) return 0;
  try {
    text->setFromUTF8(packet.text());
    return 1;
  } catch (...) {
    return 0;
  }
}

int CMyMetaXAP::countArrayItems(const char* ns, const char* path) {
  XmpPtr xmp = readable(ns, path);
  if (!xmp) return 0;
  // exempi has no count: the items are probed until one is missing.
  int count = 0;
  while (count < INT_MAX && xmp_get_array_item(xmp, ns, path, count + 1, nullptr, nullptr)) ++count;
  return count;
}

void CMyMetaXAP::deleteProperty(const char* ns, const char* path) {
  // No property can be in a namespace the packet never declared, and
  // exempi reports the attempt on the standard error. A deletion leaves
  // the index naming more than the packet holds, as it may.
  CXmpText prefix;
  XmpPtr xmp = readable(ns, path);
  if (xmp && xmp_namespace_prefix(ns, prefix.get())) xmp_delete_property(xmp, ns, path);
}

int CMyMetaXAP::getRealXMPPath(const char* ns, const char* path, int cut, std::string* actualNs,
                               std::string* actualPath, unsigned* options) {
  if (!m_xmp) return 0;
  resolveXMPPath(ns, path, cut, actualNs, actualPath, options, nullptr);
  return 1;
}

bool CMyMetaXAP::resolveXMPPath(const char* ns, const char* path, int cut, std::string* actualNs,
                                std::string* actualPath, unsigned* options, std::string* value) {
  unsigned bits = 0;
  bool exists = false;
  if (const tXmpAlias* alias = findXmpAlias(ns, path)) {
    *actualNs = alias->actualNamespace;
    *actualPath = alias->actualPath;
    if (cut) actualPath->erase(std::min(actualPath->find('['), actualPath->size()));
    exists = get(actualNs->c_str(), actualPath->c_str(), value, &bits) != 0;
    if (!exists) bits = alias->actualForm;
  } else {
    *actualNs = ns;
    *actualPath = path;
    exists = get(ns, path, value, &bits) != 0;
    if (!exists) bits = 0;
  }
  if (*actualPath == "UsageTerms" && *actualNs == kXmpNsXMPRights) bits |= kXmpPropArrayIsAltText;
  *options = bits;
  return exists;
}

int CMyMetaXAP::ComposeArrayItemPath(const char*, const char* arrayName, long index, std::string* path) {
  if (index <= 0 && index != -1) return 0;
  try {
    *path = std::string(arrayName) + (index == -1 ? "[last()]" : "[" + std::to_string(index) + "]");
    return 1;
  } catch (...) {
    return 0;
  }
}

int CMyMetaXAP::ComposeStructFieldPath(const char*, const char* structName, const char* fieldNs, const char* fieldName,
                                       std::string* path) {
  CXmpText prefix;
  if (!xmp_namespace_prefix(fieldNs, prefix.get())) return 0;
  try {
    // exempi's prefixes end in the colon.
    *path = std::string(structName) + "/" + prefix.text() + fieldName;
    return 1;
  } catch (...) {
    return 0;
  }
}

int CMyMetaXAP::DecodeFromBase64(const char* text, unsigned long length, std::string* data) {
  try {
    std::string decoded;
    decoded.reserve(length / 4 * 3);
    unsigned bits = 0;
    int held = 0;
    for (unsigned long i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
      if (c == '=') break;
      const int value = base64Value(c);
      if (value < 0) return 0;
      bits = (bits << 6) | unsigned(value);
      held += 6;
      if (held >= 8) {
        held -= 8;
        decoded.push_back(char((bits >> held) & 0xFF));
      }
    }
    *data = std::move(decoded);
    return 1;
  } catch (...) {
    return 0;
  }
}
