// The thumbnail cache of a folder, "Thumbs.db", written by the tests' cache
// writer into a private folder beside the files it lists and read through
// the filter's ICompoundDocumentFilter on assets of the POSIX file store,
// through another filter's helper, and on caches in memory. vinetto lists
// the built caches, as an independent reader that they are well formed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CompoundDocFixture.h"
#include "CompoundFileInMemory.h"
#include "FilterMgrStub.h"
#include "FilterModule.h"
#include "ICompoundDocumentFilter.h"
#include "JPEGTestImages.h"
#include "PosixFileAsset.h"
#include "TestErrors.h"
#include "TestFolder.h"
#include "ThumbsCacheBuilder.h"
#include "ThumbsDB.h"
#include "comsComponentsFactory.h"

namespace {

using thumbscache::Entry;

std::string pictureOfJPEG(std::string bytes) {
  CInterfacePtr<IPixmap> pixmap;
  if (createMemoryPixmapInstanceFromJPEG(bytes.data(), unsigned(bytes.size()), 0, 0, &pixmap) != kcomSuccess) {
    return "<undecodable>";
  }
  return picture(pixmap);
}

class ThumbsDB : public CompoundDocFilter {
 protected:
  void SetUp() override {
    CompoundDocFilter::SetUp();
    ASSERT_TRUE(folder.ok());
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_ICompoundDocumentFilter, reinterpret_cast<void**>(&cache)));
  }

  // The picture the filter gives for the file `name` of the folder, which
  // is made when missing; "<none>" with 0x80000008.
  std::string thumbnailOf(const std::string& name) {
    if (!std::filesystem::exists(folder.path(name))) folder.writeFile(name, "listed file");
    CInterfacePtr<IAssetAccess> asset = fileAsset(folder.path(name));
    CInterfacePtr<IPixmap> thumbnail;
    const tResultCode result = cache->getThumbnailFromThumbsDB(asset, &thumbnail);
    EXPECT_EQ(result == kcomSuccess, thumbnail != nullptr) << name;
    EXPECT_TRUE(result == kcomSuccess || result == kcomFailure) << name;
    return picture(thumbnail);
  }

  TestFolder folder;
  CInterfacePtr<ICompoundDocumentFilter> cache;
};

TEST_F(ThumbsDB, TheEntryNamedExactlyAsTheAssetGivesItsPicture) {
  const std::string wide = encodedImage(24, 16, 24), square = encodedImage(8, 8, 24);
  const std::string file = thumbscache::cache(
      thumbscache::catalog({{100, u"wide.jpg"}, {7, u"square.jpg"}, {12, u"Case.jpg"}, {30, u"twelve.jpg"},
                            {31, u"thirteen.jpg"}, {5, u"nostream.jpg"}, {41, u"broken.jpg"}},
                           -1, 2),
      {compoundStream(u"001", thumbscache::pictureStream(wide)),
       compoundStream(u"7", thumbscache::pictureStream(square)),
       compoundStream(u"21", thumbscache::pictureStream(square)), compoundStream(u"03", std::string(12, 'h')),
       compoundStream(u"13", std::string(12, 'h') + '\xFF'),
       compoundStream(u"14", thumbscache::pictureStream("not a JPEG image"))});
  folder.writeFile("Thumbs.db", file);
  const struct {
    const char* name;
    std::string expected;
  } cases[] = {
      {"wide.jpg", pictureOfJPEG(wide)},  // id 100: stream "001", after two entries of 16 bytes
      {"square.jpg", pictureOfJPEG(square)},  // id 7: stream "7"
      {"case.jpg", "<none>"},                 // listed as "Case.jpg"
      {"twelve.jpg", "<none>"},               // a picture stream of its header only
      {"thirteen.jpg", "<none>"},             // one byte of JPEG, which does not decode
      {"nostream.jpg", "<none>"},
      {"broken.jpg", "<none>"},
      {"unlisted.jpg", "<none>"},
  };
  ASSERT_NE("<none>", cases[0].expected);
  for (const auto& c : cases) EXPECT_EQ(c.expected, thumbnailOf(c.name)) << c.name;
  uerResetError();

  // vinetto takes the pictures out of a cache of well-formed streams, as
  // Windows writes them, under their stream names. (Debian's vinetto then
  // stops with a Python error when it prints the catalog's names, so its
  // exit code says nothing.)
  folder.makeFolder("clean");
  folder.writeFile("clean/Thumbs.db",
                   thumbscache::cache(thumbscache::catalog({{100, u"wide.jpg"}, {7, u"square.jpg"}}),
                                      {compoundStream(u"001", thumbscache::pictureStream(wide)),
                                       compoundStream(u"7", thumbscache::pictureStream(square))}));
  const std::string listing = folder.makeFolder("vinetto");
  const int ran =
      std::system(("vinetto -o " + listing + " " + folder.path("clean/Thumbs.db") + " >/dev/null 2>&1").c_str());
  ASSERT_NE(127, WEXITSTATUS(ran)) << "vinetto is installed";
  EXPECT_EQ(wide, TestFolder::read(listing + "/001.jpg"));
  EXPECT_EQ(square, TestFolder::read(listing + "/7.jpg"));
}

TEST_F(ThumbsDB, StreamsAreNamedByTheIdsDigitsReversed) {
  const struct {
    u32 id;
    std::u16string name;
  } cases[] = {{123, u"321"}, {100, u"001"}, {7, u"7"}, {0, u"0"}, {4294967295u, u"5927694924"}};
  for (const auto& c : cases) EXPECT_TRUE(c.name == thumbnailStreamName(c.id)) << c.id;
}

