// The server process's options (ServerOptions.h).

#include "options/ServerOptions.h"

#include <string>

#include "CCthLockGuard.h"
#include "CCthSimpleLock.h"
#include "CPrefs.h"
#include "CXString.h"
#include "IComponentRegistry.h"
#include "ModuleIdentity.h"
#include "comRegistry.h"
#include "uStringUtils.h"

// Serves IOptions by forwarding each interface call to the virtual method of the same name, which
// turns the option's GUID into a preference key and works through a temporary CPrefs. Integer
// options go through the cache first: a read reaches the preferences only on a miss, a write goes
// to both. String, binary and existence calls go straight to the preferences and take no cache
// lock.
ORVAN_BEGIN_INTERFACE_MAP(CServerOptions, COrvanTarget)
ORVAN_INTERFACE_PART(CServerOptions, IID_IOptions, IOptions)
ORVAN_END_INTERFACE_MAP()
ORVAN_IMPLEMENT_IUNKNOWN(CServerOptions, IOptions)

#define SERVER_OPTIONS_FORWARD(name, parameters, arguments) \
  tResultCode CServerOptions::XIOptions::name parameters {  \
    ORVAN_METHOD_PROLOGUE(CServerOptions, IOptions);        \
    return pThis->name arguments;                           \
  }
SERVER_OPTIONS_FORWARD(getOptionIntegerValue, (_GUID option, int* value), (option, value))
SERVER_OPTIONS_FORWARD(getOptionStringValue, (_GUID option, unsigned short** value), (option, value))
SERVER_OPTIONS_FORWARD(getOptionBinaryValueSize, (_GUID option, unsigned int* size), (option, size))
SERVER_OPTIONS_FORWARD(getOptionBinaryValue, (_GUID option, void* buffer, unsigned int bufferSize, unsigned int* size),
                       (option, buffer, bufferSize, size))
SERVER_OPTIONS_FORWARD(setOptionIntegerValue, (_GUID option, int value), (option, value))
SERVER_OPTIONS_FORWARD(setOptionStringValue, (_GUID option, unsigned short* value), (option, value))
SERVER_OPTIONS_FORWARD(setOptionBinaryValue, (_GUID option, void* data, unsigned int size), (option, data, size))
SERVER_OPTIONS_FORWARD(optionHasValue, (_GUID option, int* has), (option, has))
#undef SERVER_OPTIONS_FORWARD

namespace {

struct tCachedInteger {
  _GUID option;
  int value;
  // Reads and writes since the entry was filled; 0: free.
  u32 uses;
};

// The cache and its lock, shared by every object of the process.
struct tIntegerCache {
  // find, fill and clear do not lock themselves: the caller holds this lock around them and for as
  // long as it uses an entry that find returned.
  CCthSimpleLock lock;
  tCachedInteger entries[CServerOptions::kCachedIntegers] = {};

  // A cleared entry still holds its old option and value, so the use count is tested before the
  // GUID; without that test an emptied cache would go on answering.
  tCachedInteger* find(const _GUID& option) {
    for (tCachedInteger& entry : entries)
      if (entry.uses != 0 && entry.option == option) return &entry;
    return nullptr;
  }
  // The first entry of the fewest uses, a free one before any other.
  void fill(const _GUID& option, int value) {
    tCachedInteger* chosen = &entries[0];
    for (tCachedInteger& entry : entries) {
      // The strict comparison keeps the earliest of equals: with uses 3, 1, 1 and higher counts
      // after them, the second entry is replaced. The new option starts at one use, whatever the
      // replaced one had.
      if (entry.uses < chosen->uses) chosen = &entry;
      if (chosen->uses == 0) break;
    }
    *chosen = {option, value, 1};
  }
  void clear() {
    for (tCachedInteger& entry : entries) entry.uses = 0;
  }
};

tIntegerCache& integerCache() {
  static tIntegerCache cache;
  return cache;
}

// The preference key of an option: its GUID in braces, upper case.
std::string keyOf(const _GUID& option) {
  IComponentRegistry* const registry = com_getComponentRegistryInterface();
  // The text takes 32 digits, 4 hyphens, 2 braces and the terminating zero: 39 of the 40
  // characters.
  char text[40] = {};
  if (registry) registry->GUIDtoString(option, text);
  return text;
}

}  // namespace

CServerOptions::CServerOptions() {
  increaseModuleUsage(__FILE__, __LINE__);
  tIntegerCache& cache = integerCache();
  const CCthLockGuard<CCthSimpleLock> guard(cache.lock);
  cache.clear();
}

CServerOptions::~CServerOptions() { decreaseModuleUsage(__FILE__, __LINE__); }

tResultCode CServerOptions::getOptionIntegerValue(_GUID option, int* value) {
  tIntegerCache& cache = integerCache();
  // Held from the search to the fill: two threads that miss on the same option at once would
  // otherwise each fill an entry for it.
  const CCthLockGuard<CCthSimpleLock> guard(cache.lock);
  if (tCachedInteger* const cached = cache.find(option)) {
    ++cached->uses;
    *value = cached->value;
    return kcomSuccess;
  }
  *value = int(CPrefs().getPrefInteger(keyOf(option).c_str(), 0));
  // An option without a stored value is cached too, as 0, so repeated reads of it also stay off
  // the preferences.
  cache.fill(option, *value);
  return kcomSuccess;
}

tResultCode CServerOptions::setOptionIntegerValue(_GUID option, int value) {
  tIntegerCache& cache = integerCache();
  {
    const CCthLockGuard<CCthSimpleLock> guard(cache.lock);
    if (tCachedInteger* const cached = cache.find(option)) {
      cached->value = value;
      ++cached->uses;
    } else {
      cache.fill(option, value);
    }
  }
  // The preference takes the value as unsigned: -1 is passed as 4294967295, and the int conversion
  // in getOptionIntegerValue makes it -1 again.
  CPrefs().setPrefInteger(keyOf(option).c_str(), u32(value));
  return kcomSuccess;
}

tResultCode CServerOptions::getOptionStringValue(_GUID option, unsigned short** value) {
  const CXString text = CPrefs().getPrefString(keyOf(option).c_str(), CXString());
  return text.getNewUString(value) ? kcomSuccess : kcomFailure;
}

tResultCode CServerOptions::setOptionStringValue(_GUID option, unsigned short* value) {
  CPrefs().setPrefString(keyOf(option).c_str(), value ? CXString(value) : CXString());
  return kcomSuccess;
}

tResultCode CServerOptions::getOptionBinaryValueSize(_GUID option, unsigned int* size) {
  *size = CPrefs().getPrefBinarySize(keyOf(option).c_str());
  return kcomSuccess;
}

tResultCode CServerOptions::getOptionBinaryValue(_GUID option, void* buffer, unsigned int bufferSize,
                                                 unsigned int* size) {
  // The size call and this one share no lock, so the count returned here, not a size asked for
  // earlier, tells how much of `buffer` is filled. `size` may be null.
  const u32 copied = CPrefs().getPrefBinary(keyOf(option).c_str(), buffer, bufferSize);
  if (size) *size = copied;
  return kcomSuccess;
}

tResultCode CServerOptions::setOptionBinaryValue(_GUID option, void* data, unsigned int size) {
  CPrefs().setPrefBinary(keyOf(option).c_str(), data, size);
  return kcomSuccess;
}

// Tells a stored 0 or empty text from an option without a value, which the getters report alike.
tResultCode CServerOptions::optionHasValue(_GUID option, int* has) {
  *has = CPrefs().prefValueExists(keyOf(option).c_str()) ? 1 : 0;
  return kcomSuccess;
}
