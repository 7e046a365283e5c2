// What the table crash writer (CatalogTableCrashWriter.cpp) does to the
// records of its catalog, so that the crash trials (CatalogCrashTrials.h)
// can tell which batch a catalog holds. The records of "AssetRecords" carry
// two indexed integer fields, a key and a value, and a text of the value's
// words (tableCrashWords) with a word index. Batch b (from 1 on) sets
// the value of the batch record, key 0, to b (batch 1 adds it), so that a
// catalog names the batch it holds, and makes a few changes, each to the
// record of a key it picks: a key without a record gets one, one with a
// record has it updated or deleted. The records after batch b are thus a
// function of b; before batch 1 there are none.

#ifndef VLDBENGINE_TESTS_CATALOG_TABLE_CRASH_PLAN_H
#define VLDBENGINE_TESTS_CATALOG_TABLE_CRASH_PLAN_H

#include <map>
#include <string>
#include <vector>

#include "storage/CatalogCrashPlan.h"
#include "FourCharCode.h"

constexpr unsigned kTableCrashKeyField = "CrKy"_4cc;
constexpr unsigned kTableCrashValueField = "CrVl"_4cc;
constexpr unsigned kTableCrashWordsField = "CrWd"_4cc;
constexpr int kTableCrashGroups = 3;
constexpr unsigned kTableCrashKeys = 24;
constexpr unsigned kTableCrashChanges = 4;

enum tTableChangeKind { kTableCrashAdd, kTableCrashUpdate, kTableCrashDelete };

struct tTableChange {
  tTableChangeKind kind;
  unsigned key;
  int value;
};

// The words of a record of `value`: one that only its value has, and the
// value's group.
inline std::string tableCrashValueWord(int value) { return "value" + std::to_string(value); }
inline std::string tableCrashGroupWord(int value) { return "group" + std::to_string(value % kTableCrashGroups); }
inline std::string tableCrashWords(int value) { return tableCrashValueWord(value) + " " + tableCrashGroupWord(value); }

// Key -> value of each record.
typedef std::map<unsigned, int> tTableCrashRecords;

// The changes of batch b, applied to `records` as they are made.
inline std::vector<tTableChange> tableCrashBatch(unsigned b, tTableCrashRecords* records) {
  std::vector<tTableChange> changes;
  auto make = [&](tTableChangeKind kind, unsigned key, int value) {
    changes.push_back({kind, key, value});
    if (kind == kTableCrashDelete) {
      records->erase(key);
    } else {
      (*records)[key] = value;
    }
  };
  make(b == 1 ? kTableCrashAdd : kTableCrashUpdate, 0, int(b));
  for (unsigned j = 0; j < kTableCrashChanges; ++j) {
    const unsigned key = 1 + crashMix(b, j, 7) % (kTableCrashKeys - 1);
    const int value = int(b * 16 + j);
    if (!records->count(key)) {
      make(kTableCrashAdd, key, value);
    } else {
      make(crashMix(b, j, 9) % 3 == 0 ? kTableCrashDelete : kTableCrashUpdate, key, value);
    }
  }
  return changes;
}

// The records after batch b.
inline tTableCrashRecords tableCrashRecordsAfter(unsigned b) {
  tTableCrashRecords records;
  for (unsigned t = 1; t <= b; ++t) tableCrashBatch(t, &records);
  return records;
}

#endif  // VLDBENGINE_TESTS_CATALOG_TABLE_CRASH_PLAN_H
