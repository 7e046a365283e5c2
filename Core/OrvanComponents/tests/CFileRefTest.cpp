// File references (createFileRefInstance): paths, files and folders through
// the base library, temporary files, the streams they open and their pack
// form, also read by another process.

#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "ComponentTestSupport.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IFileRef.h"
#include "IObjectPack.h"
#include "OrvanComponentsTestSupport.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uerErrors.h"

namespace {

typedef CInterfacePtr<IFileRef> tFileRefRef;
typedef CInterfacePtr<IDataStream> tStreamRef;

constexpr unsigned kMalformed = 1003;
constexpr unsigned kNotFound = 2008;
constexpr unsigned kExists = 2011;
constexpr unsigned kPermission = 2006;
constexpr unsigned kNotKnown = 0xFFFFFFFFu;

tFileRefRef newRef() {
  tFileRefRef ref;
  EXPECT_EQ(kcomSuccess, createFileRefInstance(&ref));
  return ref;
}

tFileRefRef refTo(const std::string& path) {
  tFileRefRef ref = newRef();
  const CXString text(path.c_str());
  EXPECT_EQ(kcomSuccess, ref->setNativePath(&text));
  return ref;
}

// The reference's path, or "failed".
std::string pathOf(IFileRef* ref) {
  CXString path;
  return comFailed(ref->getNativePath(&path)) ? "failed" : utf8Of(path);
}

// Whether the reference is temporary: fileExists refuses temporary ones.
bool isTemporary(IFileRef* ref) {
  int exists = 0;
  const bool refused = comFailed(ref->fileExists(&exists));
  uerResetError();
  return refused;
}

// Whether `path` is "/tmp/" + prefix + the 36 characters of a GUID's text
// form without braces + ".tmp".
bool isTempName(const std::string& path, const std::string& prefix) {
  const std::string start = "/tmp/" + prefix, end = ".tmp";
  if (path.size() != start.size() + 36 + end.size() || path.rfind(start, 0) != 0 ||
      path.compare(path.size() - end.size(), end.size(), end) != 0) {
    return false;
  }
  for (size_t i = 0; i < 36; ++i) {
    const char c = path[start.size() + i];
    if (i == 8 || i == 13 || i == 18 || i == 23 ? c != '-' : !std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

mode_t permissionsOf(const std::string& path) {
  struct stat status = {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

class FileRef : public OrvanComponentsTest {
 protected:
  // The test's folder, with its symbolic links resolved as references
  // resolve them, and a path in it.
  std::string root() {
    char resolved[PATH_MAX];
    return realpath(folder.path().c_str(), resolved) ? resolved : folder.path();
  }
  std::string pathIn(const std::string& name) { return root() + "/" + name; }
  std::string makeFile(const std::string& name, const std::string& bytes) {
    const std::string path = pathIn(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  TestFolder folder;
};

TEST_F(FileRef, AMissingFileIsCreatedOnceWithOwnerRights) {
  const std::string path = pathIn("a.txt");
  const tFileRefRef ref = refTo(path);
  EXPECT_EQ(path, pathOf(ref));
  CXString resolved;
  EXPECT_EQ(kcomFailure, ref->resolvePath(&resolved));
  EXPECT_EQ(kNotFound, takeErrorDetails().number);
  int exists = 1;
  EXPECT_EQ(kcomSuccess, ref->fileExists(&exists));
  EXPECT_EQ(0, exists);
  EXPECT_EQ(0u, takeErrorDetails().number);

  ASSERT_EQ(kcomSuccess, ref->createFile());
  EXPECT_EQ(0600u, permissionsOf(path));
  EXPECT_EQ("", readFile(path));
  osFileSpec fileSpec;
  EXPECT_EQ(kcomSuccess, ref->resolveNativeFileSpec(&fileSpec));
  EXPECT_EQ(path, utf8Of(fileSpec));
  CXString name;
  EXPECT_EQ(kcomSuccess, ref->getFileName(&name));
  EXPECT_EQ("a.txt", utf8Of(name));
  EXPECT_EQ(kcomSuccess, ref->fileExists(&exists));
  EXPECT_EQ(1, exists);
  EXPECT_EQ(kcomFailure, ref->createFile());
  EXPECT_EQ(kExists, takeErrorDetails().number);

  ASSERT_EQ(kcomSuccess, ref->deleteFile());
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(kcomFailure, ref->deleteFile());
  EXPECT_EQ(kNotFound, takeErrorDetails().number);
  tStreamRef stream;
  EXPECT_EQ(kcomFailure, ref->openFile(kFileAccessRead, &stream));
  EXPECT_EQ(kNotFound, takeErrorDetails().number);
  EXPECT_EQ(nullptr, static_cast<IDataStream*>(stream));
}

TEST_F(FileRef, EveryFileOperationNeedsAPath) {
  const tFileRefRef ref = newRef();
  CXString text;
  osFileSpec fileSpec;
  unsigned number = 0;
  int flag = 0;
  tStreamRef stream;
  tFileRefRef folderRef;
  const CXString name("b");
  const std::function<tResultCode()> operations[] = {
      [&] { return ref->getNativePath(&text); },
      [&] { return ref->resolvePath(&text); },
      [&] { return ref->resolveNativeFileSpec(&fileSpec); },
      [&] { return ref->getFileName(&text); },
      [&] { return ref->getDiskSpace(&number); },
      [&] { return ref->createFile(); },
      [&] { return ref->fileExists(&flag); },
      [&] { return ref->deleteFile(); },
      [&] { return ref->openFile(kFileAccessRead, &stream); },
      [&] { return ref->fileIsOpen(&flag); },
      [&] { return ref->mayOpenForWrite(&flag); },
      [&] { return ref->setFileInfo(0, 0, 0, 0); },
      [&] { return ref->getDirectory(&folderRef); },
      [&] { return ref->appendFileOrFolder(&name); },
      [&] { return ref->createDir(); },
  };
  for (unsigned index = 0; index < std::size(operations); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(kcomFailure, operations[index]());
    EXPECT_EQ(kMalformed, takeErrorDetails().number);
  }
  // The file information not known here is written also on failure.
  unsigned first = 0, modified = 7, third = 0, fourth = 0;
  EXPECT_EQ(kcomFailure, ref->getFileInfo(&first, &modified, &third, &fourth));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  EXPECT_EQ(kNotKnown, first);
  EXPECT_EQ(7u, modified);
  EXPECT_EQ(kNotKnown, third);
  EXPECT_EQ(kNotKnown, fourth);
  EXPECT_EQ(kcomSuccess, ref->setUnbuffered());
}

TEST_F(FileRef, ATemporaryFileInTmpGoesWithItsLastStream) {
  tFileRefRef ref = newRef();
  ASSERT_EQ(kcomSuccess, ref->createAsTempFile(nullptr));
  const std::string path = pathOf(ref);
  EXPECT_TRUE(isTempName(path, "Orvan")) << path;
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ("", readFile(path));
  EXPECT_EQ(0600u, permissionsOf(path));

  tStreamRef stream;
  ASSERT_EQ(kcomSuccess, ref->openFile(kFileAccessReadWrite, &stream));
  ASSERT_EQ(kcomSuccess, stream->write("tmp", 3));
  ref = nullptr;  // the reference's own release leaves the file
  EXPECT_EQ("tmp", readFile(path));
  stream = nullptr;
  EXPECT_FALSE(std::filesystem::exists(path));
  std::filesystem::remove(path);
}

TEST_F(FileRef, ATemporaryPrefixStaysInTmp) {
  const tFileRefRef ref = newRef();
  const CXString prefix("Pre");
  ASSERT_EQ(kcomSuccess, ref->createAsTempFile(&prefix));
  const std::string path = pathOf(ref);
  EXPECT_TRUE(isTempName(path, "Pre")) << path;
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(kcomSuccess, ref->deleteFile());

  for (const char* escaping : {"../etc/x", "a/b", "/"}) {
    SCOPED_TRACE(escaping);
    const tFileRefRef refused = newRef();
    const CXString text(escaping);
    EXPECT_EQ(kcomFailure, refused->createAsTempFile(&text));
    EXPECT_EQ(10u, takeErrorDetails().number);
    EXPECT_EQ("failed", pathOf(refused));
    uerResetError();
  }
}

TEST_F(FileRef, ATemporaryReferenceAnswersForNoFile) {
  const std::string path = pathIn("temp");
  const tFileRefRef ref = refTo(path);
  ASSERT_EQ(kcomSuccess, ref->createAsTempFile(nullptr));
  EXPECT_EQ(path, pathOf(ref));
  EXPECT_TRUE(std::filesystem::exists(path));

  int flag = 0;
  EXPECT_EQ(kcomFailure, ref->fileExists(&flag));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  EXPECT_EQ(1, flag);
  flag = 1;
  EXPECT_EQ(kcomFailure, ref->fileIsOpen(&flag));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  EXPECT_EQ(0, flag);
  // Not even asked of the file: it may not be writable at all.
  chmod(path.c_str(), 0400);
  EXPECT_EQ(kcomSuccess, ref->mayOpenForWrite(&flag));
  EXPECT_EQ(1, flag);

  // Creating it again fails: the file exists.
  EXPECT_EQ(kcomFailure, ref->createAsTempFile(nullptr));
  EXPECT_EQ(kExists, takeErrorDetails().number);

  tStreamRef stream;
  ASSERT_EQ(kcomSuccess, ref->openFile(kFileAccessRead, &stream));
  EXPECT_TRUE(std::filesystem::exists(path));
  stream = nullptr;
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileRef, PathsGrowAndShrinkAtSlashes) {
  for (const char* start : {"x", "x/"}) {
    SCOPED_TRACE(start);
    const tFileRefRef ref = refTo(pathIn(start));
    const CXString name("b"), empty("");
    ASSERT_EQ(kcomSuccess, ref->appendFileOrFolder(&name));
    EXPECT_EQ(pathIn("x/b"), pathOf(ref));
    ASSERT_EQ(kcomSuccess, ref->appendFileOrFolder(&empty));
    EXPECT_EQ(pathIn("x/b"), pathOf(ref));
  }

  // The folder of a temporary reference is an ordinary one.
  const std::string file = makeFile("file", "");
  const tFileRefRef ref = refTo(file);
  ASSERT_EQ(kcomFailure, ref->createAsTempFile(nullptr));  // the file exists
  uerResetError();
  ASSERT_TRUE(isTemporary(ref));
  tFileRefRef parent;
  ASSERT_EQ(kcomSuccess, ref->getDirectory(&parent));
  EXPECT_EQ(root(), pathOf(parent));
  EXPECT_FALSE(isTemporary(parent));
  tFileRefRef inner = refTo(pathIn("x/b")), outer;
  ASSERT_EQ(kcomSuccess, inner->getDirectory(&outer));
  EXPECT_EQ(pathIn("x"), pathOf(outer));
}

TEST_F(FileRef, FileTimesAreTheModificationTime) {
  const std::string path = makeFile("file", "t");
  const tFileRefRef ref = refTo(path);
  unsigned first = 0, modified = 0, third = 0, fourth = 0;
  ASSERT_EQ(kcomSuccess, ref->getFileInfo(&first, &modified, &third, &fourth));
  struct stat status = {};
  stat(path.c_str(), &status);
  EXPECT_EQ(unsigned(status.st_mtime), modified);
  EXPECT_EQ(kNotKnown, first);
  EXPECT_EQ(kNotKnown, third);
  EXPECT_EQ(kNotKnown, fourth);

  ASSERT_EQ(kcomSuccess, ref->setFileInfo(5, 1000000000u, 6, 7));
  stat(path.c_str(), &status);
  EXPECT_EQ(1000000000, status.st_mtime);
  EXPECT_EQ(1000000000, status.st_atime);
  ASSERT_EQ(kcomSuccess, ref->getFileInfo(nullptr, &modified, nullptr, nullptr));
  EXPECT_EQ(1000000000u, modified);

  const tFileRefRef missing = refTo(pathIn("missing"));
  third = 0;
  EXPECT_EQ(kcomFailure, missing->getFileInfo(nullptr, &modified, &third, nullptr));
  EXPECT_EQ(kNotFound, takeErrorDetails().number);
  EXPECT_EQ(kNotKnown, third);
  EXPECT_EQ(kcomFailure, missing->setFileInfo(0, 1, 0, 0));
  EXPECT_EQ(kNotFound, takeErrorDetails().number);
}

TEST_F(FileRef, StreamsOpenWithTheAccessAsked) {
  const std::string path = makeFile("file", "abc");
  const tFileRefRef ref = refTo(path);
  const struct {
    tFileAccessPermissions access;
    bool writable;
  } cases[] = {{kFileAccessRead, false},
               {kFileAccessReadWrite, true},
               {kFileAccessWrite, true},
               {kFileAccessOwnReadWrite, true},
               {tFileAccessPermissions(7), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.access));
    int open = 1;
    ASSERT_EQ(kcomSuccess, ref->fileIsOpen(&open));
    EXPECT_EQ(0, open);
    tStreamRef stream;
    ASSERT_EQ(kcomSuccess, ref->openFile(c.access, &stream));
    EXPECT_EQ(c.writable, !comFailed(stream->write("x", 1)));
    uerResetError();
    ASSERT_EQ(kcomSuccess, ref->fileIsOpen(&open));
    EXPECT_EQ(1, open);
  }
  EXPECT_EQ("xbc", readFile(path));

  int may = 0;
  ASSERT_EQ(kcomSuccess, ref->mayOpenForWrite(&may));
  EXPECT_EQ(1, may);
  chmod(path.c_str(), 0444);
  ASSERT_EQ(kcomSuccess, ref->mayOpenForWrite(&may));
  EXPECT_EQ(0, may);
  EXPECT_EQ(0u, takeErrorDetails().number);
  tStreamRef stream;
  EXPECT_EQ(kcomFailure, ref->openFile(kFileAccessReadWrite, &stream));
  EXPECT_EQ(kPermission, takeErrorDetails().number);
}

TEST_F(FileRef, FoldersAndTheirVolume) {
  const tFileRefRef ref = refTo(pathIn("folder"));
  ASSERT_EQ(kcomSuccess, ref->createDir());
  EXPECT_TRUE(std::filesystem::is_directory(pathIn("folder")));
  EXPECT_EQ(kcomFailure, ref->createDir());
  EXPECT_EQ(kExists, takeErrorDetails().number);
  unsigned space = 0;
  ASSERT_EQ(kcomSuccess, ref->getDiskSpace(&space));
  EXPECT_GT(space, 0u);
}

TEST_F(FileRef, ThePackFormCarriesThePathAndTheTemporaryFlag) {
  CInterfacePtr<IObjectPack> empty;
  ASSERT_EQ(kcomSuccess,
            comGetFramework()->CoCreateInstance(CLSID_CFileRef, IID_IObjectPack, reinterpret_cast<void**>(&empty)));
  tPackRef form;
  ASSERT_EQ(kcomSuccess, empty->getPack(&form));
  unsigned count = 0;
  int temporary = 1;
  form->countItems(&count);
  EXPECT_EQ(1u, count);
  EXPECT_EQ(kcomSuccess, form->getBool("Temp"_4cc, &temporary));
  EXPECT_EQ(0, temporary);

  // A pack without 'File' takes the path away.
  const tFileRefRef ref = refTo(makeFile("file", ""));
  CInterfacePtr<IObjectPack> objectPack;
  ASSERT_EQ(kcomSuccess, ref->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&objectPack)));
  ASSERT_EQ(kcomSuccess, objectPack->initFromPack(form));
  EXPECT_EQ("failed", pathOf(ref));
  uerResetError();

  // A temporary reference with a path comes back whole.
  const tFileRefRef temp = refTo(pathIn("temp"));
  ASSERT_EQ(kcomSuccess, temp->createAsTempFile(nullptr));
  CInterfacePtr<IObjectPack> tempPack;
  ASSERT_EQ(kcomSuccess, temp->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&tempPack)));
  ASSERT_EQ(kcomSuccess, tempPack->getPack(&form));
  unsigned type = 0, size = 0;
  EXPECT_EQ(kcomSuccess, form->getItemInfo("File"_4cc, &type, &size));
  EXPECT_EQ("reco"_4cc, type);
  ASSERT_EQ(kcomSuccess, objectPack->initFromPack(form));
  EXPECT_EQ(pathIn("temp"), pathOf(ref));
  EXPECT_TRUE(isTemporary(ref));

  // Without 'Temp' the pack is refused, and the path is gone all the same;
  // a 'File' that is no record is refused.
  tPackRef noFlag = newPack(), notARecord = newPack();
  tPackRef record;
  ASSERT_EQ(kcomSuccess, form->getPack("File"_4cc, &record));
  noFlag->putPack("File"_4cc, record);
  EXPECT_EQ(kcomFailure, objectPack->initFromPack(noFlag));
  EXPECT_NE(0u, takeErrorDetails().number);
  EXPECT_EQ("failed", pathOf(ref));
  uerResetError();
  notARecord->putBool("Temp"_4cc, 0);
  notARecord->putLong("File"_4cc, 1);
  EXPECT_EQ(kcomFailure, objectPack->initFromPack(notARecord));
  EXPECT_EQ(kMalformed, takeErrorDetails().number);
  EXPECT_EQ(kcomFailure, objectPack->initFromPack(nullptr));
  EXPECT_EQ(10u, takeErrorDetails().number);
}

TEST_F(FileRef, AnotherProcessRestoresAReferenceFromItsPack) {
  const tFileRefRef plain = refTo(pathIn("plain")), temp = refTo(pathIn("temp")), none = newRef();
  ASSERT_EQ(kcomSuccess, temp->createAsTempFile(nullptr));
  const struct {
    IFileRef* ref;
    std::string restored;
  } cases[] = {{plain, pathIn("plain") + "\n0\n"}, {temp, pathIn("temp") + "\n1\n"}, {none, "-\n0\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.restored);
    CInterfacePtr<IObjectPack> objectPack;
    ASSERT_EQ(kcomSuccess, c.ref->QueryInterface(IID_IObjectPack, reinterpret_cast<void**>(&objectPack)));
    tPackRef form;
    ASSERT_EQ(kcomSuccess, objectPack->getPack(&form));
    ASSERT_EQ(kcomSuccess, form->swap(1));
    std::ofstream(folder.path("ref.pack"), std::ios::binary) << bytesOf(form);
    ASSERT_EQ(0, runPackExchangeReader("fileref", folder.path("ref.pack"), folder.path("ref.txt")));
    EXPECT_EQ(c.restored, readFile(folder.path("ref.txt")));
  }
}

}  // namespace
