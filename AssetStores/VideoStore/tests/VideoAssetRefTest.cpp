// The shot reference made from the shot double: the items of its pack as
// the stream holds them, per format; its stream form in both byte orders;
// the readers, over the references it makes and over packs the tests build
// with counts that do not match their arrays; the time texts and the shot
// query.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CPackUtils.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "ShotReferenceSamples.h"
#include "TestFolder.h"
#include "TestErrors.h"
#include "VideoAssetRef.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "upkPack.h"

namespace video_asset_ref_test {

// A failed creation is only recorded, because ASSERT cannot be used in a function that returns a
// value. The test then goes on with whatever pointer came back.
CInterfacePtr<IDataStream> memoryStream() {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  return stream;
}

std::string takeText(unsigned short* units) {
  const std::string text = units ? CXString(units).getUTF8String() : "<none>";
  uStringDispose(units);
  return text;
}

// Writes the key's high byte first and so undoes CTestPack::fourCC: 0x53537461 becomes "SSta".
std::string keyText(u32 key) {
  return {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
}

// One reference, released at the end of the test.
class CShotRef {
 public:
  // The wrapper owns the one reference that its destructor gives back through ExternalRelease.
  // Copying is deleted because two wrappers would release the same object twice.
  CShotRef() : m_ref(new CVideoAssetRef) {}
  ~CShotRef() { m_ref->ExternalRelease(); }
  CShotRef(const CShotRef&) = delete;
  CShotRef& operator=(const CShotRef&) = delete;
  CVideoAssetRef* operator->() const { return m_ref; }
  CVideoAssetRef* get() const { return m_ref; }

  // The stored pack, read back in host order; null when there is none.
  unsigned char** storedPack() const {
    // The pack is reached only by saving the reference and reading the bytes back, so each call
    // gives a separate pack that the caller must pass to upkDispose. Null also stands for a failed
    // save, which is how the tests see that a reference holds no pack.
    const CInterfacePtr<IDataStream> stream = memoryStream();
    unsigned char** pack = nullptr;
    if (m_ref->saveToStream(stream) != kcomSuccess || !CPackUtils::readPackFromDataStream(stream, &pack)) {
      return nullptr;
    }
    return pack;
  }
  // Loads `pack` (host order) through its stream form.
  tResultCode load(unsigned char** pack) const {
    // The caller keeps ownership of the pack. A failed write is recorded here, while the result of
    // the load is returned, so that each test can decide whether a refusal is expected.
    const CInterfacePtr<IDataStream> stream = memoryStream();
    EXPECT_EQ(1, CPackUtils::writePackToDataStream(pack, stream));
    return m_ref->loadFromStream(stream);
  }

 private:
  CVideoAssetRef* const m_ref;
};

// A pack the test fills and frees.
struct CTestPack {
  // The record is created in the constructor and disposed of in the destructor, so a test that
  // ends early through ASSERT still frees it. Copying is deleted because both copies would dispose
  // of the same pack.
  CTestPack() { EXPECT_EQ(1, upkNewRec(&pack)); }
  ~CTestPack() { upkDispose(pack); }
  CTestPack(const CTestPack&) = delete;
  CTestPack& operator=(const CTestPack&) = delete;
  void putLong(const char* key, int32 value) { EXPECT_EQ(1, upkRecPutLong(pack, fourCC(key), value)); }
  // The size stored is in bytes, not in values: 16 bytes of type "Lo64" are two values. The count
  // of an array is a separate item, which the test puts itself, and nothing here compares the two.
  void putArray(const char* key, const char* type, std::vector<unsigned char> bytes) {
    EXPECT_EQ(1, upkRecPutPtr(pack, fourCC(key), fourCC(type), bytes.data(), u32(bytes.size())));
  }
  // Reads exactly four characters. The casts to unsigned char matter for characters from 0x80 up:
  // where char is signed they would otherwise extend to a negative number and set every higher bit
  // of the key.
  static u32 fourCC(const char* text) {
    return u32((unsigned char)text[0]) << 24 | u32((unsigned char)text[1]) << 16 |
           u32((unsigned char)text[2]) << 8 | u32((unsigned char)text[3]);
  }
  unsigned char** pack = nullptr;
};

// The defaulted comparison covers key, type and size, so two equal item lists mean the same
// layout. The stored values are not compared and need checks of their own.
struct tItem {
  std::string key;
  std::string type;
  u32 size;
  bool operator==(const tItem&) const = default;
};

// Lists the items by index, so the result keeps the order in which the pack holds them.
std::vector<tItem> itemsOf(unsigned char** pack) {
  std::vector<tItem> items;
  u32 count = 0;
  // A null pack gives an empty list, as does one whose items cannot be counted. Two such lists
  // compare equal, so a comparison of two packs needs another check that there is something in
  // them.
  if (!pack || !upkCountItems(pack, &count)) return items;
  for (u32 i = 0; i < count; ++i) {
    u32 key = 0, type = 0, size = 0;
    EXPECT_EQ(1, upkRecGetIndKey(pack, i, &key));
    EXPECT_EQ(1, upkRecGetItemInfo(pack, key, &type, &size));
    items.push_back({keyText(key), keyText(type), size});
  }
  return items;
}

// The flag is believed only when the call itself succeeds. A null pack has no keys, so the answer
// is false and not a crash.
bool hasKey(unsigned char** pack, const char* key) {
  unsigned char has = 0;
  return pack && upkRecHasKey(pack, CTestPack::fourCC(key), &has) && has;
}

// The value starts at -7, a number no test here expects, so a missing item cannot pass for a
// stored 0. The key is added to the failure message because callers read several items in a row.
int32 longOf(unsigned char** pack, const char* key) {
  int32 value = -7;
  EXPECT_EQ(1, upkRecGetLong(pack, CTestPack::fourCC(key), &value)) << key;
  return value;
}

class VideoAssetRefTest : public ::testing::Test {
 protected:
  // The string library is started before each test body and stopped after it. The two doubles are
  // members, so they are built before SetUp runs and destroyed after TearDown.
  void SetUp() override { xStringInit(); }
  void TearDown() override { xStringExit(); }

  void fillMPEGShot() { shot_reference_samples::fillMPEGShot(&shot); }

  // Must stay declared before the shot, which takes its address: members are built in this order
  // and destroyed in reverse, so the host outlives the shot.
  CVideoHostDouble host{"holiday-copy.mpg", "Holiday"};
  CVideoShotDouble shot{&host};
};

// Pins the whole layout, order included. Array sizes follow from their counts: three I-frames give
// 12 bytes of "Long" and 24 of "Lo64", two positions of 16 bytes give 32, and the 16 characters of
// "holiday-copy.mpg" at two bytes each give 32 with no terminator. A new item in the stored form
// needs a row at its place here.
TEST_F(VideoAssetRefTest, AnMPEGShotStoresEveryItemInOrderWithItsTypes) {
  fillMPEGShot();
  CShotRef ref;
  ASSERT_EQ(kcomSuccess, ref->initialize(&shot, nullptr)) << takeError();
  unsigned char** pack = ref.storedPack();
  const std::vector<tItem> expected = {
      {"SSta", "Long", 4},  {"SEnd", "Long", 4},  {"KeyF", "Long", 4},  {"CurI", "Long", 4},
      {"Size", "Long", 4},  {"HSiz", "Long", 4},  {"VSiz", "Long", 4},  {"Dura", "Dble", 8},
      {"VBiR", "Long", 4},  {"VFrR", "Dble", 8},  {"Mpg2", "Long", 4},  {"TmpK", "Long", 4},
      {"TmpL", "Lo64", 8},  {"TpK1", "Long", 4},  {"TpL1", "Lo64", 8},  {"BSSz", "Lo64", 8},
      {"FiTy", "Long", 4},  {"RefK", "Long", 4},  {"ViPC", "Long", 4},  {"PoPS", "Lo64", 16},
      {"PoBS", "Lo64", 16}, {"IFIC", "Long", 4},  {"SqIC", "Long", 4},  {"AuIC", "Long", 4},
      {"AFrN", "Long", 8},  {"AFiP", "Lo64", 16}, {"APTS", "Dble", 16}, {"IFrN", "Long", 12},
      {"IFiP", "Lo64", 24}, {"IPTS", "Dble", 24}, {"SFrN", "Long", 8},  {"SFiP", "Lo64", 16},
      {"SPTS", "Dble", 16}, {"WMVF", "Long", 4},  {"NeFI", "Long", 4},  {"PosP", "Byte", 32},
      {"HNam", "UChr", 32},
  };
  EXPECT_EQ(expected, itemsOf(pack));
  // The length is larger than 4294967295, the largest 32-bit number, so it comes back whole only
  // if no step on the way narrows it.
  int64 length = 0;
  EXPECT_EQ(1, upkRecGetInt64(pack, "TmpL"_4cc, &length));
  EXPECT_EQ(5000000000ll, length);
  upkDispose(pack);
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, ref->getHostName(&name));
  EXPECT_EQ("holiday-copy.mpg", takeText(name));
}

// Each row pairs a format with what must be stored for it. Frame times are kept for formats 1 and
// 11 if the provider has them, and a frame duration for 1 and 6. The two rules are independent: 11
// has times but no duration, and 6 the other way round.
TEST_F(VideoAssetRefTest, FrameTimesAndTheFrameDurationFollowTheFormat) {
  const struct {
    u32 format;
    bool providerHasTimes;
    int32 storedCount;  // 'WMVF'
    bool hasFrameDuration;
  } cases[] = {
      {1, false, 0, true},  // a QuickTime shot whose provider keeps no times
      {1, true, 251, true}, {11, true, 251, false}, {6, true, 0, true}, {12, true, 0, false}, {26, true, 0, false},
  };
  for (const auto& c : cases) {
    // Each row gets a double of its own, so the kind recorded in askedTimesKind cannot be left
    // over from the row before.
    CVideoShotDouble movie(&host);
    movie.fileType = c.format;
    movie.hasFrameTimes = c.providerHasTimes;
    // 251 is the number of frames from 250 to 500 with both ends counted.
    movie.frameTimes.assign(251, 40);
    CShotRef ref;
    ASSERT_EQ(kcomSuccess, ref->initialize(&movie, nullptr)) << c.format;
    unsigned char** pack = ref.storedPack();
    EXPECT_EQ(c.storedCount, longOf(pack, "WMVF")) << c.format;
    EXPECT_EQ(c.storedCount > 0, hasKey(pack, "WMVT")) << c.format;
    EXPECT_EQ(c.hasFrameDuration, hasKey(pack, "FraD")) << c.format;
    EXPECT_FALSE(hasKey(pack, "IFIC")) << c.format;
    if (c.storedCount > 0) {
      // The provider is asked with a number one below the format: 0 for format 1 and 10 for format
      // 11.
      EXPECT_EQ(c.format - 1, movie.askedTimesKind);
    }
    // Starts at 9 so that a 0 must have been written by the reader. A pack without frame times is
    // no error: the call still answers 1, with a count of 0 and an empty list.
    u32 count = 9;
    std::vector<u32> times;
    EXPECT_EQ(1, ref->getFrameTimesList(c.format, &count, &times));
    EXPECT_EQ(u32(c.storedCount), count);
    EXPECT_EQ(size_t(c.storedCount), times.size());
    upkDispose(pack);
  }
}

// One operation fails at a time. A single failure must fail the whole initialize and leave no pack
// behind, not one with some of its items missing.
TEST_F(VideoAssetRefTest, AShotThatCannotBeReadGetsNoReference) {
  const std::vector<std::string> operations = {
      "getShotFrames",     "getShotIndex",          "getSizes",           "getVideoInfo",
      "getTempFileInfo",   "getSecondTempFileInfo", "getBaseStreamSize",  "getFileType",
      "getReferenceKind",  "getPositionList",       "getVideoPackageList", "getMPEGIndexLists",
      "getHostAssetAccess",
  };
  for (const std::string& operation : operations) {
    CVideoShotDouble failing(&host);
    failing.failing.insert(operation);
    CShotRef ref;
    EXPECT_EQ(kcomFailure, ref->initialize(&failing, nullptr)) << operation;
    EXPECT_EQ(nullptr, ref.storedPack()) << operation;
  }
  // Frame times of a movie, and the frame duration.
  for (const char* operation : {"getFrameTimes", "getFrameDuration"}) {
    CVideoShotDouble movie(&host);
    // Type 1 stores both frame times and a frame duration, so this movie depends on both
    // operations.
    movie.fileType = 1;
    movie.failing.insert(operation);
    CShotRef ref;
    EXPECT_EQ(kcomFailure, ref->initialize(&movie, nullptr)) << operation;
  }
  // A reference of kind -1 needs I-frames and sequence headers.
  fillMPEGShot();
  // The MPEG shot is of kind -1, so the emptied list alone makes it fail. The same shot is then
  // accepted once its kind is 0, which ties the rule to the kind and not to the list.
  shot.iFrames.clear();
  CShotRef refused;
  EXPECT_EQ(kcomFailure, refused->initialize(&shot, nullptr));
  shot.referenceKind = 0;
  CShotRef accepted;
  EXPECT_EQ(kcomSuccess, accepted->initialize(&shot, nullptr));
  // No access: no pack until one is loaded.
  CShotRef empty;
  EXPECT_EQ(kcomSuccess, empty->initialize(nullptr, nullptr));
  EXPECT_EQ(nullptr, empty.storedPack());
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomFailure, empty->getHostName(&name));
  EXPECT_EQ(kcomFailure, empty->getShotString(&name));
  // Two result conventions meet here: the calls above answer kcomFailure without a pack, while the
  // readers that fill structures answer 0 for failure and 1 for success.
  tMainShotInfos1 infos;
  EXPECT_EQ(0, empty->getMainShotInfos1(&infos));
}

