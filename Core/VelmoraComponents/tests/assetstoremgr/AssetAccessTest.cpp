// The in-memory asset access: what it answers for what it was given, the
// streams it shares, copying in bounded chunks, and its empty parser.

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "StreamDataHandles.h"
#include "TestErrors.h"
#include "TestStrings.h"
#include "assetstoremgr/AssetAccess.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

CInterfacePtr<IDataStream> memoryStream(const std::string& bytes = "") {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream)) << takeError();
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
    EXPECT_EQ(kcomSuccess, stream->setPos(0));
  }
  return stream;
}

std::string contentOf(IDataStream* stream) {
  u64 size = 0;
  EXPECT_EQ(kcomSuccess, stream->getSize(&size));
  std::string bytes(size, '\0');
  EXPECT_EQ(kcomSuccess, stream->setPos(0));
  if (size) {
    EXPECT_EQ(kcomSuccess, stream->read(bytes.data(), size));
  }
  return bytes;
}

// What an access is made from; a text or date left out is not given.
struct tGiven {
  std::optional<std::string> name = {}, macType = {}, macCreator = {}, extension = {};
  std::optional<unsigned> created = {}, modified = {};
  IDataStream* data = nullptr;
  IDataStream* resource = nullptr;
};

class UTF16 {
 public:
  explicit UTF16(const std::optional<std::string>& text) {
    if (text) CXString(text->c_str()).getNewUString(&m_text);
  }
  ~UTF16() { uStringDispose(m_text); }
  unsigned short** pointer() { return m_text ? &m_text : nullptr; }

 private:
  unsigned short* m_text = nullptr;
};

CInterfacePtr<IAssetAccess> accessOf(tGiven given) {
  CAssetAccess* const made = new CAssetAccess;
  UTF16 name(given.name), type(given.macType), creator(given.macCreator), extension(given.extension);
  EXPECT_EQ(kcomSuccess,
            made->initFromData(name.pointer(), given.data, given.resource, type.pointer(), creator.pointer(),
                               extension.pointer(), given.created ? &*given.created : nullptr,
                               given.modified ? &*given.modified : nullptr));
  CInterfacePtr<IAssetAccess> access;
  EXPECT_EQ(kcomSuccess, made->ExternalQueryInterface(IID_IAssetAccess, reinterpret_cast<void**>(&access)));
  made->ExternalRelease();
  return access;
}

// A text answer as "code:text", the text freed.
std::string textAnswer(tResultCode code, unsigned short* text) {
  std::string answer = std::to_string(code);
  if (text) answer += ":" + utf8Of(CXString(text));
  uStringDispose(text);
  return answer;
}

TEST(AssetAccess, AnswersWhatItWasGivenAndNothingElse) {
  const std::string notImplemented = std::to_string(kcomNotImplemented);
  struct tCase {
    const char* label;
    tGiven given;
    std::string name, macInfo, extension, dates;
  } cases[] = {
      // clang-format off
      {"nothing", {}, notImplemented, notImplemented, notImplemented, notImplemented},
      {"a name and a creator without a type", {"photo", std::nullopt, "8BIM", std::nullopt, std::nullopt, std::nullopt},
       "0:photo", notImplemented, notImplemented, notImplemented},
      {"type, creator and extension", {std::nullopt, "TIFF", "8BIM", ".tif", std::nullopt, std::nullopt},
       notImplemented, "0:TIFF/8BIM", "0:.tif", notImplemented},
      {"an empty name", {"", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, "0:",
       notImplemented, notImplemented, notImplemented},
      {"one date", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 100u, std::nullopt}, notImplemented,
       notImplemented, notImplemented, notImplemented},
      {"both dates", {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 100u, 4000000000u}, notImplemented,
       notImplemented, notImplemented, "0:100/4000000000"},
      // clang-format on
  };
  for (const tCase& c : cases) {
    CInterfacePtr<IAssetAccess> access = accessOf(c.given);
    unsigned short* text = nullptr;
    const tResultCode named = access->getNameInContainer(&text);
    EXPECT_EQ(c.name, textAnswer(named, text)) << c.label;
    unsigned short* type = nullptr;
    unsigned short* creator = nullptr;
    const tResultCode info = access->getMacFileInfo(&type, &creator);
    std::string macInfo = textAnswer(info, type);
    if (creator) macInfo += "/" + utf8Of(CXString(creator));
    uStringDispose(creator);
    EXPECT_EQ(c.macInfo, macInfo) << c.label;
    text = nullptr;
    const tResultCode extended = access->getFileNameExtension(&text);
    EXPECT_EQ(c.extension, textAnswer(extended, text)) << c.label;
    unsigned created = 0, modified = 0;
    const tResultCode dated = access->getAssetDates(&created, &modified);
    const std::string dates =
        comFailed(dated) ? std::to_string(dated) : "0:" + std::to_string(created) + "/" + std::to_string(modified);
    EXPECT_EQ(c.dates, dates) << c.label;
    EXPECT_EQ(1, access->hasDataStream()) << c.label;
    CInterfacePtr<IDataStream> none;
    EXPECT_EQ(kcomNotImplemented, access->getDataStream(0, &none)) << c.label;
    EXPECT_EQ(kcomNotImplemented, access->getRsrcStream(0, &none)) << c.label;
  }
}

