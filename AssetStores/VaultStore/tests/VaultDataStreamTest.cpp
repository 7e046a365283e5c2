// The client's window stream, as a client without the remote module's
// stream service gets it: which requests carry the bytes, and the limits
// of its positions and sizes.

#include <gtest/gtest.h>

#include "VaultClientFixture.h"
#include "VaultDataStream.h"
#include "VaultErrors.h"

namespace vault_test {
namespace {

class VaultDataStreamTest : public VaultClientTest {
 protected:
  void SetUp() override {
    VaultClientTest::SetUp();
    remote.offersStreams = false;
  }
  CInterfacePtr<IDataStream> open(const std::string& asset, int mode, bool rsrc = false) {
    CVaultClient c = client(asset);
    CInterfacePtr<IDataStream> stream;
    EXPECT_EQ(kcomSuccess, c.openAssetStream(rsrc, mode, &stream));
    remote.clear();
    return stream;
  }
  std::string stored(const std::string& asset) {
    CInterfacePtr<IDataStream> stream = open(asset, 0);
    return stream ? readAll(stream) : "<none>";
  }
};

std::string pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = char('a' + (i * 7) % 26);
  return bytes;
}

TEST_F(VaultDataStreamTest, OneLongReadTravelsInAlignedWindows) {
  const std::string data = pattern(70000);
  CInterfacePtr<IDataStream> stream = open(storedAsset("long.bin", data), 0);
  ASSERT_TRUE(stream);
  std::string read(data.size(), '\0');
  ASSERT_EQ(kcomSuccess, stream->read(read.data(), read.size()));
  EXPECT_EQ(data, read);
  ASSERT_EQ(3u, remote.sent.size());
  const int64 positions[] = {0, 32768, 65536};
  const int64 sizes[] = {32768, 32768, 4464};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(kVaultReadAssetStream, remote.sent[i].request);
    EXPECT_EQ(positions[i], remote.sent[i].position);
    EXPECT_EQ(sizes[i], remote.sent[i].size);
  }
}

TEST_F(VaultDataStreamTest, PositionsAndSizesStayInRange) {
  CInterfacePtr<IDataStream> stream = open(storedAsset("ten.bin", "0123456789"), 0);
  ASSERT_TRUE(stream);
  char buffer[10] = {};
  ASSERT_EQ(kcomSuccess, stream->setPos(5));
  EXPECT_EQ(kcomFailure, stream->read(buffer, 10));
  EXPECT_EQ(2u, takeError());
  u64 position = 0;
  stream->getPos(&position);
  EXPECT_EQ(5u, position) << "nothing was read";
  EXPECT_TRUE(remote.sent.empty());

  EXPECT_EQ(kcomSuccess, stream->setPos(10));
  EXPECT_EQ(kcomFailure, stream->setPos(11));
  EXPECT_EQ(u32(kvLibErrRefused), takeError());
  EXPECT_EQ(kcomFailure, stream->setSize(u64(1) << 32));
  EXPECT_EQ(u32(kvLibErrRefused), takeError());
}

TEST_F(VaultDataStreamTest, AReadOnlyStreamRefusesWritesWithoutARequest) {
  CInterfacePtr<IDataStream> stream = open(storedAsset("ro.bin", "abc"), 0);
  ASSERT_TRUE(stream);
  EXPECT_EQ(kcomFailure, stream->write("x", 1));
  EXPECT_EQ(3u, takeError());
  EXPECT_EQ(kcomFailure, stream->flush());
  EXPECT_EQ(3u, takeError());
  EXPECT_TRUE(remote.sent.empty());
}

TEST_F(VaultDataStreamTest, BytesWrittenAtTheEndGrowTheForkAndTravelAtTheFlush) {
  const std::string asset = storedAsset("grow.bin", pattern(1000));
  {
    CInterfacePtr<IDataStream> stream = open(asset, 1);
    ASSERT_TRUE(stream);
    ASSERT_EQ(kcomSuccess, stream->setPos(1000));
    const std::string tail(100, 'Z');
    ASSERT_EQ(kcomSuccess, stream->write(tail.data(), tail.size()));
    ASSERT_FALSE(remote.sent.empty());
    EXPECT_EQ(kVaultSetAssetStreamSize, remote.sent[0].request);
    EXPECT_EQ(1100, remote.sent[0].size);
    EXPECT_EQ(0, remote.count(kVaultWriteAssetStream)) << "written bytes wait in the window";
  }
  // The final release sent them, with the fork's bytes before them.
  EXPECT_EQ(1, remote.count(kVaultWriteAssetStream));
  EXPECT_EQ(pattern(1000) + std::string(100, 'Z'), stored(asset));
}

TEST_F(VaultDataStreamTest, AWriteInsideAWindowKeepsTheForkAroundIt) {
  const std::string data = pattern(40000);
  const std::string asset = storedAsset("patch.bin", data);
  {
    CInterfacePtr<IDataStream> stream = open(asset, 1);
    ASSERT_TRUE(stream);
    ASSERT_EQ(kcomSuccess, stream->setPos(32770));
    ASSERT_EQ(kcomSuccess, stream->write("PATCH", 5));
    ASSERT_EQ(kcomSuccess, stream->setPos(10));
    ASSERT_EQ(kcomSuccess, stream->write("EARLY", 5));
  }
  std::string expected = data;
  expected.replace(32770, 5, "PATCH");
  expected.replace(10, 5, "EARLY");
  EXPECT_EQ(expected, stored(asset));
}

TEST_F(VaultDataStreamTest, SequentialSmallWritesTravelAsOneWindow) {
  const std::string asset = storedAsset("pieces.bin", "");
  {
    CInterfacePtr<IDataStream> stream = open(asset, 1);
    ASSERT_TRUE(stream);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(kcomSuccess, stream->write("0123456789", 10));
  }
  EXPECT_EQ(1, remote.count(kVaultWriteAssetStream));
  EXPECT_EQ(0, remote.count(kVaultReadAssetStream));
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "0123456789";
  EXPECT_EQ(expected, stored(asset));
}

TEST_F(VaultDataStreamTest, AnAbsentResourceForkCannotBeOpenedForReading) {
  CVaultClient c = client(storedAsset("plain.bin", "data"));
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomFailure, c.openAssetStream(true, 0, &stream));
  EXPECT_FALSE(stream);
  takeError();
  ASSERT_EQ(kcomSuccess, c.openAssetStream(true, 1, &stream));
  ASSERT_EQ(kcomSuccess, stream->write("rsrc", 4));
  ASSERT_EQ(kcomSuccess, stream->flush());
  stream = nullptr;
  ASSERT_EQ(kcomSuccess, c.openAssetStream(true, 0, &stream));
  EXPECT_EQ("rsrc", readAll(stream));
}

}  // namespace
}  // namespace vault_test
