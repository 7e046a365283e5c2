#include "CLocaleDescriptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "CPackOwner.h"
#include "ComponentTestSupport.h"
#include "InstalledLocales.h"
#include "LocalesFolderTest.h"
#include "TestErrors.h"
#include "TestPaths.h"
#include "TestStreams.h"
#include "VelmoraNamespaces.h"
#include "ommMemory.h"
#include "runtime/locLocaleFiles.h"
#include "upkPack.h"
#include "xmlPackXML.h"

#ifndef VELMORA_SOURCE_DIR
#error "the tests need the source folder, for the committed locale files"
#endif

namespace {

std::string utf8(const CXString& text) { return text.getUTF8String(); }

// The text of a locale file as the pack writer spells it.
std::string localeText(const char* locale, int languageID, const char* extra = "", bool sortMap = true) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<ns:record xmlns:ns=\"" +
                     std::string(kVelmoraPackageNamespace) + "\">\n\t<ns:string ns:key=\"Locl\">" + locale +
                     "</ns:string>\n\t<ns:int32 ns:key=\"LnID\">" + std::to_string(languageID) + "</ns:int32>" + extra;
  if (sortMap) text += "\n\t<ns:binary ns:key=\"SMap\">736D617000000001</ns:binary>";
  return text + "\n</ns:record>";
}

// Whether this build can read packs in XML form.
bool packXMLReaderWorks() {
  CuerSilentScope silent;
  const std::string text = localeText("en", 1);
  CPackOwner pack;
  return xmlBufferToPack(text.data(), int(text.size()), &pack.pack) == 1;
}

#define SKIP_WITHOUT_PACK_XML_READER() \
  if (!packXMLReaderWorks()) GTEST_SKIP() << "the pack XML reader (xmlBufferToPack) is missing in this build"

// A locales folder of the test's own, registered at the start of each case.
class LocaleDescriptor : public LocalesFolderTest {
 protected:
  void write(const std::string& name, const std::string& text) const {
    std::ofstream(locales + "/" + name, std::ios::binary) << text;
  }
  static unsigned languageOf(const char* locale) {
    unsigned id = 0;
    EXPECT_EQ(1, CLocaleDescriptor::getLanguageID(CXString(locale), &id));
    return id;
  }
  static std::string localeOf(unsigned languageID) {
    CXString locale;
    EXPECT_EQ(1, CLocaleDescriptor::getLocale(languageID, &locale));
    return utf8(locale);
  }
};

TEST_F(LocaleDescriptor, FilesRegisterByTheirLocaleText) {
  write("anything.xml", localeText("de_DE", 2, "\n\t<ns:int32 ns:key=\"FSpp\">1</ns:int32>"));
  write("fr.xml", localeText("fr", 3));
  write("nosortmap.xml", localeText("it", 4, "", false));
  write("notxml.txt", localeText("es", 5));
  std::filesystem::create_directories(locales + "/folder.xml");
  write("garbage.xml", "\x01\x02 not xml");
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());

  EXPECT_EQ("de_DE", localeOf(2));
  EXPECT_EQ("fr", localeOf(3));
  EXPECT_EQ("en", localeOf(4));  // not registered: no sort map
  EXPECT_EQ("en", localeOf(5));
  EXPECT_EQ(2u, languageOf("de_DE"));
  EXPECT_EQ(1u, languageOf("it"));
  CStdSet<unsigned> installed;
  ASSERT_EQ(1, CLocaleDescriptor::getInstalledLanguageIDs(&installed));
  EXPECT_EQ(2u, installed.size());
  int full = -1;
  EXPECT_EQ(1, CLocaleDescriptor::isFullySupported(2, &full));
  EXPECT_EQ(1, full);
  EXPECT_EQ(1, CLocaleDescriptor::isFullySupported(3, &full));
  EXPECT_EQ(0, full);
  EXPECT_EQ(1, CLocaleDescriptor::isFullySupported(99, &full));
  EXPECT_EQ(0, full);

  CLocaleDescriptor* descriptor = nullptr;
  EXPECT_EQ(0, CLocaleDescriptor::newObject(4u, &descriptor));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(0u, takeError());  // the static lookups above stayed silent

  CLocaleDescriptor::exitModule();
  EXPECT_EQ("en", localeOf(2));
  std::filesystem::remove_all(locales);
  EXPECT_EQ(1, CLocaleDescriptor::initializeFromDisk());  // a missing folder registers nothing
}