TEST(AssetAccess, HandsOutItsOwnStreamsSoTheirPositionIsShared) {
  CInterfacePtr<IDataStream> data = memoryStream("0123456789");
  CInterfacePtr<IAssetAccess> access = accessOf({.data = data});
  EXPECT_EQ(0, access->hasDataStream());
  CInterfacePtr<IDataStream> first, second;
  ASSERT_EQ(kcomSuccess, access->getDataStream(0, &first));
  ASSERT_EQ(kcomSuccess, access->getDataStream(1, &second));
  EXPECT_EQ(static_cast<IDataStream*>(data), static_cast<IDataStream*>(first));
  EXPECT_EQ(static_cast<IDataStream*>(first), static_cast<IDataStream*>(second));
  char two[2];
  ASSERT_EQ(kcomSuccess, first->read(two, 2));
  u64 position = 0;
  EXPECT_EQ(kcomSuccess, second->getPos(&position));
  EXPECT_EQ(2u, position);
}

TEST(AssetAccess, IsTheSameAssetOnlyAsAnotherOverTheSameStreamObject) {
  CInterfacePtr<IDataStream> data = memoryStream("same");
  CInterfacePtr<IAssetAccess> access = accessOf({.data = data});
  struct tCase {
    const char* label;
    CInterfacePtr<IAssetAccess> other;
    int same;
  } cases[] = {
      {"one stream", accessOf({.data = data}), 1},
      {"an equal stream", accessOf({.data = memoryStream("same")}), 0},
      {"no stream", accessOf({}), 0},
  };
  for (const tCase& c : cases) {
    int same = -1;
    EXPECT_EQ(kcomSuccess, access->isSameAsset(c.other, &same)) << c.label;
    EXPECT_EQ(c.same, same) << c.label;
  }
  int same = -1;
  EXPECT_EQ(kcomSuccess, accessOf({})->isSameAsset(access, &same));
  EXPECT_EQ(0, same);
}

// A memory stream that records the size of every read.
class CountingStream : public IDataStream {
 public:
  explicit CountingStream(IDataStream* inner) : m_inner(inner) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IDataStream) return kcomNoInterface;
    *out = static_cast<IDataStream*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  u32 Release() override { return --m_count; }
  int32 getSize(u64* size) override { return m_inner->getSize(size); }
  int32 setSize(u64 size) override { return m_inner->setSize(size); }
  int32 getPos(u64* position) override { return m_inner->getPos(position); }
  int32 setPos(u64 position) override { return m_inner->setPos(position); }
  int32 movePos(int64 distance) override { return m_inner->movePos(distance); }
  int32 read(void* buffer, u64 count) override {
    reads.push_back(count);
    return m_inner->read(buffer, count);
  }
  int32 write(const void* buffer, u64 count) override { return m_inner->write(buffer, count); }
  int32 flush() override { return m_inner->flush(); }

  std::vector<u64> reads;

 private:
  CInterfacePtr<IDataStream> m_inner;
  std::atomic<u32> m_count{1};
};

TEST(AssetAccess, CopiesDataThenResourceAndStopsAtWhatIsMissing) {
  struct tCase {
    const char* label;
    std::string data;
    bool sourceHasResource;
    tResultCode result;
  } cases[] = {
      {"no resource stream in the source", "pixels", false, kcomNotImplemented},
      {"an empty source", "", true, kcomSuccess},
      {"data and resource", "pixels", true, kcomSuccess},
  };
  for (const tCase& c : cases) {
    CInterfacePtr<IDataStream> sourceResource = memoryStream("fork");
    CInterfacePtr<IAssetAccess> source =
        accessOf({.data = memoryStream(c.data),
                  .resource = c.sourceHasResource ? static_cast<IDataStream*>(sourceResource) : nullptr});
    CInterfacePtr<IDataStream> data = memoryStream(), resource = memoryStream();
    CInterfacePtr<IAssetAccess> copy = accessOf({.data = data, .resource = resource});
    EXPECT_EQ(c.result, copy->copyFrom(source)) << c.label;
    EXPECT_EQ(c.data, contentOf(data)) << c.label;
    EXPECT_EQ(c.sourceHasResource ? "fork" : "", contentOf(resource)) << c.label;
  }
}

TEST(AssetAccess, CopiesInTheSharedBlocks) {
  const std::string bytes(1024 * 1024 + 1, 'x');
  CountingStream source(memoryStream(bytes));
  CInterfacePtr<IDataStream> data = memoryStream();
  CInterfacePtr<IAssetAccess> copy = accessOf({.data = data, .resource = memoryStream()});
  CInterfacePtr<IAssetAccess> from = accessOf({.data = &source, .resource = memoryStream()});
  EXPECT_EQ(kcomSuccess, copy->copyFrom(from));
  ASSERT_EQ(1024u * 1024 / kStreamCopyBlock + 1, source.reads.size());
  for (u64 read : source.reads) EXPECT_LE(read, kStreamCopyBlock);
  EXPECT_EQ(1u, source.reads.back());
  EXPECT_TRUE(bytes == contentOf(data));
}

TEST(AssetAccess, ItsParserFindsNothing) {
  CInterfacePtr<IAssetParser> parser;
  ASSERT_EQ(kcomSuccess, accessOf({})->openAssetParser(&parser));
  int sentinel = 0;
  IAssetAccess* const untouched = reinterpret_cast<IAssetAccess*>(&sentinel);
  IAssetAccess* related = untouched;
  _GUID relation = NULL_GUID;
  EXPECT_EQ(1, parser->getNextRelatedAsset(&related, &relation));
  EXPECT_EQ(untouched, related);
  EXPECT_EQ(NULL_GUID, relation);
}

}  // namespace
