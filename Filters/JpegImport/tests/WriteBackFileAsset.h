// A real file as the asset of a write-back test, made with the bytes the
// test gives and removed with the asset.

#ifndef JPEG_IMPORT_TESTS_WRITE_BACK_FILE_ASSET_H
#define JPEG_IMPORT_TESTS_WRITE_BACK_FILE_ASSET_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "ScriptedSubFilters.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

// The modification date a test file is made with.
constexpr u32 kTestFileDate = 1000000000;

// A real file as an asset: its data stream is a file stream of the
// components (opened for writing through a CFaultyStream), its dates the
// file's, set through utimensat; `readOnly` refuses the writing open.
class CFileAsset final : public CDatedAssetStub {
 public:
  CFileAsset(std::string path, const std::string& bytes) : path(std::move(path)) {
    std::ofstream(this->path, std::ios::binary | std::ios::trunc) << bytes;
    setModified(kTestFileDate);
  }
  ~CFileAsset() { std::remove(path.c_str()); }

  std::string bytes() const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  u32 modifiedDate() const {
    struct stat status = {};
    return stat(path.c_str(), &status) == 0 ? u32(status.st_mtime) : 0;
  }
  void setModified(u32 date) const {
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(date), 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
  }

  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** out) override {
    *out = nullptr;
    if (mode != 0 && readOnly) return kcomFailure;
    osFileSpec location(path.c_str());
    CInterfacePtr<IDataStream> file;
    if (createFileStreamInstance(&location, 0, mode != 0, &file) != kcomSuccess || !file) return kcomFailure;
    if (mode == 0) {
      *out = file.detach();
      return kcomSuccess;
    }
    faulty = std::make_unique<CFaultyStream>(file);
    faulty->failingAfter = failingAfter;
    faulty->failingSize = failingSize;
    faulty->AddRef();
    *out = faulty.get();
    return kcomSuccess;
  }
  tResultCode getAssetDates(unsigned* created, unsigned* modified) override {
    *created = 0;
    *modified = modifiedDate();
    return kcomSuccess;
  }
  const std::string path;
  bool readOnly = false;
  std::optional<u64> failingAfter;
  bool failingSize = false;
  std::unique_ptr<CFaultyStream> faulty;

 private:
  tResultCode setDates(u32, u32 modified) override {
    if (modified) setModified(modified);
    return kcomSuccess;
  }
};

#endif  // JPEG_IMPORT_TESTS_WRITE_BACK_FILE_ASSET_H
