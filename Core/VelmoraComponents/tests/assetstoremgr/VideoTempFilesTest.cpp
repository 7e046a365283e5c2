// The video readers' cached temporary files through a session's real
// asset-store manager with the POSIX file store, whose temporary folder is
// a private one of the test (TMPDIR): an extraction and the files it
// leaves, finding them again by source and, in a second process, by kept
// settings, a twin of an earlier extraction, failed writes, and the files
// that are not trusted (wrong content, size, mode or owner), in the
// manager's folder and in the owner-only folder made when that is shared.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "IDataStream.h"
#include "TmpFileHandling.h"
#include "assetstoremgr/AssetStoreMgrTestSupport.h"
#include "assetstoremgr/TempFileTestLookups.h"
#include "osFileSpec.h"

namespace video_temp_files_test {

namespace fs = std::filesystem;

// An MPEG elementary stream's start and some payload.
const std::string kExtracted = std::string("\x00\x00\x01\xB3", 4) + "sixteen-byte-pay" + std::string(40, 'p');
// The source video: the fingerprint of its reference name takes every
// second byte.
const std::string kSource = "0123456789ABCDEF";

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const fs::path& path, const std::string& bytes, mode_t mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  ASSERT_EQ(0, chmod(path.c_str(), mode));
}

std::string inverted(std::string bytes) {
  for (char& ch : bytes) ch = char(~u8(ch));
  return bytes;
}

u32 hashOf(const std::string& bytes) {
  u32 code = CTmpFileHandling::kHashStart;
  CTmpFileHandling::hash(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), &code);
  return code;
}

std::string finalName(const std::string& bytes, const char* ext = "mpg") {
  CXString name;
  EXPECT_EQ(1, CTmpFileHandling::buildTempFileName(hashOf(bytes), bytes.size(), ext, &name));
  return name.getUTF8String();
}

class VideoTempFiles : public AssetStoreMgrTest {
 protected:
  VideoTempFiles() { m_storeModules = {POSIX_FILE_STORE_MODULE}; }

  void SetUp() override {
    AssetStoreMgrTest::SetUp();
    char pattern[] = "/tmp/velmora-video-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    m_root = pattern;
    m_temporary = m_root / "temporary";
    m_cache = m_temporary;
    fs::create_directory(m_temporary);
    ASSERT_EQ(0, chmod(m_temporary.c_str(), 0700));
    writeFile(m_root / "clip.mxf", kSource, 0644);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_root, ignored);
    AssetStoreMgrTest::TearDown();
  }

  // Runs `body` in a session of its own process whose manager's temporary
  // folder is the test's, with the source video's access.
  void withManager(const std::function<void(IAssetStoreMgr*, IAssetAccess*)>& body) {
    withSession({{"Video", {}, {}, {}, {}, {}}}, false, [&](tSession& s) {
      ASSERT_EQ(0, setenv("TMPDIR", m_temporary.c_str(), 1));
      const CInterfacePtr<IAssetStoreMgr> manager = s.manager("Video");
      ASSERT_TRUE(manager);
      osFileSpec path((m_root / "clip.mxf").c_str());
      CInterfacePtr<IAssetAccess> source;
      ASSERT_EQ(kcomSuccess, manager->createNativeFileAssetAccess(&path, &source));
      body(manager, source);
      unsetenv("TMPDIR");
    });
  }

  // The protocol with a writer of `bytes` that counts its calls and checks
  // that it writes the new "VlmVideo" file of `folder`.
  int extract(IAssetStoreMgr* manager, IAssetAccess* source, tTmpFileSettings* kept, CTempFileInfo* info,
              const std::string& bytes = kExtracted, int result = 1) {
    return CTmpFileHandling::extract(
        manager, source, "mpg", kept, info, [&](IDataStream* stream, u32* hash, u64* length) {
          ++m_writes;
          EXPECT_TRUE(namesIn(m_cache).count("VlmVideo.mpg"));
          if (stream->write(bytes.data(), bytes.size()) != kcomSuccess) return 0;
          CTmpFileHandling::hash(reinterpret_cast<const u8*>(bytes.data()), bytes.size(), hash);
          *length += bytes.size();
          return result;
        });
  }

  fs::path m_root, m_temporary;
  // Where the cache keeps its files: the temporary folder while only the
  // user may enter it.
  fs::path m_cache;
  int m_writes = 0;
};

