// The ICC profile reader (ICCProfile.h): profiles of the installed colour
// packages named as Little CMS names them, profiles built byte by byte
// (ICCProfileBuilder.h), and damaged ones.

#include "ICCProfile.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "CInterfacePtr.h"
#include "ICCProfileBuilder.h"
#include "IDataStream.h"
#include "TestStrings.h"
#include "comsComponentsFactory.h"
#include "oiuTime.h"

namespace {

using icc_builder::descTag;
using icc_builder::mlucTag;
using icc_builder::profile;

std::string readProfileFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The profile reader over a copy of `bytes` in memory, released at the end.
class CProfileInMemory {
 public:
  explicit CProfileInMemory(std::string bytes) : m_bytes(std::move(bytes)) {}
  ~CProfileInMemory() { m_reader->ExternalRelease(); }
  CProfileInMemory(const CProfileInMemory&) = delete;
  CProfileInMemory& operator=(const CProfileInMemory&) = delete;

  int open() { return m_reader->initialize(m_bytes.data(), u32(m_bytes.size()), 0); }
  // The name, "<unchanged>" when the reader left it as it was, "<failed>"
  // when it failed.
  std::string name() {
    CXString text("<unchanged>");
    return m_reader->getProfileName(&text) ? utf8Of(text) : "<failed>";
  }
  CICCProfile* operator->() { return m_reader; }

 private:
  std::string m_bytes;
  CICCProfile* m_reader = new CICCProfile;
};

// Opens `bytes` in memory and names the profile; "<refused>" when it does
// not open.
std::string nameOf(const std::string& bytes) {
  CProfileInMemory reader(bytes);
  return reader.open() ? reader.name() : "<refused>";
}

TEST(ICCProfile, InstalledProfilesAreNamedAsLittleCMSNamesThem) {
  const char* const paths[] = {
      "/usr/share/color/icc/sRGB.icc",                      // version 2, 'desc'
      "/usr/share/color/icc/colord/sRGB.icc",               // version 4, 'mluc'
      "/usr/share/color/icc/ghostscript/default_cmyk.icc",  // CMYK, version 2
      "/usr/share/color/icc/ghostscript/ps_cmyk.icc",       // CMYK, version 4
  };
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    const std::string bytes = readProfileFile(path);
    ASSERT_FALSE(bytes.empty());
    cmsHPROFILE const reference = cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size()));
    ASSERT_TRUE(reference);
    char expected[256] = {};
    cmsGetProfileInfoASCII(reference, cmsInfoDescription, "en", "US", expected, sizeof expected);
    cmsCloseProfile(reference);
    EXPECT_EQ(expected, nameOf(bytes));
  }
}

TEST(ICCProfile, TheFirstOfSeveralLocalisedDescriptionsNamesTheProfile) {
  cmsHPROFILE const written = cmsCreate_sRGBProfile();
  ASSERT_TRUE(written);
  cmsSetProfileVersion(written, 4.3);
  cmsMLU* const description = cmsMLUalloc(nullptr, 2);
  cmsMLUsetWide(description, "en", "US", L"Test colours");
  cmsMLUsetWide(description, "sv", "SE", L"Provfärger");
  ASSERT_TRUE(cmsWriteTag(written, cmsSigProfileDescriptionTag, description));
  cmsMLUfree(description);
  cmsUInt32Number size = 0;
  ASSERT_TRUE(cmsSaveProfileToMem(written, nullptr, &size));
  std::string bytes(size, '\0');
  ASSERT_TRUE(cmsSaveProfileToMem(written, bytes.data(), &size));
  cmsCloseProfile(written);
  ASSERT_EQ(4, bytes[8]);
  EXPECT_EQ("Test colours", nameOf(bytes));
}