TEST_F(LocaleDescriptor, LanguageIDsFollowTheFallbackChain) {
  struct {
    const char* registered;
    const char* asked;
    unsigned expected;
  } const cases[] = {
      {"de_DE", "de_AT", 1},  {"de", "de_AT", 7}, {"deu", "de_AT", 7}, {"de_AT", "de_AT", 7},
      {"deu_AT", "de_AT", 7}, {"de", "de", 7},    {"en", "xx", 1},
  };
  for (const auto& c : cases) {
    write("l.xml", localeText(c.registered, 7));
    ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
    EXPECT_EQ(c.expected, languageOf(c.asked)) << c.registered << " asked as " << c.asked;
  }
}

TEST_F(LocaleDescriptor, NamesComeFromICU) {
  write("en.xml", localeText("en", 1));
  write("de.xml", localeText("de_DE", 2));
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  CLocaleDescriptor *english = nullptr, *german = nullptr;
  ASSERT_EQ(1, CLocaleDescriptor::newObject(1u, &english));
  ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString("de_DE"), &german));

  CXString name;
  ASSERT_EQ(1, german->getMonthName(0, &name));
  EXPECT_EQ("Januar", utf8(name));
  ASSERT_EQ(1, english->getMonthName(11, &name));
  EXPECT_EQ("December", utf8(name));
  EXPECT_EQ(0, english->getMonthName(12, &name));
  EXPECT_EQ(505u, takeError());

  ASSERT_EQ(1, english->getDisplayLanguage(german, &name));
  EXPECT_EQ("Englisch", utf8(name));
  ASSERT_EQ(1, german->getDisplayCountry(english, &name));
  EXPECT_EQ("Germany", utf8(name));
  ASSERT_EQ(1, german->getDisplayName(english, &name));
  EXPECT_EQ("German (Germany)", utf8(name));
  unsigned id = 0;
  ASSERT_EQ(1, german->getLanguageID(&id));
  EXPECT_EQ(2u, id);
  ASSERT_EQ(1, german->getLocale(&name));
  EXPECT_EQ("de_DE", utf8(name));
  english->Release();
  german->Release();

  CLocaleDescriptor* fallback = nullptr;
  ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString(), &fallback));  // the default locale
  ASSERT_EQ(1, fallback->getLocale(&name));
  EXPECT_EQ(icu::Locale::getDefault().getBaseName(), utf8(name));
  fallback->Release();
}

TEST_F(LocaleDescriptor, SortMapsAreFoundByTheFileName) {
  SKIP_WITHOUT_PACK_XML_READER();
  write("de_DE.xml", localeText("de_DE", 2));
  write("other.xml", localeText("fr", 3));
  ASSERT_EQ(1, CLocaleDescriptor::initializeFromDisk());
  for (const auto& [id, found] : {std::pair<unsigned, bool>{2, true}, {3, false}}) {
    CLocaleDescriptor* descriptor = nullptr;
    ASSERT_EQ(1, CLocaleDescriptor::newObject(id, &descriptor));
    unsigned char* data = nullptr;
    EXPECT_EQ(found ? 1 : 0, descriptor->getSortMapData(&data)) << id;
    if (data) {
      EXPECT_EQ(8u, ommGetPtrSize(data));
      EXPECT_EQ(0, std::memcmp(data, "smap\0\0\0\1", 8));
      ommDisposePtr(data);
    }
    descriptor->Release();
  }
  EXPECT_EQ(0u, takeError());  // a missing sort map is the caller's to report
  CLocaleDescriptor* traversing = nullptr;
  ASSERT_EQ(1, CLocaleDescriptor::newObject(CXString("../de_DE"), &traversing));
  unsigned char* data = nullptr;
  EXPECT_EQ(0, traversing->getSortMapData(&data));
  traversing->Release();
}

TEST_F(InstalledLocales, EnglishIsLanguageOne) {
  CXString locale;
  ASSERT_EQ(1, CLocaleDescriptor::getLocale(1, &locale));
  EXPECT_EQ("en", utf8(locale));
  unsigned id = 0;
  EXPECT_EQ(1, CLocaleDescriptor::getLanguageID(CXString("en_US"), &id));
  EXPECT_EQ(1u, id);
  EXPECT_EQ(1, CLocaleDescriptor::getLanguageID(CXString("de_CH"), &id));
  EXPECT_EQ(2u, id);
}

