// The registry's IComponentRegistry (IComponentRegistry.h): one static
// object whose operations forward to the comreg functions, and the
// registry's GUID text converters.

#include <cstdio>
#include <cstring>

#include "IComponentRegistry.h"
#include "comRegistry.h"

namespace {

// Converts GUIDs to and from braced text, and passes component registration, removal and category
// queries on to the comreg functions, whose results comResultOf turns into result codes. Callers
// share one static object, reached through com_getComponentRegistryInterface; its only state is a
// reference count. Parsing checks the whole text form before it converts a digit, so the
// conversion loop needs no error path.
constexpr size_t kGUIDTextLength = 38;

// Where the braced text form has its braces and hyphens; every other of
// its first 38 characters is a hexadecimal digit.
bool isSeparatorPosition(size_t position) {
  return position == 0 || position == 9 || position == 14 || position == 19 || position == 24 || position == 37;
}

// Takes both letter cases, 'b' and 'B' each giving 11; -1 marks any other character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isWellFormedGUIDText(const char* text) {
  // Shorter text is refused here, so the loop never reads past the terminator. Text after the 38th
  // character is not looked at.
  if (strnlen(text, kGUIDTextLength) < kGUIDTextLength) return false;
  for (size_t i = 0; i < kGUIDTextLength; ++i) {
    const char expected = i == 0 ? '{' : i == kGUIDTextLength - 1 ? '}' : '-';
    if (isSeparatorPosition(i) ? text[i] != expected : hexValue(text[i]) < 0) return false;
  }
  return true;
}

// Not a component object: a static that no release destroys and that
// answers no QueryInterface.
class CComponentRegistry {
 public:
  virtual ~CComponentRegistry() = default;

  class XIComponentRegistry final : public IComponentRegistry {
   public:
    tResultCode QueryInterface(const _GUID&, void** out) override {
      *out = nullptr;
      return kcomNoInterface;
    }
    u32 AddRef() override { return ++m_count; }
    u32 Release() override { return --m_count; }

    int stringToGUID(char* text, _GUID* out) override;
    void GUIDtoString(_GUID guid, char* out) override;
    tResultCode registerComponent(const osFileSpec* module, const _GUID& clsid, const char* progID,
                                  const char* description, unsigned, const _GUID*, unsigned categoryCount,
                                  const _GUID* categories) override {
      return comResultOf(comregRegister(module, &clsid, progID, description, int(categoryCount), categories));
    }
    // Removal goes by the class id alone; the second argument is ignored.
    tResultCode unregisterComponent(const _GUID& clsid, const char*) override {
      return comResultOf(comregUnregister(&clsid));
    }
    tResultCode getComponentsOfCategory(const _GUID& category, _GUID* out, unsigned capacity, unsigned* returned,
                                        unsigned* total) override {
      return comResultOf(comregGetComponentsOfCategory(&category, out, int(capacity), returned, total));
    }

   private:
    u32 m_count = 1;  // counted without effect, and without atomicity
  } m_xIComponentRegistry;
};

CComponentRegistry gComponentRegistry;

int CComponentRegistry::XIComponentRegistry::stringToGUID(char* text, _GUID* out) {
  // On refused text *out is left as it was.
  if (!isWellFormedGUIDText(text)) return 0;
  unsigned char bytes[16];
  size_t filled = 0;
  for (size_t i = 0; filled < sizeof bytes; ++i) {
    if (isSeparatorPosition(i)) continue;
    // Digits are taken in pairs, "1A" giving 0x1A. The groups have 8, 4, 4, 4 and 12 digits, all
    // even, so a pair never straddles a hyphen.
    bytes[filled++] = (unsigned char)(hexValue(text[i]) << 4 | hexValue(text[i + 1]));
    ++i;
  }
  *out = guidFromUUIDBytes(bytes);
  return 1;
}

void CComponentRegistry::XIComponentRegistry::GUIDtoString(_GUID guid, char* out) {
  // Zero padding keeps the fields at full width, a Data1 of 0x1A printing as 0000001A, so that
  // stringToGUID accepts the result. The caller's buffer must have room for kcomGUIDTextSize
  // characters.
  std::snprintf(out, kcomGUIDTextSize, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(guid.Data1),
                unsigned(guid.Data2), unsigned(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
}

}  // namespace

IComponentRegistry* com_getComponentRegistryInterface() { return &gComponentRegistry.m_xIComponentRegistry; }
