// The server's streams over version files: a version's information file
// written and read back as a pack, streams closed from outside when their
// files go, and the process's list of open streams.

#include <gtest/gtest.h>

#include <string>

#include "CInterfacePtr.h"
#include "StreamList.h"
#include "TestFolder.h"
#include "VaultErrors.h"
#include "VaultFunctionsU.h"
#include "VaultProtocol.h"
#include "VaultServerDataStream.h"
#include "VaultTestSupport.h"
#include "VaultUtils.h"

namespace vault_server_data_stream_test {

using vault_test::Pack;
using vault_test::takeError;

class ServerStreams : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    folder.makeFolder("asset");
    folder.makeFolder("asset/sub");
  }
  osFileSpec asset() const { return osFileSpec(folder.path("asset").c_str()); }
  CInterfacePtr<IDataStream> open(unsigned version, tAssetFileType kind, int write) {
    osFileSpec file;
    CInterfacePtr<IDataStream> stream;
    if (vfGetAssetVersionFile(asset(), version, kind, write, &file)) {
      IDataStream* opened = nullptr;
      if (CVaultServerDataStream::createDataStream(file, 0, write, &opened)) {
        stream = opened;
        opened->Release();
      }
    }
    return stream;
  }
  TestFolder folder;
};

TEST_F(ServerStreams, AnInformationFileHoldsItsRecordAndReadsBack) {
  {
    CInterfacePtr<IDataStream> info = open(3, kAssetInfoFile, 1);
    ASSERT_TRUE(info);
    Pack record;
    record.put(kvkCheckInUser, "anna").putLong(kvkCheckInDate, 1234567).put(kvkComment, "first").putBytes(
        kvkThumbnail, std::string("\x89PNG\0\1", 6));
    ASSERT_EQ(1, vuPackToStream(record.pack, info));
  }
  const std::string stored = TestFolder::read(folder.path("asset/00000003.info"));
  EXPECT_EQ("reco", stored.substr(0, 4));
  EXPECT_EQ(std::string("\0\0\0\4", 4), stored.substr(4, 4));
  // The first item: size, key and type big-endian, then the data.
  EXPECT_EQ(std::string("\0\0\0\x08" "CUsrUChr\0a\0n\0n\0a", 20), stored.substr(8, 20));

  CInterfacePtr<IDataStream> info = open(3, kAssetInfoFile, 0);
  ASSERT_TRUE(info);
  unsigned char** read = nullptr;
  ASSERT_EQ(1, vuStreamToNewPack(info, &read));
  Pack record;
  record.reset(read);
  EXPECT_EQ("anna", record.string(kvkCheckInUser));
  EXPECT_EQ(1234567, record.longValue(kvkCheckInDate));
  EXPECT_EQ("first", record.string(kvkComment));
  u32 type = 0, size = 0;
  ASSERT_EQ(1, upkRecGetItemInfo(record.pack, kvkThumbnail, &type, &size));
  EXPECT_EQ("Byte"_4cc, type);
  EXPECT_EQ(6u, size);
}

TEST_F(ServerStreams, AStreamClosedUnderItsHolderRefusesEverything) {
  CInterfacePtr<IDataStream> data = open(1, kAssetDataFile, 1);
  CInterfacePtr<IDataStream> again = open(1, kAssetDataFile, 0);
  CInterfacePtr<IDataStream> other = open(2, kAssetDataFile, 1);
  ASSERT_TRUE(data && again && other);
  ASSERT_EQ(kcomSuccess, data->write("abc", 3));
  ASSERT_EQ(kcomSuccess, data->flush());

  osFileSpec file;
  ASSERT_EQ(1, vfGetAssetVersionFile(asset(), 1, kAssetDataFile, 0, &file));
  const size_t before = g_streamList.count();
  EXPECT_EQ(1, CVaultServerDataStream::closeAllStreamsOfFile(osFileSpec((file + "/").getCharBuf())));
  EXPECT_EQ(before - 2, g_streamList.count()) << "both streams on the file are closed and unlisted";

  char buffer[3];
  u64 value = 0;
  for (IDataStream* closed : {static_cast<IDataStream*>(data), static_cast<IDataStream*>(again)}) {
    EXPECT_EQ(kcomFailure, closed->read(buffer, 1));
    EXPECT_EQ(unsigned(kvErrCannotList), takeError());
    EXPECT_EQ(kcomFailure, closed->getSize(&value));
    EXPECT_EQ(unsigned(kvErrCannotList), takeError());
    EXPECT_EQ(kcomFailure, closed->write("x", 1));
    EXPECT_EQ(unsigned(kvErrCannotList), takeError());
  }
  EXPECT_EQ(kcomSuccess, other->getSize(&value)) << "a stream on another file stays open";
  data = nullptr;
  again = nullptr;
  EXPECT_EQ(before - 2, g_streamList.count());
  other = nullptr;
  EXPECT_EQ(before - 3, g_streamList.count()) << "the final release unlists an open stream";
}

TEST_F(ServerStreams, ClosingAFolderLeavesItsSubFoldersAlone) {
  CInterfacePtr<IDataStream> direct = open(1, kAssetRsrcFile, 1);
  osFileSpec deeper(folder.writeFile("asset/sub/00000001.data", "deep").c_str());
  IDataStream* opened = nullptr;
  ASSERT_EQ(1, CVaultServerDataStream::createDataStream(deeper, 0, 0, &opened));
  CInterfacePtr<IDataStream> inner;
  inner = opened;
  opened->Release();

  EXPECT_EQ(1, CVaultServerDataStream::closeAllStreamsOfFilesInFolder(asset()));
  u64 size = 0;
  EXPECT_EQ(kcomFailure, direct->getSize(&size));
  EXPECT_EQ(unsigned(kvErrCannotList), takeError());
  EXPECT_EQ(kcomSuccess, inner->getSize(&size));
  EXPECT_EQ(4u, size);
}

TEST_F(ServerStreams, AMissingFileOpensNoStream) {
  IDataStream* opened = nullptr;
  EXPECT_EQ(0, CVaultServerDataStream::createDataStream(osFileSpec(folder.path("none").c_str()), 0, 0, &opened));
  EXPECT_EQ(nullptr, opened);
  takeError();
}

}  // namespace vault_server_data_stream_test