// Bad caches fail cleanly with 0x80000008; a damaged one records an error.
TEST_F(ThumbsDB, ABadCacheGivesNoPicture) {
  const std::string jpeg = encodedImage(8, 8, 24);
  const std::vector<CompoundNode> picture{compoundStream(u"1", thumbscache::pictureStream(jpeg))};
  const std::string listed = thumbscache::catalog({{1, u"a.jpg"}});
  // The picture with a frame header that declares 40000 rows.
  std::string tall = jpeg;
  const size_t frame = tall.find("\xFF\xC0");
  ASSERT_NE(std::string::npos, frame);
  tall[frame + 5] = char(40000 >> 8);
  tall[frame + 6] = char(40000 & 0xFF);
  const struct {
    const char* what;
    std::string cache;
    unsigned error;
  } cases[] = {
      {"no compound file", "plain text, no compound file", 51012},
      {"no catalog", CompoundFileBuilder().build({compoundStream(u"Other", listed)}), 51012},
      {"a catalog shorter than its header", thumbscache::cache(listed.substr(0, 10), picture), 51012},
      {"more entries counted than written", thumbscache::cache(thumbscache::catalog({{2, u"b.jpg"}}, 5), picture),
       51012},
      {"an entry's length past the stream",
       thumbscache::cache(thumbscache::catalog({{2, u"b.jpg", 4000}, {1, u"a.jpg"}}), picture), 51012},
      {"a name running past the stream", thumbscache::cache(listed.substr(0, listed.size() - 6), picture), 51012},
      {"an entry of 17 bytes", thumbscache::cache(thumbscache::catalog({{2, u"", 17}}), picture), 0},
      {"an empty catalog", thumbscache::cache(thumbscache::catalog({}), picture), 0},
      {"a picture declared 40000 pixels high",
       thumbscache::cache(listed, {compoundStream(u"1", thumbscache::pictureStream(tall))}), 51012},
  };
  ASSERT_EQ(pictureOfJPEG(jpeg), [&] {
    folder.writeFile("Thumbs.db", thumbscache::cache(listed, picture));
    return thumbnailOf("a.jpg");
  }());
  for (const auto& c : cases) {
    folder.writeFile("Thumbs.db", c.cache);
    uerResetError();
    EXPECT_EQ("<none>", thumbnailOf("a.jpg")) << c.what;
    EXPECT_EQ(c.error, takeError()) << c.what;
  }
  std::filesystem::remove(folder.path("Thumbs.db"));
  EXPECT_EQ("<none>", thumbnailOf("a.jpg")) << "no cache";
  IPixmap* none = nullptr;
  EXPECT_EQ(kcomFailure, cache->getThumbnailFromThumbsDB(nullptr, &none));
  EXPECT_EQ(nullptr, none);
  uerResetError();
}

// At most 256 units of a listed name are read.
TEST_F(ThumbsDB, ANameLongerThan256UnitsNeverMatches) {
  const std::string jpeg = encodedImage(8, 8, 24);
  for (const size_t length : {255u, 256u, 257u, 300u}) {
    const std::u16string name(length, u'n');
    const CInterfacePtr<IStructStorage> root = compoundRootOf(
        thumbscache::cache(thumbscache::catalog({{1, name}}), {compoundStream(u"1", thumbscache::pictureStream(jpeg))}));
    CInterfacePtr<IPixmap> thumbnail;
    const CXString asked(std::string(length, 'n').c_str());
    EXPECT_EQ(length <= 256 ? kcomSuccess : kcomFailure, readThumbnailOfName(root, asked, &thumbnail)) << length;
  }
  uerResetError();
}

// A filter manager that has loaded the compound-document filter.
class CCompoundFilterMgr final : public CFilterMgrStub {
 public:
  explicit CCompoundFilterMgr(IPlugInModule* compound) : m_compound(compound) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IFilterMgr ? static_cast<IFilterMgr*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode getModule(_GUID classID, IPlugInModule** module) override {
    if (classID != CLSID_CompoundDocumentFilter) return kcomFailure;
    m_compound->AddRef();
    *module = m_compound;
    return kcomSuccess;
  }

 private:
  IPlugInModule* const m_compound;
};

TEST_F(ThumbsDB, AnotherFilterGetsThePictureWithErrorsSilenced) {
  const std::string jpeg = encodedImage(16, 8, 24);
  folder.writeFile("Thumbs.db",
                   thumbscache::cache(thumbscache::catalog({{3, u"photo.tif"}}),
                                      {compoundStream(u"3", thumbscache::pictureStream(jpeg))}));
  folder.writeFile("photo.tif", "a picture");
  CInterfacePtr<IPlugInModule> compound;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&compound)));
  CCompoundFilterMgr manager(compound);
  CFilterModule* const other = new CFilterModule;
  ASSERT_EQ(kcomSuccess, other->initialize(&manager, nullptr));
  CInterfacePtr<IPixmap> thumbnail;
  ASSERT_EQ(kcomSuccess, other->getThumbnailFromThumbsDB(fileAsset(folder.path("photo.tif")), &thumbnail));
  EXPECT_EQ(pictureOfJPEG(jpeg), picture(thumbnail));
  folder.writeFile("Thumbs.db", "damaged");
  uerResetError();
  CInterfacePtr<IPixmap> none;
  EXPECT_EQ(kcomFailure, other->getThumbnailFromThumbsDB(fileAsset(folder.path("photo.tif")), &none));
  EXPECT_EQ(0u, takeError()) << "silenced";
  EXPECT_EQ(0u, other->ExternalRelease());
}

}  // namespace
