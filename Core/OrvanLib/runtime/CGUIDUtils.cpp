// GUID helpers (CGUIDUtils.h).

#include "CGUIDUtils.h"

#include <string>

#include "COrvanCOM.h"
#include "CXString.h"
#include "IComponentRegistry.h"
#include "MD5.h"
#include "comRegistry.h"

namespace {

// The namespace of language field identifiers, as it is stored.
const char kLanguageFieldNamespace[] = "{82001DDA-0468-4e53-AE4F-11BAEE091399}";

}  // namespace

int CGUIDUtils::createGUID(_GUID* out) {
  COrvanCOM* const com = comGetFramework();
  return com && !comFailed(com->CoCreateGuid(out)) ? 1 : 0;
}

int CGUIDUtils::getGUIDVersion(const _GUID& guid, unsigned char* version) {
  *version = (unsigned char)(guid.Data3 >> 12);
  return 1;
}

int CGUIDUtils::convertStringToGUID(const CXString& text, _GUID* out) {
  const char* const utf8 = text.getCharBuf();
  if (!utf8) return 0;
  std::string copy = utf8;  // the registry's reader takes a writable text
  return com_getComponentRegistryInterface()->stringToGUID(copy.data(), out);
}

int CGUIDUtils::createLanguageFieldUID(const _GUID& field, unsigned language, _GUID* out) {
  const CXString fieldText(field);
  const char* const fieldUTF8 = fieldText.getCharBuf();
  std::string name = std::string(kLanguageFieldNamespace) + (fieldUTF8 ? fieldUTF8 : "") + std::to_string(language);
  // The text is ASCII; lower-cased by hand, so that no locale changes it.
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }

  tMD5Context context;
  unsigned char digest[16];
  MD5Init(&context);
  MD5Update(&context, name.data(), int(name.size()));
  MD5Final(digest, &context);
  digest[6] = (unsigned char)((digest[6] & 0x0F) | 0x30);  // version 3: name-based over MD5
  digest[8] = (unsigned char)((digest[8] & 0x3F) | 0x80);  // the RFC 4122 variant
  *out = guidFromUUIDBytes(digest);
  return 1;
}