TEST_F(VideoAssetRefTest, TheStreamFormLoadsBackInEitherByteOrderAndAFailedLoadKeepsThePack) {
  fillMPEGShot();
  CShotRef saved;
  ASSERT_EQ(kcomSuccess, saved->initialize(&shot, nullptr));
  const CInterfacePtr<IDataStream> stream = memoryStream();
  ASSERT_EQ(kcomSuccess, saved->saveToStream(stream));
  CShotRef loaded;
  ASSERT_EQ(kcomSuccess, loaded->loadFromStream(stream));
  unsigned char** before = saved.storedPack();
  unsigned char** after = loaded.storedPack();
  EXPECT_EQ(itemsOf(before), itemsOf(after));
  upkDispose(before);
  upkDispose(after);

  // Bytes written big-endian by hand: the stored form of another host.
  CTestPack foreign;
  foreign.putLong("SSta", 250);
  foreign.putLong("SEnd", 500);
  EXPECT_EQ(1, upkRecPutDouble(foreign.pack, "VFrR"_4cc, 25.0));
  // The size is asked for while the pack is still in host order, because upkSwap reverses the
  // numbers that the pack is made of. The write below covers four bytes more than upkGetSize
  // reports.
  u32 size = 0;
  ASSERT_EQ(1, upkGetSize(foreign.pack, &size));
  ASSERT_EQ(1, upkSwap(foreign.pack, 0));
  const CInterfacePtr<IDataStream> bigEndian = memoryStream();
  ASSERT_EQ(0, bigEndian->write(*foreign.pack, size + 4));
  ASSERT_EQ(kcomSuccess, loaded->loadFromStream(bigEndian));
  unsigned short* query = nullptr;
  // The query needs only the two frame numbers and the rate: 250 / 25 = 10 s, 500 / 25 = 20 s, and
  // the 250 frames between them last 10 s.
  ASSERT_EQ(kcomSuccess, loaded->getShotString(&query));
  EXPECT_EQ("?start=00:00:10.0&end=00:00:20.0&duration=00:00:10.0", takeText(query));

  // Bytes that are no record pack leave the reference as it was.
  const CInterfacePtr<IDataStream> garbage = memoryStream();
  ASSERT_EQ(0, garbage->write("not a pack at all", 17));
  EXPECT_EQ(kcomFailure, loaded->loadFromStream(garbage));
  EXPECT_EQ(kcomSuccess, loaded->getShotString(&query));
  uStringDispose(query);
}