// Whether this build can write packs in XML form.
bool packXMLWriterWorks() {
  CuerSilentScope silent;
  CPackOwner pack;
  MemoryStream stream;
  return upkNewRec(&pack.pack) && xmlPackToXMLDataStream(pack.pack, 0, 1, &stream) == 1;
}

TEST_F(InstalledLocales, TheFilesAreWhatThePackWriterWrites) {
  SKIP_WITHOUT_PACK_XML_READER();
  if (!packXMLWriterWorks()) GTEST_SKIP() << "the pack XML writer (xmlPackToXMLDataStream) is missing in this build";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(VELMORA_SOURCE_DIR) + "/conf/locales")) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CPackOwner pack;
    ASSERT_EQ(1, xmlBufferToPack(text.data(), int(text.size()), &pack.pack)) << entry.path();
    MemoryStream stream;
    ASSERT_EQ(1, xmlPackToXMLDataStream(pack.pack, 0, 1, &stream)) << entry.path();
    EXPECT_EQ(text, stream.bytes) << entry.path();
    ++files;
  }
  EXPECT_GE(files, 1);
}

// Maps one code unit through sort-map data (big-endian ranges).
unsigned short mapUnit(const unsigned char* data, unsigned short unit) {
  auto u16At = [&](u32 offset) { return unsigned(data[offset] << 8 | data[offset + 1]); };
  const u32 count = u32(data[8]) << 24 | u32(data[9]) << 16 | u32(data[10]) << 8 | data[11];
  unsigned short mapped = unit;
  for (u32 i = 0; i < count && u16At(12 + 4 * i) <= unit; ++i) {
    mapped = (unit - u16At(12 + 4 * i) + u16At(14 + 4 * i)) & 0xFFFF;
  }
  return mapped;
}

TEST_F(InstalledLocales, SortMapsFoldCaseAndFollowTheLanguage) {
  SKIP_WITHOUT_PACK_XML_READER();
  CLocaleDescriptor* german = nullptr;
  ASSERT_EQ(1, CLocaleDescriptor::newObject(2u, &german));
  unsigned char* data = nullptr;
  ASSERT_EQ(1, german->getSortMapData(&data));
  german->Release();
  const u32 size = ommGetPtrSize(data);
  ASSERT_GE(size, 16u);
  EXPECT_EQ(0, std::memcmp(data, "smap\0\0\0\1", 8));
  const u32 count = u32(data[8]) << 24 | u32(data[9]) << 16 | u32(data[10]) << 8 | data[11];
  EXPECT_EQ((size - 12) / 4, count);
  for (u32 i = 1; i < count; ++i) {
    EXPECT_LT(data[8 + 4 * i] << 8 | data[9 + 4 * i], data[12 + 4 * i] << 8 | data[13 + 4 * i]);
  }
  EXPECT_EQ(mapUnit(data, u'a'), mapUnit(data, u'A'));
  EXPECT_EQ(mapUnit(data, u'\u00E4'), mapUnit(data, u'\u00C4'));
  EXPECT_NE(mapUnit(data, u'a'), mapUnit(data, u'b'));
  EXPECT_LT(mapUnit(data, u'a'), mapUnit(data, u'\u00E4'));
  EXPECT_LT(mapUnit(data, u'\u00E4'), mapUnit(data, u'b'));
  EXPECT_EQ(u'\u4E00', mapUnit(data, u'\u4E00'));  // outside the repertoire
  ommDisposePtr(data);
}

TEST_F(InstalledLocales, CollationFollowsTheLanguage) {
  const CXString a("a"), capitalB("B"), capitalAbc("ABC"), abc("abc"), aUmlaut("\xC3\xA4"), z("z");
  EXPECT_EQ(1, a.compareTo(capitalB, kStringCompareExact));  // code units
  EXPECT_EQ(-1, a.compareTo(capitalB, 1, kStringCompareExact));
  EXPECT_EQ(0, abc.compareTo(capitalAbc, 1, kStringCompareIgnoreCase));
  EXPECT_NE(0, abc.compareTo(capitalAbc, 1, kStringCompareExact));
  EXPECT_NE(0, a.compareTo(aUmlaut, 1, kStringCompareIgnoreCase));  // accents count
  EXPECT_EQ(-1, aUmlaut.compareTo(z, 2, kStringCompareExact));      // German
  EXPECT_EQ(1, aUmlaut.compareTo(z, 7, kStringCompareExact));       // Swedish
  EXPECT_EQ(0, a.compareTo(capitalB, 999, kStringCompareExact));    // no such language
  EXPECT_EQ(0u, takeError());
}

}  // namespace
