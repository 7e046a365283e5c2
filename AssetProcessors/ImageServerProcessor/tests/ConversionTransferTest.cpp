// The transfer between the processor's halves on its own: which assets
// count as local, the reading of a server's reply, and the copy of a
// result stream.

#include <gtest/gtest.h>

#include <string>

#include "ConversionTransfer.h"
#include "ImageServerTestHost.h"
#include "TestErrors.h"
#include "TestFolder.h"

namespace conversion_transfer_test {

TEST(ConversionTransfer, LocalAssetsAreFilesAndVaultAssetsOfThisMachine) {
  TestFolder folder;
  CImageServerTestHost host(folder);
  CInterfacePtr<IAssetAccess> file;
  ASSERT_EQ(kcomSuccess,
            createAssetAccessFromPathname(nullptr, folder.writeFile("a.tif", "x").c_str(), nullptr, &file));
  CVaultAsset here("10.0.0.1", "");
  CVaultAsset elsewhere("10.0.0.2", "");
  CVaultAsset alternate("vault.example", "10.0.0.1");
  CInterfacePtr<IAssetAccess> memory;
  *&memory = new CNamedTempAsset("m.tif", "tif", "TIFF", memoryStreamOf("data"));
  const struct {
    const char* what;
    IAssetAccess* asset;
    IAssetStoreMgr* manager;
    int local;
  } cases[] = {
      {"a file", file, &host, 1},
      {"a file without manager", file, nullptr, 1},
      {"a vault asset of this machine", &here, &host, 1},
      {"a vault asset of another machine", &elsewhere, &host, 0},
      {"a vault asset known here by its other name", &alternate, &host, 1},
      {"a vault asset without the manager's address test", &here, nullptr, 0},
      {"an asset in memory", memory, &host, 0},
      {"no asset", nullptr, &host, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.local, isLocalAsset(c.asset, c.manager)) << c.what;
  EXPECT_EQ(0u, host.held());
}

TEST(ConversionTransfer, RepliesAreResultsOrErrorTexts) {
  const struct {
    const char* what;
    std::string bytes;
    int markerOnly;
    int result;
    unsigned error;
    const char* text;
  } cases[] = {
      {"a result", "converted image", 1, 1, 0, ""},
      {"a result shorter than the marker", "short", 1, 1, 0, ""},
      {"an empty result", "", 1, 1, 0, ""},
      {"a marked error", "CONVERSION_ERROR" "one\ntwo", 1, 0, 14, "\rone\rtwo"},
      {"a marker with nothing behind", "CONVERSION_ERROR", 1, 0, 14, ""},
      {"a marker in lower case is a result", "conversion_error text", 1, 1, 0, ""},
      {"the tool's whole output", "line one\nline two\n", 0, 0, 14, "\rline one\rline two\r"},
  };
  for (const auto& c : cases) {
    uerResetError();
    CInterfacePtr<IDataStream> stream = memoryStreamOf(c.bytes);
    EXPECT_EQ(c.result, setErrorFromStream(stream, c.markerOnly)) << c.what;
    EXPECT_EQ(c.text, pendingErrorParam()) << c.what;
    EXPECT_EQ(c.error, takeError()) << c.what;
  }
  EXPECT_EQ(0, setErrorFromStream(nullptr, 1));
  EXPECT_EQ(14u, takeError());
}

TEST(ConversionTransfer, CopiesFromThePositionInSteps) {
  std::string bytes(70000, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 256);
  CInterfacePtr<IDataStream> from = memoryStreamOf(bytes);
  CInterfacePtr<IDataStream> to = memoryStreamOf("kept:");
  ASSERT_EQ(kcomSuccess, to->setPos(5));
  ASSERT_EQ(kcomSuccess, from->setPos(3));
  EXPECT_EQ(1, copyStream(from, to));
  EXPECT_EQ("kept:" + bytes.substr(3), streamBytes(to));

  CInterfacePtr<IDataStream> empty = memoryStreamOf("");
  CInterfacePtr<IDataStream> target = memoryStreamOf("");
  EXPECT_EQ(1, copyStream(empty, target));
  EXPECT_EQ("", streamBytes(target));
  EXPECT_EQ(0, copyStream(nullptr, target));
}

}  // namespace conversion_transfer_test