// The references the shot reference fuzzer is seeded with.
TEST_F(VideoAssetRefTest, EverySampleShotSavesAndLoadsBackItsItems) {
  for (const auto& sample : shot_reference_samples::samples()) {
    CVideoShotDouble sampleShot(&host);
    sample.fill(&sampleShot);
    CShotRef saved;
    ASSERT_EQ(kcomSuccess, saved->initialize(&sampleShot, nullptr)) << sample.name;
    unsigned char** pack = saved.storedPack();
    CShotRef loaded;
    ASSERT_EQ(kcomSuccess, loaded.load(pack)) << sample.name;
    unsigned char** again = loaded.storedPack();
    EXPECT_EQ(itemsOf(pack), itemsOf(again)) << sample.name;
    // Two empty lists would compare equal, so this asks for more than 20 items before the match
    // above counts for anything.
    EXPECT_LT(20u, itemsOf(again).size()) << sample.name;
    upkDispose(pack);
    upkDispose(again);
  }
}

TEST_F(VideoAssetRefTest, AStreamAboveFourGigabytesIsRefused) {
  TestFolder folder;
  osFileSpec path(CXString(folder.writeFile("huge.ref", "").c_str()));
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createFileStreamInstance(&path, 0, 1, &stream));
  // Sparse: only the size is set.
  ASSERT_EQ(0, stream->setSize(0x100000010ull));
  CShotRef ref;
  EXPECT_EQ(kcomFailure, ref->loadFromStream(stream));
  takeError();
  EXPECT_EQ(nullptr, ref.storedPack());
}

