// What the record file tests share: a catalog held under its write lock,
// whose damage notices are counted, record files made in it in 256-byte
// units (the catalog's own format) or in byte units (the older format, by a
// fixture class), packs of exact sizes, and the raw words of a record file.

#ifndef VLDBENGINE_TESTS_RECORD_FILE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_RECORD_FILE_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "storage/CRecordFile.h"
#include "storage/PhysicalFileTestSupport.h"
#include "TestErrors.h"

// A record file in byte units, as catalogs of the older format keep them.
class ByteUnitRecordFile : public CRecordFile {
 protected:
  int usesBigUnits() const override { return 0; }
};

// A record file object and its interface.
struct tRecordFile {
  CRecordFile* object = nullptr;
  CInterfacePtr<IRecordFile> file;
  int lf = 0;
  IRecordFile* operator->() const { return file; }
};

class RecordFileTest : public PhysicalFileTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes a new record file (lf 0) or opens logical file `lf`, in byte
  // units when `byteUnits`; *opened says whether that worked.
  tRecordFile bind(bool byteUnits, int lf = 0, bool* opened = nullptr);
  // The same in the engine file of `in`.
  static tRecordFile bindIn(ILogicalFileMgr* in, bool byteUnits, int lf = 0, bool* opened = nullptr);
  // A pack whose stored form is exactly `size` bytes (at least 4), filled
  // from `seed`.
  CInterfacePtr<IPack> pack(unsigned size, int seed = 1);
  // The stored bytes of record `id`, or "" with *error the failure's.
  std::string record(const tRecordFile& file, int id, unsigned* error = nullptr);
  // The header's seven words, and five words of the entry at byte `offset`.
  std::vector<u32> words(int lf, u64 offset, int count);
  void storeWords(int lf, u64 offset, const std::vector<u32>& values);
  u64 freeBytes(const tRecordFile& file);

  tPhysicalFile catalogFile;
  CInterfacePtr<ILogicalFileMgr> manager;
  CDamageRecorder damage;
  bool locked = false;
};

#endif  // VLDBENGINE_TESTS_RECORD_FILE_TEST_SUPPORT_H
