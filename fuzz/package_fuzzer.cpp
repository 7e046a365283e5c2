// Feeds arbitrary bytes to the typed package of the class library:
// recognition and conversion into host order, the record and list lookups
// and getters, nested packages, byte-order conversion both ways and the
// exported forms. Besides running clean it checks that a conversion there
// and back succeeds, and gives the bytes it started from for a package that
// the base library takes as a valid pack in host order (a damaged item that
// is skipped one way may read as whole the other way).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "COrvanPackage.h"
#include "FourCharCode.h"
#include "FuzzCheck.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "upkPack.h"

namespace {

std::vector<unsigned char> bytesOf(const COrvanPackage& package, tPackByteOrder order) {
  u32 size = 0;
  package.getDataSize(&size);
  std::vector<unsigned char> bytes(size);
  if (size) package.getData(bytes.data(), size, order);
  return bytes;
}

void readItem(const COrvanPackage& package, u32 key, u32 index) {
  int flag = 0;
  int32 value = 0;
  double real = 0;
  _GUID guid{};
  char text[16];
  u16* units = nullptr;
  CStdArray<int> array;
  package.hasItem(key, &flag);
  package.getInt32(key, &value);
  package.getFloat64(key, &real);
  package.getGuid(key, &guid);
  package.getInt32Array(key, &array);
  package.getCString(key, text, sizeof text);
  if (package.getUString(key, &units)) uStringDispose(units);
  package.getInt32At(index, &value);
  package.getGuidAt(index, &guid);
  package.getCStringAt(index, text, sizeof text);
  if (package.getUStringAt(index, &units)) uStringDispose(units);
  COrvanPackage nested;
  if (package.getPackage(key, &nested)) bytesOf(nested, 0);
  if (package.getPackageAt(index, &nested)) bytesOf(nested, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uerSetMode(kuerModeSilent);
  COrvanPackage package;
  if (size > 0xFFFFFFu || !package.initializeFromData(data, u32(size))) return 0;
  const std::vector<unsigned char> host = bytesOf(package, 1);
  u32 count = 0;
  package.countItems(&count);
  for (u32 index = 0; index < count && index < 32; ++index) {
    u32 key = 0;
    package.getIndKey(index, &key);
    readItem(package, key, index);
  }
  unsigned char otherOrder = 1;
  const bool valid = upkDetect(host.data(), u32(host.size()), &otherOrder) && !otherOrder;
  if (package.swap(0)) {
    fuzzCheck(package.swap(1));
    fuzzCheck(!valid || bytesOf(package, 1) == host);
  }
  unsigned char** handle = nullptr;
  if (package.getData(&handle)) ommDisposeHdl(handle);
  package.putInt32("Fuzz"_4cc, 1);
  package.putInt32At(2, 0);
  package.deleteItemAt(0);
  package.deleteItem("Fuzz"_4cc);
  return 0;
}