TEST_F(VideoAssetRefTest, MainShotInformationComesBackAsStored) {
  fillMPEGShot();
  CShotRef ref;
  ASSERT_EQ(kcomSuccess, ref->initialize(&shot, nullptr));
  tMainShotInfos1 first;
  ASSERT_EQ(1, ref->getMainShotInfos1(&first));
  EXPECT_EQ(3u, first.shotIndex);
  EXPECT_EQ(-1, first.referenceKind);
  ASSERT_EQ(2u, first.positions.size());
  // The two positions are compared as raw bytes, 16 for each.
  EXPECT_EQ(0, std::memcmp(shot.positions.data(), first.positions.data(), 32));
  EXPECT_EQ(3u, first.format);
  EXPECT_EQ(1u, first.isMPEG2);
  EXPECT_EQ(720u, first.width);
  EXPECT_EQ(576u, first.height);
  EXPECT_DOUBLE_EQ(25.0, first.frameRate);
  EXPECT_EQ(3750u, first.bitRate);
  EXPECT_DOUBLE_EQ(10.0, first.duration);
  EXPECT_EQ(4096u, first.dataSize);

  tMainShotInfos2 second;
  CTempFileInfo tempFile;
  tTmpFileSettings settings;
  ASSERT_EQ(1, ref->getMainShotInfos2(&second, &tempFile, &settings));
  EXPECT_EQ(250u, second.frames.firstFrame);
  EXPECT_EQ(500u, second.frames.lastFrame);
  EXPECT_EQ(375u, second.frames.keyFrame);
  EXPECT_EQ(6000000000ull, second.baseStreamSize);
  u32 hash = 0;
  u64 length = 0;
  EXPECT_EQ(1, tempFile.getHashCode(&hash));
  EXPECT_EQ(1, tempFile.getDataLength(&length));
  EXPECT_EQ(0x1234u, hash);
  EXPECT_EQ(5000000000ull, length);
  EXPECT_EQ(0x5678u, settings.hashCode);
  EXPECT_EQ(77u, settings.dataLength);
  EXPECT_TRUE(second.hasPackages);
  ASSERT_EQ(2u, second.packageCount);
  ASSERT_EQ(2u, second.packages.size());
  EXPECT_EQ(300u, second.packages[1].position);
  EXPECT_EQ(40u, second.packages[1].length);

  // Positions belong to references of kind -1 only.
  shot.referenceKind = 5;
  shot.positions.push_back(shot_reference_samples::position(3));
  CShotRef other;
  ASSERT_EQ(kcomSuccess, other->initialize(&shot, nullptr));
  ASSERT_EQ(1, other->getMainShotInfos1(&first));
  EXPECT_EQ(5, first.referenceKind);
  EXPECT_TRUE(first.positions.empty());
}

