// CUtils: helpers of the class library shared by its callers: item URIs
// and their percent coding, the check-out tests and usage log of items, the
// fallback names of special fields and small helpers, and the option paths.
//
// An item URI names one record of a catalog on a catalog server:
// "velmora://<server>/<catalog>/<table>/<record ID>", then optionally '?'
// and name=value pairs joined by '&'. Server, catalog, table, names and
// values are percent-coded (encodeURLString); the record ID is decimal.
//
// An option path is the text address of one sub-pack in a tree of record
// and list packs, as the sessions, the preference objects and the options
// store use it.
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

#include "CStdMap.h"
#include "CStdSet.h"
#include "CStdVector.h"
#include "CXString.h"
#include "ItemIdentifier.h"

class CAsset;
class CCategoryItem;
class CItem;
class CMultiItemCollection;
class CVelmoraSession;
class IPack;

typedef int32 tAssetUsage;

// Error of a path that could not be read or written; its parameter is the
// path.
constexpr int kerrOptionPath = 52013;
// The product's reverse-domain application ID, under which a user's
// application preferences are kept and by which the application's options
// views are named.
inline constexpr char kApplicationIdentifier[] = "com.orvan.velmora";
// Most keys (and values) of one selector.
constexpr unsigned kmaxOptionPathSelectorKeys = 5;

// Errors of the check-out tests: checked out (by another user, or by the
// user field), by the date field, by the location field.
constexpr int kerrCheckedOutByUser = 50122;
constexpr int kerrCheckedOutByDate = 50123;
constexpr int kerrCheckedOutByLocation = 50124;
// Not checked out, where the operation needs a check-out.
constexpr int kerrNotCheckedOut = 50125;
// Checked out by another user, to a user who may not act on it.
constexpr int kerrCheckedOutByOtherUser = 50128;

class CUtils {
 public:
  // ---- Item URIs. Each fails without an error of its own.

  // The URI of `item` with `parameters` (a name once per value, in list
  // order; empty names, lists and values left out). Items of a catalog
  // opened without a server have none.
  static int getItemURI(CItem* item, const CStdMap<CXString, CStdVector<CXString>>& parameters, CXString* uri);
  // Takes `uri` apart; each out argument may be null, and its part is then
  // not decoded. A given map is cleared first and gets each query value
  // added to its name's list. Refuses another scheme (letter case
  // included), a missing '/', a record ID without digits or beyond 32 bits,
  // a query pair without '=' and texts that do not decode.
  static int getItemURIInformation(const CXString& uri, CXString* server, CXString* catalog, CXString* table,
                                   int* recordID, CStdMap<CXString, CStdVector<CXString>>* parameters);
  // Whether `text` is decimal digits and exactly three '.' (groups are not
  // checked). Returns 1.
  static int isIPAddress(const char* text, int* isAddress);

  // ---- Items

  // Whether no check-out field of the item's layout (user, date, location)
  // holds a value. With `reportError` a checked-out item raises 50122,
  // 50123 or 50124 for the first field, in that order, that holds one.
  static int isNotCheckedOut(CItem* item, int reportError);
  // The asset at the item's check-out location, when the item is checked
  // out to the current user (50122 when to another; the login names are
  // compared ignoring case) or by no one in particular.
  static int getCheckedOutAsset(CItem* item, CAsset** asset);
  // Records the usage event for each item of a multi-catalog record
  // collection whose catalog keeps a usage history, silently. Returns 1.
  static int logUsageForItems(CMultiItemCollection* collection, const CStdVector<tItemIdentifier>& items,
                              tAssetUsage usage, const CXString* comment);
  // Makes the target's field values those of the source, field by field
  // (matched by GUID, language variants by their language field): a field
  // the target's layout lacks or does not let be edited, or that is in
  // `excluded`, stays; one the source has no value in is cleared. With
  // `keepDifferingStringLists` a target string list with other entries than
  // the source's stays. With `copyCategories` an asset record's categories
  // are found by path in the target catalog, made there when missing, and
  // assigned. Sub-table rows are copied row by row (an unsaved target is
  // saved first). What is written stays pending in the target, but for the
  // rows and categories saved here. 0 at the first failing step.
  static int copyFieldValues(CItem* source, CItem* target, const CStdSet<_GUID>& excluded, int keepDifferingStringLists,
                             int copyCategories);
  // The name of the topmost category on the category's tree path.
  static int getTopmostParentCategory(CCategoryItem* category, CXString* name);

  // ---- Small helpers

  // The fixed name of the categories, record ID, catalog name and host item
  // ID fields for language 0, their localised name for another; `name`
  // stays as it is for any other field (1).
  static int getSpecialFieldNameFallback(const _GUID& field, unsigned int language, CXString* name);
  // The display name of a named set of the session's preferences in the
  // module's default language.
  static int getSetUIName(CVelmoraSession* session, unsigned int setListKey, const CXString& setName, CXString* uiName);
  // Whether the thread's error is the catalog's size limit (8004); such an
  // error is collected when `collect` is set and marked ignored. `reached`
  // may be null. Returns 1.
  static int isRecordLimitReached(int collect, int* reached);

  // ---- Option paths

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

// The percent coding of item URIs: the bytes A-Z, a-z, 0-9, '-', '.', '_'
// and '~' of the text's UTF-8 form stay, every other byte becomes '%' and
// two upper-case hexadecimal digits. Fails only for a text without a UTF-8
// form (a lone surrogate).
int encodeURLString(const CXString& text, CXString* encoded);
// Decodes `length` units. A text with a "%u" escape decodes in unit mode:
// "%uXXXX" and "%XX" each give one unit, everything else stays. Otherwise
// each "%XX" gives a byte, every other unit its low 8 bits, and the bytes
// are read as UTF-8. Fails at an escape cut short or not hexadecimal (byte
// mode leaves `decoded` untouched; unit mode keeps what it decoded).
int decodeURLString(const unsigned short* text, unsigned int length, CXString* decoded);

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
