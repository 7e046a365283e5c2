// Small helpers around GUIDs: making new ones, reading the braced text
// form, telling a GUID's version, and deriving the identifier of the
// per-language variant of a field (a name-based GUID over MD5).
//
// Each returns a flag, 1 for success.

#ifndef CGUID_UTILS_H
#define CGUID_UTILS_H

#include "OrvanGUID.h"

class CXString;

class CGUIDUtils {
 public:
  // A new GUID from the system's generator (COrvanCOM::CoCreateGuid); 0
  // while the component framework is not running.
  static int createGUID(_GUID* out);
  // The version field of RFC 4122: the top four bits of the third group.
  static int getGUIDVersion(const _GUID& guid, unsigned char* version);
  // Reads the braced text form as the component registry's stringToGUID
  // does; 0, leaving *out alone, for any other text.
  static int convertStringToGUID(const CXString& text, _GUID* out);
  // The identifier of the variant of `field` for `language`: a version-3
  // GUID over the MD5 digest of a fixed namespace text, the field's text
  // form and the language's decimal number, all lower-cased. The same
  // arguments give the same identifier in every process. Always 1.
  static int createLanguageFieldUID(const _GUID& field, unsigned language, _GUID* out);
};

#endif  // CGUID_UTILS_H