TEST_F(VideoAssetRefTest, TemporaryFilesAreFilledOnlyWhenBothHalvesAreStored) {
  const struct {
    bool tempHash, tempLength, settingsHash, settingsLength;
  } cases[] = {{true, true, true, true}, {true, false, false, true}, {false, true, true, false}};
  // The frame numbers are the same in every pack, so rows differ only in the temporary-file items.
  // The second and third rows leave out a different half for each of the two files.
  for (const auto& c : cases) {
    CTestPack pack;
    pack.putLong("SSta", 1);
    pack.putLong("SEnd", 2);
    pack.putLong("KeyF", 1);
    if (c.tempHash) pack.putLong("TmpK", 11);
    if (c.tempLength) {
      EXPECT_EQ(1, upkRecPutInt64(pack.pack, "TmpL"_4cc, 12));
    }
    if (c.settingsHash) pack.putLong("TpK1", 21);
    if (c.settingsLength) {
      EXPECT_EQ(1, upkRecPutInt64(pack.pack, "TpL1"_4cc, 22));
    }
    CShotRef ref;
    ASSERT_EQ(kcomSuccess, ref.load(pack.pack));
    tMainShotInfos2 infos;
    CTempFileInfo tempFile;
    // 99 and 98 are not stored anywhere, so finding them afterwards shows that an incomplete pair
    // leaves the caller's settings untouched, and that the half which is present is not copied
    // alone.
    tTmpFileSettings settings{99, 98};
    ASSERT_EQ(1, ref->getMainShotInfos2(&infos, &tempFile, &settings));
    u32 hash = 0;
    EXPECT_EQ(c.tempHash && c.tempLength, tempFile.getHashCode(&hash) == 1);
    takeError();
    const bool bothSettings = c.settingsHash && c.settingsLength;
    EXPECT_EQ(bothSettings ? 21u : 99u, settings.hashCode);
    EXPECT_EQ(bothSettings ? 22u : 98u, settings.dataLength);
    EXPECT_FALSE(infos.hasPackages);
  }
}

