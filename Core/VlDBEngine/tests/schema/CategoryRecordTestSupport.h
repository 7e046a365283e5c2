// Records with category assignments for the record-table tests: the
// categories field as a record stores it, written and read back.

#ifndef VLDBENGINE_TESTS_CATEGORY_RECORD_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_CATEGORY_RECORD_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <vector>

#include "CInterfacePtr.h"
#include "schema/CategoryIDs.h"
#include "IRecord.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

// A new record whose categories field holds `categories`, in the given
// order, as the big-endian bytes that a record stores (none: no field).
inline CInterfacePtr<IRecord> recordWithCategories(const std::vector<int>& categories) {
  CInterfacePtr<IRecord> record;
  EXPECT_EQ(kcomSuccess, createRecordInstance(&record));
  std::vector<unsigned char> bytes;
  for (const int id : categories) {
    for (const int shift : {24, 16, 8, 0}) bytes.push_back(static_cast<unsigned char>(unsigned(id) >> shift));
  }
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, record->putBinary(0xFFFFFFFF, bytes.data(), int(bytes.size())));
  }
  return record;
}

// The categories of a record, in the order stored.
inline std::vector<int> categoriesOf(IRecord* record) {
  CCategoryIDs read;
  EXPECT_EQ(1, read.initializeFromRecord(record)) << takeError();
  return read.ids();
}

#endif  // VLDBENGINE_TESTS_CATEGORY_RECORD_TEST_SUPPORT_H