// The reference name of kSource: the bytes at 2, 4 … 14 in hexadecimal,
// then its size.
const std::string kReferenceName =
    "32343638414345"
    "0000000000000010.tmp";

TEST_F(VideoTempFiles, AnExtractionIsRenamedRecordedAndFoundAgainBySource) {
  withManager([&](IAssetStoreMgr* manager, IAssetAccess* source) {
    CXString name;
    ASSERT_EQ(1, CTmpFileHandling::buildReferenceFileName(source, CTmpFileHandling::kNoExtraValue, &name));
    EXPECT_EQ(kReferenceName, name.getUTF8String());

    CTempFileInfo info;
    tTmpFileSettings kept;
    ASSERT_EQ(1, extract(manager, source, &kept, &info));
    EXPECT_EQ(1, m_writes);
    const std::string final = finalName(kExtracted);
    EXPECT_EQ((std::set<std::string>{final, kReferenceName}), namesIn(m_temporary));
    EXPECT_EQ((m_temporary / final).string(), pathOf(info.peekAssetAccess()));
    EXPECT_EQ(kExtracted, fileBytes(m_temporary / final));
    EXPECT_EQ(inverted(final), fileBytes(m_temporary / kReferenceName));
    EXPECT_EQ(hashOf(kExtracted), kept.hashCode);
    EXPECT_EQ(kExtracted.size(), kept.dataLength);
    struct stat status {};
    ASSERT_EQ(0, stat((m_temporary / final).c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 07777);

    // Without kept settings the reference file leads to it.
    CTempFileInfo again;
    ASSERT_EQ(1, extract(manager, source, nullptr, &again));
    EXPECT_EQ(1, m_writes);
    EXPECT_EQ((m_temporary / final).string(), pathOf(again.peekAssetAccess()));
    u64 length = 0;
    ASSERT_EQ(1, again.getDataLength(&length));
    EXPECT_EQ(kExtracted.size(), length);

    // Without the reference file it extracts again, finds the first file
    // under the final name, keeps it and deletes its own.
    const ino_t first = status.st_ino;
    fs::remove(m_temporary / kReferenceName);
    CTempFileInfo twin;
    ASSERT_EQ(1, extract(manager, source, nullptr, &twin));
    EXPECT_EQ(2, m_writes);
    EXPECT_EQ((std::set<std::string>{final, kReferenceName}), namesIn(m_temporary));
    ASSERT_EQ(0, stat((m_temporary / final).c_str(), &status));
    EXPECT_EQ(first, status.st_ino);
    EXPECT_EQ((m_temporary / final).string(), pathOf(twin.peekAssetAccess()));
  });
}

TEST_F(VideoTempFiles, ASecondProcessFindsTheFileByItsKeptSettings) {
  withManager([&](IAssetStoreMgr* manager, IAssetAccess* source) {
    CTempFileInfo info;
    ASSERT_EQ(1, extract(manager, source, nullptr, &info));
  });
  fs::remove(m_temporary / kReferenceName);
  withManager([&](IAssetStoreMgr* manager, IAssetAccess* source) {
    tTmpFileSettings kept{hashOf(kExtracted), kExtracted.size()};
    CTempFileInfo info;
    ASSERT_EQ(1, extract(manager, source, &kept, &info));
    EXPECT_EQ(0, m_writes);
    EXPECT_EQ((m_temporary / finalName(kExtracted)).string(), pathOf(info.peekAssetAccess()));
    // Found by content alone: no reference file was written.
    EXPECT_EQ((std::set<std::string>{finalName(kExtracted)}), namesIn(m_temporary));
  });
}

TEST_F(VideoTempFiles, AFailedWriteDeletesTheNewFileAndLeavesTheDescription) {
  withManager([&](IAssetStoreMgr* manager, IAssetAccess* source) {
    CTempFileInfo info;
    info.setHashCode(5);
    EXPECT_EQ(0, extract(manager, source, nullptr, &info, kExtracted, 0));
    EXPECT_EQ(1, m_writes);
    EXPECT_EQ(std::set<std::string>{}, namesIn(m_temporary));
    u32 code = 0;
    ASSERT_EQ(1, info.getHashCode(&code));
    EXPECT_EQ(5u, code);
    EXPECT_FALSE(info.peekAssetAccess());
  });
}

TEST_F(VideoTempFiles, FilesThatAreNotTrustedAreIgnoredAndReplaced) {
  const std::string final = finalName(kExtracted);
  const std::string wrongStart = std::string("\x00\x00\x01\xBA", 4) + kExtracted.substr(4);
  struct tPlanted {
    const char* what;
    std::string name;
    std::string bytes;
    mode_t mode;
  };
  const tPlanted cases[] = {
      {"a final file of another stream's start", final, wrongStart, 0600},
      {"a final file of another size", final, kExtracted + "x", 0600},
      {"a final file others may write", final, kExtracted, 0666},
      {"a reference file of 30 bytes", kReferenceName, inverted(final) + "xx", 0600},
      {"a reference file others may write", kReferenceName, inverted(finalName(kExtracted + "x")), 0666},
  };
  for (const tPlanted& planted : cases) {
    SCOPED_TRACE(planted.what);
    fs::remove_all(m_temporary);
    fs::create_directory(m_temporary);
    ASSERT_EQ(0, chmod(m_temporary.c_str(), 0700));
    writeFile(m_temporary / planted.name, planted.bytes, planted.mode);
    // The file a planted reference points to.
    writeFile(m_temporary / finalName(kExtracted + "x"), kExtracted + "x", 0600);
    m_writes = 0;
    withManager([&](IAssetStoreMgr* manager, IAssetAccess* source) {
      tTmpFileSettings kept{hashOf(kExtracted), kExtracted.size()};
      CTempFileInfo info;
      ASSERT_EQ(1, extract(manager, source, &kept, &info));
      EXPECT_EQ(1, m_writes);
      EXPECT_EQ((m_temporary / final).string(), pathOf(info.peekAssetAccess()));
      EXPECT_EQ(kExtracted, fileBytes(m_temporary / final));
    });
  }
}

TEST_F(VideoTempFiles, AFileOfAnotherOwnerIsIgnored) {
  const std::string final = finalName(kExtracted);
  writeFile(m_temporary / final, kExtracted, 0600);
  if (chown((m_temporary / final).c_str(), getuid() + 1, getgid()) != 0) {
    GTEST_SKIP() << "the test cannot give a file to another user";
  }
  withManager([&](IAssetStoreMgr* manager, IAssetAccess* source) {
    tTmpFileSettings kept{hashOf(kExtracted), kExtracted.size()};
    CTempFileInfo found;
    found.setHashCode(kept.hashCode);
    found.setDataLength(kept.dataLength);
    EXPECT_EQ(0, CTmpFileHandling::findTempFileAssetAccess(manager, &found, "mpg"));
    CTempFileInfo info;
    ASSERT_EQ(1, extract(manager, source, &kept, &info));
    EXPECT_EQ(1, m_writes);
    struct stat status {};
    ASSERT_EQ(0, stat((m_temporary / final).c_str(), &status));
    EXPECT_EQ(getuid(), status.st_uid);
  });
}

TEST_F(VideoTempFiles, AFolderOthersMayEnterGetsAnOwnerOnlyFolderOfTheUser) {
  ASSERT_EQ(0, chmod(m_temporary.c_str(), 0755));
  m_cache = m_temporary / ("VlmVideo-" + std::to_string(geteuid()));
  // A file planted in the shared folder under the final name is not looked
  // at.
  writeFile(m_temporary / finalName(kExtracted), kExtracted, 0644);
  withManager([&](IAssetStoreMgr* manager, IAssetAccess* source) {
    CTempFileInfo info;
    tTmpFileSettings kept{hashOf(kExtracted), kExtracted.size()};
    ASSERT_EQ(1, extract(manager, source, &kept, &info));
    EXPECT_EQ(1, m_writes);
    EXPECT_EQ((m_cache / finalName(kExtracted)).string(), pathOf(info.peekAssetAccess()));
    EXPECT_EQ((std::set<std::string>{finalName(kExtracted), kReferenceName}), namesIn(m_cache));
  });
  struct stat status {};
  ASSERT_EQ(0, lstat(m_cache.c_str(), &status));
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(0700u, status.st_mode & 07777);
}

}  // namespace video_temp_files_test