// With neither array in the pack the count is still answered as a success. This differs from
// arrays that are present but too short, which the next test expects to be refused.
TEST_F(VideoAssetRefTest, APackageCountWithoutItsArraysGivesTheCountAlone) {
  CTestPack pack;
  pack.putLong("ViPC", 4);
  CShotRef ref;
  ASSERT_EQ(kcomSuccess, ref.load(pack.pack));
  // Holds one entry beforehand, so an empty list afterwards means the reader cleared it.
  std::vector<tVideoPackage1> packages{{1, 1}};
  u32 count = 0;
  EXPECT_EQ(1, ref->getVideoPackageList(&packages, &count));
  EXPECT_EQ(4u, count);
  EXPECT_TRUE(packages.empty());
}

// Counts and arrays are separate items: a count that claims more values
// than its array holds, or fewer, makes the reader fail.
TEST_F(VideoAssetRefTest, CountsThatDoNotMatchTheirArraysAreRefused) {
  const std::vector<unsigned char> eightBytes(8, 0), fourBytes(4, 0);
  const struct {
    const char* name;
    void (*fill)(CTestPack&);
    int (*read)(CVideoAssetRef*);
  } cases[] = {
      {"positions", [](CTestPack& p) { p.putLong("NeFI", 3); p.putArray("PosP", "Byte", std::vector<unsigned char>(32)); },
       [](CVideoAssetRef* r) { tMainShotInfos1 i; return r->getMainShotInfos1(&i); }},
      {"packages", [](CTestPack& p) { p.putLong("ViPC", 3); p.putArray("PoPS", "Lo64", std::vector<unsigned char>(16));
                                      p.putArray("PoBS", "Lo64", std::vector<unsigned char>(24)); },
       [](CVideoAssetRef* r) { std::vector<tVideoPackage1> l; u32 n; return r->getVideoPackageList(&l, &n); }},
      {"I-frames", [](CTestPack& p) { p.putLong("IFIC", 1000000); },
       [](CVideoAssetRef* r) { tMPEGPackageList l; return r->getMPEGPackageList(0, 0, 0, &l); }},
      {"sequences", [](CTestPack& p) { p.putLong("SqIC", 2); },
       [](CVideoAssetRef* r) { tMPEGPackageList l; return r->getMPEGPackageList(0, 0, 0, &l); }},
      {"third list", [](CTestPack& p) { p.putLong("AuIC", 5); },
       [](CVideoAssetRef* r) { tMPEGPackageList l; return r->getMPEGPackageList(0, 0, 0, &l); }},
      {"frame times", [](CTestPack& p) { p.putLong("WMVF", 3); p.putArray("WMVT", "Long", std::vector<unsigned char>(8)); },
       [](CVideoAssetRef* r) { std::vector<u32> t; u32 n; return r->getFrameTimesList(11, &n, &t); }},
  };
  // A pack of one entry in each index list, as its counts say, that every
  // reader takes.
  const auto fillBase = [&](CTestPack& pack) {
    pack.putLong("CurI", 1);
    pack.putLong("RefK", -1);
    for (const char* key : {"FiTy", "Mpg2", "HSiz", "VSiz", "VBiR", "Size", "IFIC", "SqIC", "AuIC"}) pack.putLong(key, 1);
    pack.putLong("ViPC", 0);
    EXPECT_EQ(1, upkRecPutDouble(pack.pack, "VFrR"_4cc, 25.0));
    EXPECT_EQ(1, upkRecPutDouble(pack.pack, "Dura"_4cc, 1.0));
    // One entry in each index list, as the counts above say.
    for (const char* key : {"IFrN", "SFrN", "AFrN"}) pack.putArray(key, "Long", fourBytes);
    for (const char* key : {"IFiP", "SFiP", "AFiP"}) pack.putArray(key, "Lo64", eightBytes);
    for (const char* key : {"IPTS", "SPTS", "APTS"}) pack.putArray(key, "Dble", eightBytes);
  };
  for (const auto& c : cases) {
    CTestPack base;
    fillBase(base);
    // The same reader must first accept the untouched base pack. Otherwise a 0 further down could
    // come from some other missing item and not from the mismatch.
    CShotRef sound;
    ASSERT_EQ(kcomSuccess, sound.load(base.pack)) << c.name;
    EXPECT_EQ(1, c.read(sound.get())) << c.name;
    CTestPack pack;
    fillBase(pack);
    // Runs after fillBase so that the row's count takes the place of the base's, for instance
    // 1000000 instead of 1 for the I-frames.
    c.fill(pack);
    CShotRef ref;
    ASSERT_EQ(kcomSuccess, ref.load(pack.pack)) << c.name;
    EXPECT_EQ(0, c.read(ref.get())) << c.name;
  }
}

