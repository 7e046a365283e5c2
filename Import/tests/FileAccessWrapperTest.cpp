// CFileAccessWrapper and CDataStreamWrapper over files of a private folder
// reached through the POSIX file store of its built module: what the
// wrapper hands on, and when the file it wraps goes away. A small double
// that answers IUnixFileAssetAccess but not IUnixFileAssetAccess2 shows the
// wrapper's own UTF-8 path forms.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "AssetAccessStub.h"
#include "CFileAccessWrapper.h"
#include "CInterfacePtr.h"
#include "CXString.h"
#include "IAssetAccess.h"
#include "IDataStream.h"
#include "PosixFileAsset.h"
#include "TestFolder.h"
#include "TestUnknown.h"
#include "uStringUtils.h"

namespace {

typedef CInterfacePtr<IAssetAccess> tAccessRef;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "";
  uStringDispose(units);
  return text;
}

// A file access with a UTF-16 path only, which counts its deletions.
class CPathOnlyFile final : public CTestCounted<CAssetAccessStub>, public IUnixFileAssetAccess {
 public:
  explicit CPathOnlyFile(std::string path) : CTestCounted(IID_IAssetAccess), path(std::move(path)) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnixFileAssetAccess) return CTestCounted::QueryInterface(iid, out);
    *out = static_cast<IUnixFileAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }
  int hasDataStream() override { return 0; }
  tResultCode deleteAsset() override {
    ++deletions;
    return kcomSuccess;
  }
  tResultCode getPathname(unsigned short** units) override {
    return comResultOf(CXString(path.c_str()).getNewUString(units));
  }
  tResultCode setPathname(unsigned short* units) override {
    path = CXString(units).getUTF8String();
    return kcomSuccess;
  }
  u32 references() const { return count(); }

  std::string path;
  int deletions = 0;

 private:
  void released(u32) override {}
};

// An asset with no file behind it.
class CNoFile final : public CTestCounted<CAssetAccessStub> {
 public:
  CNoFile() : CTestCounted(IID_IAssetAccess) {}
  int hasDataStream() override { return 0; }

 private:
  void released(u32) override {}
};

class FileAccessWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    ASSERT_NE(nullptr, posixStore());
  }

  // A file of the folder with `bytes`, and its POSIX access.
  tAccessRef file(const std::string& name, const std::string& bytes = "temporary copy") {
    folder.writeFile(name, bytes);
    return fileAsset(folder.path(name));
  }
  static tAccessRef wrap(IAssetAccess* access, int deleteOnRelease) {
    tAccessRef wrapper;
    EXPECT_EQ(kcomSuccess, CFileAccessWrapper::createFileAccessWrapper(access, deleteOnRelease, &wrapper));
    return wrapper;
  }

  TestFolder folder;
};

TEST_F(FileAccessWrapperTest, WrapsOnlyAPosixFileAccess) {
  CNoFile noFile;
  for (IAssetAccess* access : {static_cast<IAssetAccess*>(nullptr), static_cast<IAssetAccess*>(&noFile)}) {
    IAssetAccess* out = nullptr;
    EXPECT_EQ(kcomFailure, CFileAccessWrapper::createFileAccessWrapper(access, 1, &out));
    EXPECT_EQ(nullptr, out);
  }
  IDataStream* stream = nullptr;
  tAccessRef copy = file("copy");
  EXPECT_EQ(kcomFailure, CDataStreamWrapper::createDataStreamWrapper(copy, nullptr, &stream));
  EXPECT_EQ(nullptr, stream);
}

TEST_F(FileAccessWrapperTest, BehavesAsTheFileItWraps) {
  tAccessRef copy = file("slides.ppt", "presentation bytes");
  tAccessRef wrapper = wrap(copy, 0);
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, wrapper->getNameInContainer(&name));
  EXPECT_EQ("slides.ppt", takeText(name));
  int same = 0;
  ASSERT_EQ(kcomSuccess, wrapper->isSameAsset(copy, &same));
  EXPECT_NE(0, same);
  EXPECT_EQ(copy->hasDataStream(), wrapper->hasDataStream());

  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, wrapper->getDataStream(0, &stream));
  char bytes[18] = {};
  ASSERT_EQ(kcomSuccess, stream->read(bytes, sizeof bytes));
  EXPECT_EQ("presentation bytes", std::string(bytes, sizeof bytes));
  EXPECT_NE(kcomSuccess, stream->read(bytes, 1));
  stream = nullptr;

  ASSERT_EQ(kcomSuccess, wrapper->getDataStream(1, &stream));
  ASSERT_EQ(kcomSuccess, stream->write("new", 3));
  ASSERT_EQ(kcomSuccess, stream->flush());
  stream = nullptr;
  EXPECT_EQ("new", TestFolder::read(folder.path("slides.ppt")).substr(0, 3));

  // A stream the file cannot give fails with the file's own result.
  CPathOnlyFile pathOnly(folder.path("slides.ppt"));
  tAccessRef streamless = wrap(&pathOnly, 0);
  for (int fork = 0; fork < 2; ++fork) {
    IDataStream* none = nullptr;
    EXPECT_EQ(kcomNotImplemented, fork ? streamless->getRsrcStream(0, &none) : streamless->getDataStream(0, &none));
    EXPECT_EQ(nullptr, none);
  }
}

