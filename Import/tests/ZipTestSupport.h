// What the ZIP format tests share: archives made by Info-ZIP zip and by
// Python's zipfile in a test folder, streams over files and bytes, the
// candidate key of a password (the key initialisation of the ZIP
// application note: the three start words updated with each password
// byte), and the entry list read from a stream.

#ifndef IMPORT_TESTS_ZIP_TEST_SUPPORT_H
#define IMPORT_TESTS_ZIP_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ByteTestSupport.h"
#include "CInterfacePtr.h"
#include "TestFolder.h"
#include "ZipCrypt.h"
#include "ZipUtils.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"

inline tDecryptionKey keyFromPassword(const std::string& password) {
  tDecryptionKey key{0x12345678u, 0x23456789u, 0x34567890u};
  for (char c : password) updateKey(&key, u8(c));
  return key;
}

// Runs a shell command in `folder`; true when it exits with 0.
inline bool runIn(const TestFolder& folder, const std::string& command) {
  const std::string line = "cd '" + folder.root() + "' && " + command;
  const int status = std::system(line.c_str());
  EXPECT_EQ(0, status) << line;
  return status == 0;
}

// Runs a Python 3 script in `folder` (zipfile makes the archives the other
// tools cannot).
inline bool pythonIn(const TestFolder& folder, const std::string& script) {
  folder.writeFile("make.py", "import zipfile, struct, os\n" + script);
  return runIn(folder, "/usr/bin/python3 make.py");
}

inline CInterfacePtr<IDataStream> fileStream(const std::string& path, int writable = 0) {
  osFileSpec file(path.c_str());
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createFileStreamInstance(&file, 0, writable, &stream)) << path;
  return stream;
}

inline CInterfacePtr<IDataStream> memoryStream(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (stream && !bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

// The entry's stored bytes (behind any encryption header).
inline std::string storedBytes(tZipEntry& entry) { return entry.dataStream ? streamBytes(entry.dataStream) : ""; }

#endif  // IMPORT_TESTS_ZIP_TEST_SUPPORT_H