// The chosen entry is the last one whose frame number is not above the target. Target 130 gives
// I-frame 124 at position 3 and sequence 124 at position 13; target 112 gives I-frame 112 but
// sequence 100 at position 11. With equal numbers the last entry wins. Before the first entry, the
// first position is kept and value2, here 77, is reported as the frame number.
TEST_F(VideoAssetRefTest, TheMPEGPackageListFindsTheEntriesBeforeTheFrame) {
  const std::vector<t_IndexData> iFrames = {{100, 1, 1.0}, {112, 2, 2.0}, {124, 3, 3.0}, {136, 4, 4.0}};
  const std::vector<t_IndexData> sequences = {{100, 11, 1.0}, {124, 13, 3.0}};
  const struct {
    const char* name;
    std::vector<t_IndexData> iFrames;
    int32 target;
    u32 value1, value2;
    u32 iFrameNumber;  // of the chosen entry
    u64 iFramePosition;
    u64 sequencePosition;
  } cases[] = {
      {"a frame between I-frames", iFrames, 130, 0, 0, 124, 3, 13},
      {"an I-frame itself", iFrames, 112, 0, 0, 112, 2, 11},
      {"beyond the last", iFrames, 5000, 0, 0, 136, 4, 13},
      {"target -1 takes value1", iFrames, -1, 115, 999, 112, 2, 11},
      {"another negative target takes value2", iFrames, -2, 115, 126, 124, 3, 13},
      {"before the first: value2 in its place", iFrames, 50, 0, 77, 77, 1, 11},
      {"equal first and last numbers", {{100, 1, 1.0}, {100, 2, 2.0}, {100, 3, 3.0}}, 100, 0, 0, 100, 3, 11},
      {"one I-frame", {{100, 1, 1.0}}, 5000, 0, 0, 100, 1, 13},
  };
  for (const auto& c : cases) {
    fillMPEGShot();
    shot.iFrames = c.iFrames;
    shot.sequences = sequences;
    CShotRef ref;
    ASSERT_EQ(kcomSuccess, ref->initialize(&shot, nullptr)) << c.name;
    tMPEGPackageList list;
    ASSERT_EQ(1, ref->getMPEGPackageList(c.target, c.value1, c.value2, &list)) << c.name;
    EXPECT_EQ(c.iFrameNumber, list.iFrame.frameNumber) << c.name;
    EXPECT_EQ(c.iFramePosition, list.iFrame.filePosition) << c.name;
    EXPECT_EQ(c.sequencePosition, list.sequence.filePosition) << c.name;
    EXPECT_EQ(c.iFrames.size(), list.iFrames.size()) << c.name;
    EXPECT_EQ(2u, list.sequences.size()) << c.name;
    EXPECT_EQ(2u, list.third.size()) << c.name;
  }
  // A negative target needs both lists.
  fillMPEGShot();
  // Kind 0 is needed because initialize refuses a shot of kind -1 that lacks either list. With no
  // sequences a negative target fails, while the ordinary target 260 still finds I-frame 250.
  shot.referenceKind = 0;
  shot.sequences.clear();
  CShotRef ref;
  ASSERT_EQ(kcomSuccess, ref->initialize(&shot, nullptr));
  tMPEGPackageList list;
  EXPECT_EQ(0, ref->getMPEGPackageList(-1, 0, 0, &list));
  EXPECT_EQ(1, ref->getMPEGPackageList(260, 0, 0, &list));
  EXPECT_EQ(250u, list.iFrame.frameNumber);
}