TEST(ICCProfile, OnlyProfilesOfVersionTwoOrLaterWithTheirSignatureOpen) {
  const std::string good = profile(2, {{"desc", descTag("Good", u"")}});
  std::string unsigned_ = good;
  unsigned_[36] = 'x';
  const struct {
    const char* what;
    std::string bytes;
    const char* name;
  } cases[] = {
      {"version 2", good, "Good"},
      {"version 4", profile(4, {{"desc", descTag("Good", u"")}}), "Good"},
      {"version 1", profile(1, {{"desc", descTag("Good", u"")}}), "<refused>"},
      {"version 0", profile(0, {{"desc", descTag("Good", u"")}}), "<refused>"},
      {"no signature", unsigned_, "<refused>"},
      {"short header", good.substr(0, 127), "<refused>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.name, nameOf(c.bytes)) << c.what;
}

TEST(ICCProfile, DescriptionTagsAreDecoded) {
  const struct {
    const char* what;
    std::string tag;
    const char* name;
  } cases[] = {
      {"ASCII only", descTag("Plain", u""), "Plain"},
      {"Unicode replaces ASCII", descTag("Plain", u"Fancy \u00e9"), "Fancy \xc3\xa9"},
      {"byte-order mark dropped", descTag("Plain", u"Marked", true), "Marked"},
      {"UTF-8 behind its mark", descTag("\xEF\xBB\xBF\xc3\xa9t\xc3\xa9", u""), "\xc3\xa9t\xc3\xa9"},
      {"first mluc record", mlucTag({{"enUS", u"First"}, {"deDE", u"Zweite"}}), "First"},
      {"mluc record marked", mlucTag({{"enUS", u"\uFEFFMarked"}}), "Marked"},
      {"nothing in it", descTag("", u""), "<failed>"},
      {"another type", "text" + std::string(20, 'a'), "<failed>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.name, nameOf(profile(2, {{"desc", c.tag}}))) << c.what;
    CXString text;
    const int decoded =
        CICCProfile::getStringValueFromEntryData(reinterpret_cast<const u8*>(c.tag.data()), u32(c.tag.size()), &text);
    EXPECT_EQ(c.name, decoded ? utf8Of(text) : "<failed>") << c.what;
  }
}

TEST(ICCProfile, AProfileWithoutDescriptionKeepsTheName) {
  EXPECT_EQ("<unchanged>", nameOf(profile(2, {{"cprt", descTag("Copyright", u"")}})));
  EXPECT_EQ("<unchanged>", nameOf(profile(2, {})));
}

TEST(ICCProfile, AProfileInsideAStreamIsReadFromItsOffset) {
  const std::string bytes = profile(2, {{"cprt", descTag("Copyright", u"")}, {"desc", descTag("Inside", u"")}});
  CInterfacePtr<IDataStream> stream;
  ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  const std::string before(1000, 'x');
  ASSERT_EQ(kcomSuccess, stream->write(before.data(), before.size()));
  ASSERT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  ASSERT_EQ(kcomSuccess, stream->write("trailing", 8));
  CICCProfile* const reader = new CICCProfile;
  ASSERT_EQ(1, reader->initialize(stream, 1000));
  CXString name;
  EXPECT_EQ(1, reader->getProfileName(&name));
  EXPECT_EQ("Inside", utf8Of(name));
  // Not a profile where the stream starts.
  EXPECT_EQ(0, reader->initialize(stream, 0));
  EXPECT_FALSE(reader->isOpen());
  reader->ExternalRelease();
}

TEST(ICCProfile, TheCreationDateIsTheHeadersLocalTime) {
  CProfileInMemory reader(profile(2, {}));
  u32 time = 0;
  EXPECT_EQ(0, reader->getProfileCreationDate(&time));
  ASSERT_EQ(1, reader.open());
  ASSERT_EQ(1, reader->getProfileCreationDate(&time));
  struct tm local = {};
  ASSERT_EQ(1, oiuTimeToTM(time, &local));
  EXPECT_EQ(101, local.tm_year);
  EXPECT_EQ(1, local.tm_mon);
  EXPECT_EQ(3, local.tm_mday);
  EXPECT_EQ(4, local.tm_hour);
  EXPECT_EQ(5, local.tm_min);
  EXPECT_EQ(6, local.tm_sec);
}

TEST(ICCProfile, ThePlatformHooksAreInert) {
  EXPECT_EQ(0, CICCProfile::colorSync2Exists());
  CProfileInMemory reader(profile(2, {}));
  ASSERT_EQ(1, reader.open());
  void* platformProfile = &platformProfile;
  EXPECT_EQ(0, reader->getColorSyncProfile(&platformProfile));
  EXPECT_EQ(nullptr, platformProfile);
  reader->releaseColorSyncProfile();
  const std::pair<tICCColorSpace, u32> spaces[] = {{2, 8456},  {17, 8456}, {6, 8449}, {7, 10250},
                                                   {10, 2050}, {0, 0},     {3, 0}};
  for (const auto& [space, code] : spaces) {
    u32 out = 99;
    EXPECT_EQ(1, CICCProfile::getCMColorSpace(space, &out));
    EXPECT_EQ(code, out) << space;
  }
}

// ---- Damaged profiles

// A profile without 'desc' whose header claims four billion tags, followed
// by what would be its next table entry, a 'desc' entry for a tag behind
// it: the walk stops where the profile ends.
TEST(ICCProfileDamaged, ATagCountBeyondTheProfileStopsAtItsEnd) {
  // Two entries' room between the table and the end.
  const std::string bytes = profile(2, {{"cprt", "text" + std::string(8, '\0')}}, 0xFFFFFFFF);
  ASSERT_EQ(0u, (bytes.size() - 132) % 12);
  const std::string tag = descTag("Not mine", u"");
  std::string follower = "desc";
  icc_builder::putU32(&follower, u32(bytes.size() + 12));
  icc_builder::putU32(&follower, u32(tag.size()));
  EXPECT_EQ("<unchanged>", nameOf(bytes + follower + tag));
  u32 count = 0;
  CProfileInMemory reader(bytes);
  ASSERT_EQ(1, reader.open());
  EXPECT_EQ(1, reader->getNumTagEntries(&count));
  EXPECT_EQ(0xFFFFFFFFu, count);
}

// Counts and offsets that reach beyond the tag, the profile or the data
// fail the decoding; nothing is allocated for them (the address sanitizer
// would report an allocation of gigabytes).
TEST(ICCProfileDamaged, TextCountsAndOffsetsBeyondTheTagFail) {
  const struct {
    const char* what;
    std::string tag;
  } cases[] = {
      {"ASCII count of four billion", descTag("Plain", u"", false, 0xFFFFFFF0)},
      {"ASCII count past the tag", descTag("Plain", u"", false, 200)},
      {"Unicode count of two billion", descTag("Plain", u"Fancy", false, {}, 0x7FFFFFFF)},
      {"Unicode count past the tag", descTag("Plain", u"Fancy", false, {}, 100)},
      {"mluc offset past the tag", mlucTag({{"enUS", u"Text"}}, 1000)},
      {"mluc offset of four billion", mlucTag({{"enUS", u"Text"}}, 0xFFFFFF00)},
      {"mluc length of four billion", mlucTag({{"enUS", u"Text"}}, 0, 0xFFFFFFFE)},
      {"mluc without records", mlucTag({})},
      {"desc cut short", descTag("Plain", u"").substr(0, 10)},
      {"mluc cut short", mlucTag({{"enUS", u"Text"}}).substr(0, 24)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ("<failed>", nameOf(profile(2, {{"desc", c.tag}}))) << c.what;
    CXString text;
    EXPECT_EQ(0, CICCProfile::getStringValueFromEntryData(reinterpret_cast<const u8*>(c.tag.data()), u32(c.tag.size()),
                                                          &text))
        << c.what;
  }
}

// A tag entry that points beyond the profile, or whose size reaches
// beyond it, is read only as far as the profile goes.
TEST(ICCProfileDamaged, TagEntriesAreBoundedByTheProfile) {
  std::string bytes = profile(2, {{"desc", descTag("Plain", u"Fancy")}});
  std::string beyond = bytes;
  beyond[132 + 4] = char(0x7F);  // the entry's offset
  EXPECT_EQ("<failed>", nameOf(beyond));
  std::string oversized = bytes;
  oversized[132 + 8] = char(0x7F);  // the entry's size
  EXPECT_EQ("Fancy", nameOf(oversized));
  // The header says the profile ends inside its description.
  std::string shortened = bytes;
  shortened[2] = 0;
  shortened[3] = char(150);
  EXPECT_EQ("<failed>", nameOf(shortened));
  // The data end inside the description.
  EXPECT_EQ("<failed>", nameOf(bytes.substr(0, bytes.size() - 80)));
}

}  // namespace
