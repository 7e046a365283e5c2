// Preferences: typed values in the registry file (CRegistry.h) under the
// user root, in the product key "Software\Orvan\<product>\Preferences"
// (<product> being the product name of the running process, updProductInfo.h)
// or, where an accessor's `common` argument is nonzero, in the common key
// "Software\Orvan\Common\Preferences" shared by all products. A preference
// is named by its key string: a braced GUID text for the predefined
// preferences (g_predefined), a dotted name for a few others.
//
// Getters take a default and never fail: an absent, unreadable or
// mismatched value gives the default (0 for sizes and binary reads). A value
// longer than a getter's buffer makes the pack layer record error 1003
// first. Setters return whether the registry stored the value. Before the
// product information is set, every getter gives its default and every
// setter fails.
//
// Values: text as 'text' in UTF-8; integers and booleans as 'Long'
// (unsigned 32 bits; a boolean reads true when nonzero); binary values,
// handles and packs as 'Byte' (a pack as its whole typed block in host
// order). CPrefs has no state of its own; all instances see the same store.

#ifndef C_PREFS_H
#define C_PREFS_H

#include "CStdVector.h"
#include "CXString.h"
#include "OrvanTypes.h"

class IPack;

// One predefined preference: its name in the configuration files, its key,
// its default and, for an integer, its bounds (inclusive).
struct tPredefinedPref {
  const char* name;
  const char* key;          // the braced GUID text, letter case as it stands
  const char* textDefault;  // null for an integer preference
  u32 integerDefault;
  int64 minimum;
  int64 maximum;
};

// The predefined preferences, in their fixed order.
extern const tPredefinedPref g_predefined[];
extern const unsigned g_predefinedCount;

// Keys of preferences outside the table.
inline constexpr char kprefPortSetKey[] = "{20B9A190-9B5C-11d3-A735-0080AD783065}";       // 1 once a file gave PortNumber
inline constexpr char kprefCacheSizeSetKey[] = "{CF239C03-95B6-11d3-A72C-0080AD783065}";  // 1 once a file gave CacheSize
inline constexpr char kprefClearedBinaryKey[] = "{FEA1CFE0-D1C0-4161-A52F-D65535AB5FB4}";  // emptied by setDefault
// Lists, stored as list packs of UTF-16 strings or of record packs.
inline constexpr char kprefFavoritesKey[] = "{7B395573-B38B-49a2-B75E-BDB500772961}";    // {'VNam', 'VPat'}
inline constexpr char kprefBaseWebURLsKey[] = "{277135AD-6C3C-4896-8875-3F7F75088AAA}";  // {'VNam', 'WURL'}
inline constexpr char kprefServersKey[] = "{277135AD-6C3C-4856-8875-3F7F75088AAA}";  // {'SNam', 'SIP ', 'SPor'}
inline constexpr char kprefRestrictedAssetFoldersKey[] = "{DED37E55-EC83-4E80-B6AD-33306E2A1A1A}";  // paths
// The recently used catalogs, in the common key.
inline constexpr char kprefLastCatalogsKey[] = "com.orvan.velmora.view.last_catalogs";
// Predefined keys that code reads by name.
inline constexpr char kprefAdministratorKey[] = "{CF239C00-95B6-11d3-A72C-0080AD783065}";
inline constexpr char kprefAdministratorPasswordKey[] = "{40884B10-D7F7-11d3-9F7F-0080AD783050}";
inline constexpr char kprefGuestKey[] = "{FEA1CFE1-D1C0-4161-A52F-D65535AB5FB4}";
inline constexpr char kprefPortNumberKey[] = "{CF239C04-95B6-11d3-A72C-0080AD783065}";
// Whether a search of a category collection adds the sub-categories of
// the categories found; whether a collection applies its live filter and
// view permissions one after the other (off: together).
inline constexpr char kprefFindAddsSubCategoriesKey[] = "{277135AF-6C3C-4856-8875-3F7F75088AAA}";
inline constexpr char kprefLegacyLiveFilterAndViewPermissionsKey[] = "{F341BC21-C1E4-40a3-A957-63D7052A779B}";
inline constexpr char kprefCacheSizeKey[] = "{CF239C02-95B6-11d3-A72C-0080AD783065}";
inline constexpr char kprefClientAnswerTimeoutKey[] = "{CF239C06-95B6-11d3-A72C-0080AD783065}";
inline constexpr char kprefClientIdleTimeoutKey[] = "{CF239C07-95B6-11d3-A72C-0080AD783065}";
inline constexpr char kprefDisconnectClientTimeoutKey[] = "{CF239C08-95B6-11d3-A72C-0080AD783065}";
inline constexpr char kprefConnectTimeoutKey[] = "{CF239C09-95B6-11d3-A72C-0080AD783065}";
inline constexpr char kprefWaitOnShutdownKey[] = "{CF239C0A-95B6-11d3-A72C-0080AD783065}";
inline constexpr char kprefLanguageKey[] = "{96998188-BCC3-4c2a-B52F-7F10C228095D}";
inline constexpr char kprefVelmoraToolTimeoutKey[] = "{8C0900EA-019D-486b-A428-07C72DEBE531}";
inline constexpr char kprefVelmoraToolMaxMemorySizeToLiveKey[] = "{3FED0DEF-D747-4352-A272-EEA28D501916}";