// The part after the dot is either milliseconds or left-over frames: 263 frames at 25 are 10 s and
// 13 frames, so ".520" or ".013". A zero remainder reads ".0" in the first form and ".000" in the
// second. A rate of 29.97 counts as 30, so 299 frames give 9 s and 29 frames. Rates of 0, -5 and
// 1e300 count as one frame a second, and hours may pass 99.
TEST_F(VideoAssetRefTest, TimeTexts) {
  const struct {
    u32 frames;
    double frameRate;
    bool milliseconds;
    const char* text;
  } cases[] = {
      {263, 25.0, true, "00:00:10.520"},   {263, 25.0, false, "00:00:10.013"}, {90000, 25.0, true, "01:00:00.0"},
      {299, 29.97, false, "00:00:09.029"}, {30, 29.97, true, "00:00:01.0"},    {250, 25.0, false, "00:00:10.000"},
      {1, 0.0, true, "00:00:01.0"},        {360000 * 25, 25.0, true, "100:00:00.0"},
      {7, -5.0, false, "00:00:07.000"},    {12, 1e300, true, "00:00:12.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, CVideoAssetRef::getTimeString(c.frames, c.frameRate, c.milliseconds).getUTF8String())
        << c.frames << " at " << c.frameRate;
  }
}

TEST_F(VideoAssetRefTest, AShotEndingBeforeItStartsHasNoShotString) {
  CShotRef ref;
  ASSERT_EQ(kcomSuccess, ref->initialize(&shot, nullptr));
  unsigned short* query = nullptr;
  ASSERT_EQ(kcomSuccess, ref->getShotString(&query));
  EXPECT_EQ("?start=00:00:10.0&end=00:00:20.0&duration=00:00:10.0", takeText(query));
  // The order is first, last and key frame. Such a shot still makes a reference, and only the
  // query is refused.
  shot.frames = {500, 250, 300};
  CShotRef backwards;
  ASSERT_EQ(kcomSuccess, backwards->initialize(&shot, nullptr));
  EXPECT_EQ(kcomFailure, backwards->getShotString(&query));
  // After takeText the variable still held the address of the freed text, so null here means that
  // the failing call resets its output.
  EXPECT_EQ(nullptr, query);
  u32 count = 7;
  std::vector<u32> times;
  EXPECT_EQ(1, backwards->getFrameTimesList(3, &count, &times));
  EXPECT_EQ(0u, count);
}

}  // namespace video_asset_ref_test
