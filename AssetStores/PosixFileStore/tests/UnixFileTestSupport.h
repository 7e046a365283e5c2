// What the tests of the POSIX file access and parser share: accesses made
// by path, their texts in UTF-8, and the folder tree each test makes.

#ifndef POSIX_FILE_STORE_TESTS_UNIX_FILE_TEST_SUPPORT_H
#define POSIX_FILE_STORE_TESTS_UNIX_FILE_TEST_SUPPORT_H

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IAssetAccess.h"
#include "TestFolder.h"
#include "UnixFileAssetAccess.h"
#include "uStringUtils.h"

typedef CInterfacePtr<IAssetAccess> tAccessRef;

// A NUL-terminated UTF-16 text of UTF-8 `text`.
inline std::vector<unsigned short> utf16(const std::string& text) {
  const CXString converted(text.c_str());
  unsigned short* units = nullptr;
  EXPECT_TRUE(converted.getNewUString(&units));
  std::vector<unsigned short> copy(units, units + uStringLength(units) + 1);
  uStringDispose(units);
  return copy;
}

// The UTF-8 form of a text handed out by an access, which is disposed.
inline std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getCharBuf() : "";
  uStringDispose(units);
  return text;
}

// The access of `path`, null when it cannot be made.
inline tAccessRef accessOf(const std::string& path, IOptions* options = nullptr) {
  tAccessRef access;
  createAssetAccessFromPathname(options, path.c_str(), nullptr, &access);
  return access;
}

// The access's path through IUnixFileAssetAccess2.
inline std::string pathOf(IAssetAccess* access) {
  CInterfacePtr<IUnixFileAssetAccess2> file;
  if (access->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&file)) != kcomSuccess) return "";
  char path[kofiPathBufferSize];
  return file->getPathname(path, sizeof path) == kcomSuccess ? path : "";
}

inline CInterfacePtr<IAssetAccess4> access4Of(IAssetAccess* access) {
  CInterfacePtr<IAssetAccess4> further;
  EXPECT_EQ(kcomSuccess, access->QueryInterface(IID_IAssetAccess4, reinterpret_cast<void**>(&further)));
  return further;
}

inline bool entryExists(const std::string& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

#endif  // POSIX_FILE_STORE_TESTS_UNIX_FILE_TEST_SUPPORT_H