class CPrefs {
 public:
  CPrefs() = default;
  virtual ~CPrefs() = default;

  // The stored text, read as UTF-8 (at most 1024 bytes), or the default.
  CXString getPrefString(const char* key, const CXString& defaultValue, int common = 0);
  int setPrefString(const char* key, const CXString& text, int common = 0);
  // The stored 32-bit value or the default. For VelmoraToolMaxMemorySizeToLive
  // a stored 209710193 counts as absent.
  u32 getPrefInteger(const char* key, u32 defaultValue);
  int setPrefInteger(const char* key, u32 value);
  // Whether the stored value is nonzero, or the default when it is absent.
  int getPrefBool(const char* key, int defaultValue, int common = 0);
  // Stores the integer as it is.
  int setPrefBool(const char* key, int value, int common = 0);
  // The length of a binary value, 0 when absent.
  u32 getPrefBinarySize(const char* key, int common = 0);
  // Copies a binary value of at most `capacity` bytes; its length, or 0.
  u32 getPrefBinary(const char* key, void* buffer, u32 capacity, int common = 0);
  int setPrefBinary(const char* key, const void* data, u32 length, int common = 0);
  // A new handle holding the value (empty when the value is absent); the
  // caller frees it. Fails, handing out nothing, when the value cannot be
  // read.
  int getPrefHdl(const char* key, unsigned char*** out);
  // Stores the handle's bytes; its lock state is kept.
  int setPrefHdl(const char* key, unsigned char** handle);
  // A new pack object loaded from the stored bytes, with one reference for
  // the caller; *out is null first. An absent or empty value is error 1003.
  int getPrefPack(const char* key, IPack** out);
  int setPrefPack(const char* key, IPack* pack);
  // Whether the product key has the value, and deleting it.
  int prefValueExists(const char* key);
  int prefDeleteValue(const char* key);

  // The first row of g_predefined named exactly `name` (case matters): its
  // key, its text default (null for an integer row) and its integer
  // default; each output may be null. 0 when no row has the name.
  static int getConfigInfo(const char* name, const char** key, const char** textDefault, u32* integerDefault);
  // The first row of g_predefined named exactly `name`, or null.
  static const tPredefinedPref* findPredefined(const char* name);
  // The stored value of the integer row `name`, or the row's default when
  // none is stored (which records no error); 0 when no row has the name.
  static u32 getPredefinedInteger(const char* name);
  // The names of the recently used catalogs (at most eleven), from the
  // common value kprefLastCatalogsKey; the list is emptied first. Whether the
  // stored list could be walked.
  int getLastRecentCatalogList(CStdVector<CXString>* names);
  // Writes the defaults: every row of the table, the two markers (0), the
  // cleared binary value, the favourite folders ("Catalogs" and "Logs"), an
  // empty list of base web addresses and the assets folder as the only
  // restricted folder. The servers are left as they are. Whether all of it
  // was stored.
  static int setDefault(CPrefs* prefs);
};

#endif  // C_PREFS_H
