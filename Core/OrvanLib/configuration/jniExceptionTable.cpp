// The exception table of the native-call bracket (jniExceptionTable.h).

#include "jniExceptionTable.h"

#include <cassert>

#include "CJNIClassCache.h"
#include "CXString.h"

namespace {

constexpr int kAnyNumber = -1;

#define EXCEPTIONS "com/orvan/velmora/exceptions/"

struct tExceptionRow {
  int number;          // kAnyNumber matches every number
  const char* module;  // null matches every module
  const char* unit;    // null matches every source unit
  const char* className;
};

constexpr tExceptionRow kRows[kjniExceptionRowCount] = {
    {28, "VelmoraClasses", nullptr, EXCEPTIONS "InvalidArgumentException"},
    {33087, "VelmoraClasses", nullptr, EXCEPTIONS "InvalidArgumentException"},
    {22, "VelmoraClasses", nullptr, EXCEPTIONS "PermissionDeniedException"},
    {52019, "VelmoraClasses", nullptr, EXCEPTIONS "PermissionDeniedException"},
    {kAnyNumber, "VelmoraClasses", "QueryUtils", EXCEPTIONS "QueryParserException"},
    {146, "VelmoraClasses", nullptr, EXCEPTIONS "FieldNotFoundException"},
    {8008, "OrvanLib", nullptr, EXCEPTIONS "ItemNotFoundException"},
    {2008, "OrvanLib", "AssetReference", EXCEPTIONS "UnresolvableAssetReferenceException"},
    {93, "VelmoraClasses", nullptr, EXCEPTIONS "UnresolvableAssetReferenceException"},
    {90, "VelmoraClasses", nullptr, EXCEPTIONS "UnresolvableAssetReferenceException"},
    {5, "MacFileStore", nullptr, EXCEPTIONS "UnresolvableAssetReferenceException"},
    {5, "WindowsFileStore", nullptr, EXCEPTIONS "UnresolvableAssetReferenceException"},
    {5, "VaultStore", nullptr, EXCEPTIONS "UnresolvableAssetReferenceException"},
    {3002, "OrvanLib", nullptr, EXCEPTIONS "LoginFailedException"},
    {86, "OrvanComponents", nullptr, EXCEPTIONS "LoginFailedException"},
    {104, "VelmoraComponents", nullptr, EXCEPTIONS "LoginFailedException"},
    {505, "VelmoraComponents", nullptr, EXCEPTIONS "PasswordExpiredException"},
    {6, "VelmoraComponents", nullptr, EXCEPTIONS "InvalidArgumentException"},
    {35, "OrvanComponents", nullptr, EXCEPTIONS "ServerNotFoundException"},
    // A Java date that a stored date cannot hold (to_storableDate); only
    // the conversions' unit, so that the library's other 28s stay general.
    {28, "OrvanLib", "jniConvertValues", EXCEPTIONS "InvalidArgumentException"},
    // A negative offset or length given to the Java streams' bulk natives;
    // only their unit, as above.
    {28, "VelmoraJC", "DataStreamNatives", EXCEPTIONS "InvalidArgumentException"},
    // A null array or element given to build an asset collection; only
    // its unit, as above.
    {28, "VelmoraJC", "AssetCollection", EXCEPTIONS "InvalidArgumentException"},
    // A null ID array or expanded set, a negative position or an unknown
    // address given to the item collections' natives; only their unit, as
    // above.
    {28, "VelmoraJC", "ItemCollection", EXCEPTIONS "InvalidArgumentException"},
    // A null byte array for a part's bytes, a null int array for the names
    // of referenced items; only their units, as above.
    {28, "VelmoraJC", "AssetReferencePart", EXCEPTIONS "InvalidArgumentException"},
    {28, "VelmoraJC", "AssetXRefFieldValue", EXCEPTIONS "InvalidArgumentException"},
    // A null ID array given to the typed field values (their shared
    // FieldValueNatives.h); only that unit, as above.
    {28, "VelmoraJC", "FieldValueNatives", EXCEPTIONS "InvalidArgumentException"},
    // A record that does not exist, as the engine answers (a served
    // catalog's error keeps the engine's module) and as the class library
    // answers a record that a collection does not hold.
    {8008, "VlDBEngine", nullptr, EXCEPTIONS "ItemNotFoundException"},
    {8008, "VelmoraClasses", nullptr, EXCEPTIONS "ItemNotFoundException"},
    // The bridge's field reads: a field without a value, and one of
    // another type than the read asks for.
    {1010, "VelmoraJC", nullptr, EXCEPTIONS "NoValueException"},
    {1011, "VelmoraJC", nullptr, EXCEPTIONS "InvalidArgumentException"},
    // A call on an object of a server connection that has been lost.
    {1014, "VelmoraJC", nullptr, EXCEPTIONS "ConnectionLostException"},
};

#undef EXCEPTIONS

// One cache per row, as rows may name the same class; the last one holds
// the general class.
#define ROW_CACHE(row) CJNIClassCache(kRows[row].className, kjniExceptionConstructor)
CJNIClassCache g_classes[kjniExceptionRowCount + 1] = {
    ROW_CACHE(0),  ROW_CACHE(1),  ROW_CACHE(2),  ROW_CACHE(3),
    ROW_CACHE(4),  ROW_CACHE(5),  ROW_CACHE(6),  ROW_CACHE(7),
    ROW_CACHE(8),  ROW_CACHE(9),  ROW_CACHE(10), ROW_CACHE(11),
    ROW_CACHE(12), ROW_CACHE(13), ROW_CACHE(14), ROW_CACHE(15),
    ROW_CACHE(16), ROW_CACHE(17), ROW_CACHE(18), ROW_CACHE(19),
    ROW_CACHE(20), ROW_CACHE(21), ROW_CACHE(22), ROW_CACHE(23),
    ROW_CACHE(24), ROW_CACHE(25), ROW_CACHE(26), ROW_CACHE(27),
    ROW_CACHE(28), ROW_CACHE(29), ROW_CACHE(30), CJNIClassCache(kjniGeneralExceptionClass, kjniExceptionConstructor),
};
#undef ROW_CACHE

// The file name without its extension: everything before the last "."
// that follows the last "/".
CXString withoutExtension(const CXString& file) {
  const int32 dot = file.lastIndexOf('.');
  const int32 slash = file.lastIndexOf('/');
  return dot > slash ? file.substring(0, u32(dot)) : file;
}

bool matches(const tExceptionRow& row, int number, const CXString& module, const CXString& stem) {
  return (row.number == kAnyNumber || row.number == number) && (!row.module || module == CXString(row.module)) &&
         (!row.unit || stem.endsWith(CXString(row.unit), kStringCompareIgnoreCase));
}

}  // namespace

int jniFindExceptionRow(int number, const CXString& module, const CXString& file) {
  const CXString stem = withoutExtension(file);
  for (int row = 0; row < kjniExceptionRowCount; ++row)
    if (matches(kRows[row], number, module, stem)) return row;
  return -1;
}

const char* jniExceptionClassName(int row) {
  assert(row >= 0 && row < kjniExceptionRowCount);
  return kRows[row].className;
}

int jniGetExceptionClass(JNIEnv* env, int row, jclass* type, jmethodID* constructor) {
  CJNIClassCache& cache = g_classes[row < 0 ? kjniExceptionRowCount : row];
  tJNICachedClass found;
  if (!cache.get(env, &found)) return 0;
  *type = found.type;
  *constructor = found.constructor;
  return 1;
}
