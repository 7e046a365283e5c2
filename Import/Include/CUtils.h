// CUtils: helpers of the class library shared by its callers. So far the
// option paths: the text address of one sub-pack in a tree of record and
// list packs, as the sessions, the preference objects and the options store
// use it.
//
// A path is a sequence of segments, each after any number of '/'. A key
// segment is at most four characters (ended by '/', ':', '[', ']' or the
// end); each character gives its low 8 bits, the first most significant,
// and a backslash takes the next character literally. The key of a list is
// followed by a selector naming one entry, "[K1:K2]:[v1:v2]" (at most five
// keys, as many values), the first record entry whose items under the keys
// match the values ('UChr' and 'text' items by their text, 'Long' items by
// their decimal text, 'gUid' items by their text form ignoring case);
// "[]:[]" names the list itself. The empty path and "/" name the root.

#ifndef C_UTILS_H
#define C_UTILS_H

#include "CXString.h"

class IPack;

// Error of a path that could not be read or written; its parameter is the
// path.
constexpr int kerrOptionPath = 52013;
// The product's reverse-domain application ID, under which a user's
// application preferences are kept and by which the application's options
// views are named.
inline constexpr char kApplicationIdentifier[] = "com.orvan.velmora";
// Most keys (and values) of one selector.
constexpr unsigned kmaxOptionPathSelectorKeys = 5;

class CUtils {
 public:
  // `part` with each of backslash, '/', ':', '[' and ']' preceded by a
  // backslash, so that it reads back as one key or value. Returns 1.
  static int escapeOptionsPathPart(const CXString& part, CXString* escaped);
  // "/USRS/[UUID]:[<escaped user UID>]": the user's preferences. Returns 1.
  static int getUserOptionsPath(const CXString& userUID, CXString* path);
  // The user path + "/MoPr/[UID ]:[<application identifier>]", and with
  // `withGeneralOptions` set + "/SOpG". Returns 1.
  static int getApplicationOptionsPath(const CXString& userUID, int withGeneralOptions, CXString* path);

  // Skips '/' and reads one key segment; *cursor is left on the character
  // that ended it (never past the text's terminator).
  static unsigned int optGetKeyUnicode(const unsigned short** cursor);
  // Reads one selector of at most `maxCount` keys (never more than five)
  // into `keys` and `values`, which hold at least that many. On success
  // sets *count and moves *cursor past the selector; on failure (values and
  // keys in different numbers, a value not ended by ':' or ']') both stay,
  // and `keys` and `values` may be partly written. Never reads past the
  // text's terminator.
  static int optGetKeysValuesUnicode(const unsigned short** cursor, unsigned int* keys, CXString* values,
                                     unsigned int maxCount, unsigned int* count);
  // Exactly four characters: the key's bytes from the most significant
  // down, each as a character 0 to 255.
  static CXString keyToString(unsigned int key);

  // The sub-pack at `path`, with one reference for the caller when `result`
  // is not null. A plain pack is searched in its bytes; a change-tracking
  // pack, or a plain one whose bytes the search cannot decide on, through
  // IPack. Failure raises error 52013 with the path (a null root fails
  // without an error); *result is then not written.
  static int getOptionsPackByPath(IPack* root, const CXString& path, IPack** result);
  // Stores a copy of `value` at `path`, creating the record packs, lists
  // and list entries that are missing; an entry created for a selector
  // gets the selector's values as 'UChr' items. Each level is stored back
  // only once everything below it succeeded. Failure raises error 52013
  // with the path (a null root or value fails without an error).
  static int setOptionsPackByPath(IPack* root, const CXString& path, IPack* value);
};

// Whether the pack's items under the `count` keys match the values (see
// above); with no keys every entry matches.
int isListPackEntry(IPack* entry, const unsigned int* keys, const CXString* values, unsigned int count);
// A new pack holding a copy of the bytes, with one reference for the caller.
int createPackInstanceFromPtr(const unsigned char* bytes, unsigned int size, IPack** pack);
// The walks through IPack behind getOptionsPackByPath and
// setOptionsPackByPath, from `cursor` (a terminated text) on; they record
// no error.
int getOptionsPackByPathLocal(IPack* pack, const unsigned short* cursor, IPack** result);
int setOptionsPackByPathLocal(IPack* pack, const unsigned short* cursor, IPack* value);

#endif  // C_UTILS_H
