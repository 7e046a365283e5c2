// Expanding a text watermark's template (WatermarkPayload.h).

#include "WatermarkPayload.h"

#include <cstring>
#include <string>
#include <vector>

#include "CGUIDUtils.h"
#include "CInterfacePtr.h"

namespace {

// Expands a watermark template in one pass from left to right: createPayload collects ordinary
// characters in a CPayloadText and, at a reference it recognises, writes them out and appends the
// field's value. A token becomes an identifier by a walk over g_DatabaseFields with a callback; a
// braced identifier is checked for its shape and then converted. Both end in valueOf, which
// answers the process identifier itself and asks the asset's information for other fields.
// Inserted values are not scanned again, so brackets inside a value stay as they are.
constexpr unsigned short kBackslash = '\\';
constexpr unsigned short kReturn = 13;
// "{" and the 37 characters that complete a GUID's braced text form.
constexpr u32 kGUIDTextLength = 38;

struct tFieldSearch {
  const char* name;
  _GUID* field;
  bool found;
};

// A false answer ends the walk in parseDatabaseFields, so of two rows with the same token the
// first wins. Without a match the caller's field is left untouched.
bool findDatabaseFieldProc(const tDBFieldEntry& entry, void* context) {
  auto* search = static_cast<tFieldSearch*>(context);
  if (std::strcmp(entry.token, search->name) != 0) return true;
  *search->field = entry.field;
  search->found = true;
  return false;
}

bool isHexDigit(unsigned short c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Whether the braced GUID text form starts at `at`; stops at the first
// character that does not fit, so it never reads past the end.
bool guidTextAt(const CXString& text, u32 at) {
  if (text.length() - at < kGUIDTextLength) return false;
  for (u32 i = 1; i < kGUIDTextLength; ++i) {
    const unsigned short c = text.charAt(at + i);
    const bool fits = i == 37 ? c == '}' : (i == 9 || i == 14 || i == 19 || i == 24) ? c == '-' : isHexDigit(c);
    if (!fits) return false;
  }
  return true;
}

// Ordinary characters collected between inserted values.
class CPayloadText {
 public:
  explicit CPayloadText(CXString* out) : m_out(out) {}
  // Text after the last reference reaches the string here, also when createPayload returns early,
  // so the string must outlive this object.
  ~CPayloadText() { flush(); }
  void add(unsigned short unit) { m_units.push_back(unit); }
  void insert(const CXString& text) {
    flush();
    m_out->append(text);
  }
  void flush() {
    if (!m_units.empty()) m_out->append(m_units.data(), u32(m_units.size()));
    m_units.clear();
  }

 private:
  CXString* m_out;
  std::vector<unsigned short> m_units;
};

bool valueOf(const _GUID& field, const CXString& processID, IAssetInformation* information, CXString* out) {
  // Tested before the information is used, so a template quoting just the process identifier
  // expands even when `information` is null.
  if (field == fidProcessID) {
    *out = processID;
    return true;
  }
  return getFieldValueAsString(information, field, out);
}

}  // namespace

void parseDatabaseFields(bool (*callback)(const tDBFieldEntry& entry, void* context), void* context) {
  for (const tDBFieldEntry& entry : g_DatabaseFields)
    if (!callback(entry, context)) return;
}

bool getDBFieldIDFromString(const char* name, _GUID* field) {
  tFieldSearch search = {name, field, false};
  parseDatabaseFields(findDatabaseFieldProc, &search);
  return search.found;
}

bool getFieldValueAsString(IAssetInformation* information, const _GUID& field, CXString* out) {
  *out = CXString();
  int set = 0;
  if (!information || information->isFieldValueSet(field, &set) != kcomSuccess) return false;
  if (!set) return true;
  CInterfacePtr<IAssetInformation4> display;
  return information->QueryInterface(IID_IAssetInformation4, reinterpret_cast<void**>(&display)) == kcomSuccess &&
         display->getFieldDisplayValue(field, out) == kcomSuccess;
}

bool createPayload(const CXString& content, const CXString& processID, IAssetInformation* information,
                   CXString* out) {
  *out = CXString();
  CPayloadText text(out);
  const u32 length = content.length();
  for (u32 at = 0; at < length;) {
    const unsigned short c = content.charAt(at);
    const unsigned short next = at + 1 < length ? content.charAt(at + 1) : 0;
    if (c == kBackslash && next == 'n') {
      text.add(kReturn);
      at += 2;
      continue;
    }
    // Has to precede the reference test: "[[AUTHOR]" yields the plain text "[AUTHOR]". Closing
    // brackets are not paired, so "]]" stays two characters.
    if ((c == '[' || c == '{') && next == c) {
      text.add(c);
      at += 2;
      continue;
    }
    _GUID field = {};
    u32 consumed = 0;
    if (c == '[') {
      const int close = content.indexOf(CXString("]"), at + 1);
      // In "[A[AUTHOR]" the first bracket gives the unknown name "A[AUTHOR"; consumed stays 0,
      // that one bracket becomes text, and the scan later finds "[AUTHOR]" itself.
      if (close > 0 && getDBFieldIDFromString(content.substring(at + 1, u32(close) - at - 1).getUTF8String().c_str(), &field))
        consumed = u32(close) + 1 - at;
    } else if (c == '{' && guidTextAt(content, at) &&
               CGUIDUtils::convertStringToGUID(content.substring(at, kGUIDTextLength), &field)) {
      consumed = kGUIDTextLength;
      const u32 after = at + consumed;
      // The suffix is dropped whatever its middle character is, and just after the braced form;
      // behind a token it stays text.
      if (after + 2 < length && content.charAt(after) == '<' && content.charAt(after + 2) == '>') consumed += 3;
    }
    if (consumed == 0) {
      text.add(c);
      ++at;
      continue;
    }
    CXString value;
    if (!valueOf(field, processID, information, &value)) return false;
    text.insert(value);
    at += consumed;
  }
  return true;
}