TEST_F(FileAccessWrapperTest, TheFileGoesWithTheLastReader) {
  // Releasing the wrapper while a stream is open keeps the file; the stream
  // holds the wrapper, and releasing it deletes the file.
  tAccessRef wrapper = wrap(file("copy"), 1);
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, wrapper->getDataStream(0, &stream));
  wrapper = nullptr;
  EXPECT_TRUE(exists(folder.path("copy")));
  char first = 0;
  EXPECT_EQ(kcomSuccess, stream->read(&first, 1));
  EXPECT_EQ('t', first);
  stream = nullptr;
  EXPECT_FALSE(exists(folder.path("copy")));

  // Without the flag the file stays.
  wrap(file("kept"), 0);
  EXPECT_TRUE(exists(folder.path("kept")));
}

TEST_F(FileAccessWrapperTest, DeletesOnceWhenAskedBeforeRelease) {
  tAccessRef wrapper = wrap(file("copy"), 1);
  ASSERT_EQ(kcomSuccess, wrapper->deleteAsset());
  EXPECT_FALSE(exists(folder.path("copy")));
  // A file made at the same path afterwards is not the wrapper's to delete.
  folder.writeFile("copy", "someone else's");
  wrapper = nullptr;
  EXPECT_TRUE(exists(folder.path("copy")));

  CPathOnlyFile counted(folder.path("counted"));
  wrap(&counted, 1);
  EXPECT_EQ(1, counted.deletions);
  EXPECT_EQ(1u, counted.references());
}

TEST_F(FileAccessWrapperTest, GivesAndTakesThePathInBothForms) {
  const std::string path = folder.path("caf\xC3\xA9.ppt");
  // The POSIX access answers both forms itself; the double only UTF-16, so
  // the wrapper converts.
  tAccessRef posix = file("caf\xC3\xA9.ppt");
  CPathOnlyFile pathOnly(path);
  for (IAssetAccess* access : {static_cast<IAssetAccess*>(posix), static_cast<IAssetAccess*>(&pathOnly)}) {
    tAccessRef wrapper = wrap(access, 0);
    CInterfacePtr<IUnixFileAssetAccess> wide;
    CInterfacePtr<IUnixFileAssetAccess2> narrow;
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IUnixFileAssetAccess, reinterpret_cast<void**>(&wide)));
    ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&narrow)));
    unsigned short* units = nullptr;
    ASSERT_EQ(kcomSuccess, wide->getPathname(&units));
    EXPECT_EQ(path, takeText(units));
    char buffer[4096] = {};
    ASSERT_EQ(kcomSuccess, narrow->getPathname(buffer, sizeof buffer));
    EXPECT_EQ(path, std::string(buffer));
  }

  tAccessRef wrapper = wrap(&pathOnly, 0);
  CInterfacePtr<IUnixFileAssetAccess2> narrow;
  ASSERT_EQ(kcomSuccess, wrapper->QueryInterface(IID_IUnixFileAssetAccess2, reinterpret_cast<void**>(&narrow)));
  char moved[] = "/elsewhere/d\xC3\xA9j\xC3\xA0.ppt";
  ASSERT_EQ(kcomSuccess, narrow->setPathname(moved));
  EXPECT_EQ(std::string(moved), pathOnly.path);
  // A short buffer gets a cut, terminated path.
  char shortBuffer[6];
  std::fill(std::begin(shortBuffer), std::end(shortBuffer), 'x');
  ASSERT_EQ(kcomSuccess, narrow->getPathname(shortBuffer, sizeof shortBuffer));
  EXPECT_EQ("/else", std::string(shortBuffer));
}

}  // namespace
