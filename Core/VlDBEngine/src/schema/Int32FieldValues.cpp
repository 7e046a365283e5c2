// Reading a record field's 32-bit values (Int32FieldValues.h).

#include "schema/Int32FieldValues.h"

#include <algorithm>
#include <new>

#include "common/ResultFlags.h"
#include "common/VlDBEngineErrors.h"
#include "uerErrors.h"
#include "ummBytes.h"

namespace {

int readCategories(IRecord* record, std::vector<int>* values) {
  int size = 0;
  // The first call passes no buffer and only asks for the size; the second fetches the bytes.
  if (!ok(record->getBinary(kCategoriesFieldID, nullptr, &size)) || size < 0) return 0;
  // The extra byte keeps the vector from being empty, so an entry of size 0 is still read into a
  // real buffer and not through a null pointer, which would be the size query again.
  std::vector<unsigned char> bytes(size_t(size) + 1);
  if (!ok(record->getBinary(kCategoriesFieldID, bytes.data(), &size))) return 0;
  // Only whole groups of four count: a size of 10 gives the values at offsets 0 and 4, and bytes 8
  // and 9 are left out.
  for (int i = 0; i + 4 <= size; i += 4) values->push_back(int(ummReadBE32(&bytes[size_t(i)])));
  return 1;
}

int readIntegers(IRecord* record, unsigned field, std::vector<int>* values) {
  unsigned count = 0;
  if (!ok(record->getIntegerArray(field, nullptr, &count))) return 0;
  // A count of one also covers a field stored as a single integer, hence the single-value getter.
  if (count == 1) {
    int value = 0;
    if (!ok(record->getEntryIntegerValue(field, &value))) return 0;
    values->push_back(value);
  } else if (count > 1) {
    values->resize(count);
    if (!ok(record->getIntegerArray(field, values->data(), &count))) return 0;
    // The second call may lower `count`; the minimum trims the vector to what was delivered and
    // never grows it.
    values->resize(std::min<size_t>(count, values->size()));
  }
  return 1;
}

}  // namespace

int readInt32FieldValues(IRecord* record, unsigned field, std::vector<int>* values) {
  int has = 0;
  values->clear();
  if (!ok(record->hasFieldEntry(field, &has))) return 0;
  // A missing entry is a success with no values, not an error.
  return !has || readPresentInt32FieldValues(record, field, values);
}

int readPresentInt32FieldValues(IRecord* record, unsigned field, std::vector<int>* values) {
  values->clear();
  try {
    return field == kCategoriesFieldID ? readCategories(record, values) : readIntegers(record, field, values);
  } catch (const std::bad_alloc&) {
    return uerNoError(kdbeErrOutOfMemory);
  }
}
