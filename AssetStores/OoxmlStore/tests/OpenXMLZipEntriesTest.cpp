/*
 * Checks zip entries in both directions: entries added from memory are written to an archive that
 * unzip, zipinfo and Python must read, and archives made here or by zip are read back through the
 * entry list. The sample text depends on nothing but its size, so a part can be rebuilt for
 * comparison in C++ or Python instead of being kept. The damage test changes copies of one good
 * entry, and the last test compares the open temporary files before, during and after the life of
 * a list.
 */
#include "OpenXMLZipEntries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "OfficeOpenXMLTestSupport.h"
#include "ZipUtils.h"

namespace {

class OpenXMLZipEntries : public OfficeOpenXMLTest {
 protected:
  // Writes the list as the archive `name` of the test folder.
  bool writeArchive(CZipEntryList* entries, const std::string& name) {
    CInterfacePtr<IDataStream> out = fileStream(folder.writeFile(name, ""), 1);
    // The flush counts towards the result, so a write that fails only when buffered bytes are
    // pushed out is reported too.
    return out && entries->writeToStream(out) == 1 && out->flush() == kcomSuccess;
  }
  // A file that cannot be opened reads as an empty string, not as an error.
  std::string fileText(const std::string& name) const {
    std::ifstream in(folder.path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // A varied text of `size` bytes that deflates well but not trivially.
  static std::string sample(size_t size) {
    std::string text;
    // The numbers run 0, 7919, 5831 and so on, and repeat only after 10007 steps, which keeps
    // neighbouring tags different. The Python copy of this formula in the first test must change
    // together with it.
    for (size_t i = 0; text.size() < size; ++i) text += "<p n=\"" + std::to_string(i * 7919 % 10007) + "\"/>";
    // The loop ends at or past the size, so the cut may fall inside a tag: size 5 gives <p n= and
    // size 0 gives an empty text.
    text.resize(size);
    return text;
  }
};

TEST_F(OpenXMLZipEntries, AddedEntriesAreRawDeflateThatOtherToolsRead) {
  // Order matters here: entries are fetched by index below, and the Python script pairs its own
  // lists of sizes and names with the archive by position.
  const struct {
    const char* name;
    size_t size;
  } parts[] = {{"empty.xml", 0},
               {"ppt/slides/slide1.xml", 300},
               {"ppt/media/big.xml", 1 << 20},
               {"ppt/media/caf\xc3\xa9.xml", 70000}};
  // Taken before any entry is made, so it bounds the entry's time stamp from below.
  const time_t before = time(nullptr);
  CZipEntryList entries;
  for (const auto& p : parts) {
    ASSERT_EQ(1, zipAddStream(memoryStream(sample(p.size)), CXString(p.name), kOpenXMLNameEncoding, &entries))
        << p.name;
  }
  ASSERT_EQ(4u, entries.count());
  tZipEntry entry;
  ASSERT_EQ(1, entries.get(1, &entry));
  EXPECT_EQ(0x0314, entry.versionMadeBy());
  EXPECT_EQ(0x0014, entry.versionNeeded());
  EXPECT_EQ(kzipDeflated, entry.method());
  EXPECT_EQ(0, entry.flags());
  EXPECT_EQ(300u, entry.uncompressedSize);
  u32 seconds = 0;
  dosToDate(entry.dosDate(), entry.dosTime(), &seconds);
  // DOS times count in steps of two seconds.
  EXPECT_LE(double(before) - 2, double(seconds));
  // Both sides are cast to double because time_t and the u32 seconds may differ in width and sign.
  EXPECT_LE(double(seconds), double(time(nullptr)));
  ASSERT_EQ(1, entries.get(3, &entry));
  // The two UTF-8 bytes c3 a9 of the name given above are held as the single byte e9.
  EXPECT_EQ("ppt/media/caf\xe9.xml", std::string(entry.name.begin(), entry.name.end()));  // ISO 8859-1

  ASSERT_TRUE(writeArchive(&entries, "added.zip"));
  EXPECT_TRUE(runIn(folder, "unzip -tq added.zip > test.txt")) << fileText("test.txt");
  ASSERT_TRUE(runIn(folder, "zipinfo -l added.zip > info.txt"));
  const std::string info = fileText("info.txt");
  // zipinfo prints defN for a deflated entry and stor for a stored one, so the empty part has to
  // be deflated as well.
  EXPECT_NE(std::string::npos, info.find("defN")) << info;
  EXPECT_EQ(std::string::npos, info.find("stor")) << info;
  // Python reads every entry back byte for byte; a name without the UTF-8
  // flag it takes as code page 437, so the bytes are compared.
  folder.writeFile("sample.py",
                   "def sample(size):\n"
                   "  text = ''\n  i = 0\n"
                   "  while len(text) < size:\n    text += '<p n=\"%d\"/>' % (i * 7919 % 10007)\n    i += 1\n"
                   "  return text[:size].encode()\n");
  ASSERT_TRUE(
      pythonIn(folder,
               "import sys\nsys.path.insert(0, '.')\nfrom sample import sample\n"
               "z = zipfile.ZipFile('added.zip')\n"
               "infos = z.infolist()\n"
               "sizes = [0, 300, 1 << 20, 70000]\n"
               "names = ['empty.xml', 'ppt/slides/slide1.xml', 'ppt/media/big.xml', 'ppt/media/caf\\u00e9.xml']\n"
               "for info, size, name in zip(infos, sizes, names):\n"
               "  assert info.filename.encode('cp437') == name.encode('latin-1'), info.filename\n"
               "  assert info.compress_type == 8\n"
               "  assert z.read(info) == sample(size), name\n"))
      << "python could not read the entries back";

  // And this side reads them back from the written archive.
  CZipEntryList back;
  ASSERT_EQ(1, back.initFromStream(fileStream(folder.path("added.zip")), 20200));
  for (const char* name : {"empty.xml", "ppt/slides/slide1.xml", "ppt/media/big.xml"}) {
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(1, zipGetStream(CXString(name), &back, &stream)) << name;
    // The result is dereferenced unchecked, so a name added to this loop must also be in parts.
    const auto& p = *std::find_if(std::begin(parts), std::end(parts),
                                  [&](const auto& each) { return std::string(each.name) == name; });
    EXPECT_EQ(sample(p.size), streamBytes(stream)) << name;
  }
  CInterfacePtr<IDataStream> none;
  EXPECT_EQ(0, zipGetStream(CXString("absent.xml"), &back, &none));
  EXPECT_EQ(0, zipGetStream(CXString(), &back, &none));
}

TEST_F(OpenXMLZipEntries, StoredAndDeflatedEntriesOfZipAreReadWhole) {
  folder.writeFile("stored.xml", sample(5000));
  folder.writeFile("deflated.xml", sample(200000));
  // With -0 zip stores the first file; the second call adds the other to the same archive,
  // deflated at level 9.
  ASSERT_TRUE(runIn(folder, "zip -q -X -0 made.zip stored.xml && zip -q -X -9 made.zip deflated.xml"));
  CZipEntryList entries;
  ASSERT_EQ(1, entries.initFromStream(fileStream(folder.path("made.zip")), 20200));
  const struct {
    const char* name;
    size_t size;
    u16 method;
  } cases[] = {{"stored.xml", 5000, kzipStored}, {"deflated.xml", 200000, kzipDeflated}};
  for (const auto& c : cases) {
    tZipEntry entry;
    ASSERT_EQ(1, entries.getEntryByName(CXString(c.name), 1, &entry)) << c.name;
    EXPECT_EQ(c.method, entry.method());
    // The output starts with 11 bytes of other content, so the comparison fails if any of them
    // survive before or after the part.
    CInterfacePtr<IDataStream> out = memoryStream("stale bytes");
    ASSERT_EQ(1, unzipStream(&entry, out)) << c.name;
    EXPECT_EQ(sample(c.size), streamBytes(out)) << c.name;
  }
}

TEST_F(OpenXMLZipEntries, DamagedEntriesFailRatherThanGiveAShortOrLongPart) {
  CZipEntryList entries;
  const std::string text = sample(100000);
  ASSERT_EQ(1, zipAddStream(memoryStream(text), CXString("a.xml"), kOpenXMLNameEncoding, &entries));
  tZipEntry good;
  ASSERT_EQ(1, entries.get(0, &good));
  const std::string deflated = streamBytes(good.dataStream);
  // Each case changes a copy of the entry.
  const struct {
    const char* what;
    std::string data;
    u64 compressed;
    u64 uncompressed;
    // Xored into the good checksum: 0 leaves it as it was, 1 flips its lowest bit and so makes it
    // differ for certain.
    u32 crcFlip;
  } cases[] = {
      {"data end early", deflated.substr(0, deflated.size() / 2), deflated.size() / 2, text.size(), 0},
      {"data run long", deflated + deflated, deflated.size() * 2, text.size(), 0},
      {"declared size too small", deflated, deflated.size(), text.size() - 1, 0},
      {"declared size too large", deflated, deflated.size(), text.size() + 1, 0},
      {"declared size huge", deflated, deflated.size(), u64(1) << 40, 0},
      {"crc differs", deflated, deflated.size(), text.size(), 1},
      {"garbage", std::string(500, '\xff'), 500, text.size(), 0},
  };
  for (const auto& c : cases) {
    // The copy gets a stream of its own on the next line, which leaves the data of the good entry
    // untouched for the other cases and the last check.
    tZipEntry entry = good;
    entry.dataStream = memoryStream(c.data);
    entry.setSizes(c.compressed, c.uncompressed);
    entry.setCrc32(good.crc32() ^ c.crcFlip);
    CInterfacePtr<IDataStream> out = memoryStream("");
    EXPECT_EQ(0, unzipStream(&entry, out)) << c.what;
    u64 size = 0;
    out->getSize(&size);
    // A failed call may leave partial output, but never more than the real 100000 bytes, even when
    // the data is doubled or the declared size is 2 to the power of 40.
    EXPECT_LE(size, text.size()) << c.what;
  }
  tZipEntry stored = good;
  stored.setMethod(kzipStored);
  stored.dataStream = memoryStream("abc");
  // Three bytes are held but four are declared, a mismatch for data that is stored as it is.
  stored.setSizes(3, 4);
  CInterfacePtr<IDataStream> out = memoryStream("");
  EXPECT_EQ(0, unzipStream(&stored, out));
  CInterfacePtr<IDataStream> whole = memoryStream("");
  // The unchanged entry still unpacks, so the failures above come from the changes made to the
  // copies.
  ASSERT_EQ(1, unzipStream(&good, whole));
  EXPECT_EQ(text, streamBytes(whole));
}

}  // namespace

namespace {

TEST_F(OpenXMLZipEntries, TheTemporaryFilesOfAddedEntriesGoWithTheList) {
  const std::set<std::string> before = openTemporaryFiles();
  {
    // The inner block ends the list's life before the final comparison.
    CZipEntryList entries;
    for (const char* name : {"a.xml", "b.xml"}) {
      ASSERT_EQ(1, zipAddStream(memoryStream(sample(1000)), CXString(name), kOpenXMLNameEncoding, &entries));
    }
    // Two added entries mean two more open temporary files, one for each.
    EXPECT_EQ(before.size() + 2, openTemporaryFiles().size());
  }
  EXPECT_EQ(before, openTemporaryFiles());
  EXPECT_EQ(0, zipAddStream(nullptr, CXString("a.xml"), kOpenXMLNameEncoding, nullptr));
}

}  // namespace
