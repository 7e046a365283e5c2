// Side-car files written by exiftool, read through the XMP filter plug-in
// and compared field by field with what exiftool itself reads from them,
// and written back with the values read, which other software must see
// unchanged.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IPlugInModule.h"
#include "JpegTestDoubles.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "XmpExiftool.h"
#include "XmpPlugInFixture.h"

namespace {

// The values in toolArguments depend on this count. Latitude grows by 2.123 a file and would pass
// 90 degrees at index 38, and the seconds of the date, 10 + i, would reach 60 at index 50.
constexpr int kCorpusSize = 20;

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exiftool arguments, one a line, that write side-car `i` to `path`:
// texts, lists, a rating, an F-number and a position that change from file
// to file.
std::string toolArguments(int i, const std::string& path) {
  // For i = 3 this asks for F-number 2.3, latitude 16.369 S, longitude 105.31 W, altitude 80 with
  // reference 1 and rating 3. The hemispheres switch on different divisors, 2 and 3, so that all
  // four pairs of them occur.
  std::ostringstream args;
  args << "-o\n" << path << "\n-XMP-dc:Title=Title " << i << "\n-XMP-dc:Creator=Ann " << i << "\n";
  // Files with an even index get a second creator, so the corpus holds creator lists of one and of
  // two items.
  if (i % 2 == 0) args << "-XMP-dc:Creator=Bo " << i << "\n";
  // The "#" behind GPSAltitudeRef makes exiftool take the number itself instead of its wording: 0
  // is above sea level, 1 below.
  args << "-XMP-dc:Subject=k" << i << "\n-XMP-dc:Subject=common\n-XMP-photoshop:Headline=Head " << i
       << "\n-XMP-photoshop:City=City " << i << "\n-XMP-tiff:Model=Model " << i << "\n-XMP-xmp:Rating=" << i % 6
       << "\n-XMP-exif:FNumber=" << 1.4 + i * 0.3 << "\n-XMP-exif:GPSLatitude=" << 10 + i * 2.123
       << (i % 2 ? " S" : " N") << "\n-XMP-exif:GPSLongitude=" << 100 + i * 1.77 << (i % 3 ? " E" : " W")
       << "\n-XMP-exif:GPSAltitude=" << 50 + i * 10 << "\n-XMP-exif:GPSAltitudeRef#=" << i % 2
       << "\n-XMP-xmpMM:DocumentID=xmp.did:" << i << "\n-XMP-exif:DateTimeOriginal=2007:03:05 10:20:" << 10 + i << "\n";
  return args.str();
}

class XmpToolFiles : public XmpPlugInFixture {
 protected:
  // Writes the side-cars into `folder` and answers what exiftool reads
  // from them.
  tExiftoolValues makeCorpus(const TestFolder& folder) {
    std::string arguments = "-q\n";
    for (int i = 0; i < kCorpusSize; ++i) {
      // "-execute" separates the commands within one argument file, so a single exiftool run
      // writes the whole corpus. It goes between commands, hence not before the first.
      if (i) arguments += "-execute\n";
      arguments += toolArguments(i, folder.root() + "/side-car" + std::to_string(i) + ".xmp");
    }
    const std::string argumentFile = folder.root() + "/arguments.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before exiftool opens it.
    std::ofstream(argumentFile) << arguments;
    exiftoolRun(argumentFile);
    // The folder is read as a whole next, and the tests count its files; the argument file must be
    // gone by then.
    std::filesystem::remove(argumentFile);
    return exiftoolValues(folder.root());
  }
};

TEST_F(XmpToolFiles, AgreesWithExiftoolOnEveryMappedField) {
  TestFolder folder;
  struct {
    const _GUID& field;
    // Creator stands in the table twice because the filter fills both the author and the byline
    // from it.
    const char* tag;
  } const texts[] = {{g_fidTitle, "XMP-dc:Title"},
                     {g_fidAuthor, "XMP-dc:Creator"},
                     {g_fidByline, "XMP-dc:Creator"},
                     {g_fidKeywords, "XMP-dc:Subject"},
                     {g_fidHeadline, "XMP-photoshop:Headline"},
                     {g_fidCity, "XMP-photoshop:City"},
                     {g_fidCameraModel, "XMP-tiff:Model"},
                     {g_fidRating, "XMP-xmp:Rating"},
                     {g_fidXMPDocumentID, "XMP-xmpMM:DocumentID"}};
  struct {
    const _GUID& field;
    // The altitude is taken from the composite tag, which joins the height with its reference and
    // so carries the sign; the plain tag holds the height alone.
    const char* tag;
  } const reals[] = {{g_fidFNumber, "XMP-exif:FNumber"},
                     {g_fidGPSLatitude, "XMP-exif:GPSLatitude"},
                     {g_fidGPSLongitude, "XMP-exif:GPSLongitude"},
                     {g_fidGPSAltitude, "Composite:GPSAltitude"}};
  auto files = makeCorpus(folder);
  // Without this check an empty corpus would pass, as zero comparisons agree with zero.
  ASSERT_EQ(size_t(kCorpusSize), files.size());
  // Nine texts and four numbers for each of 20 files make 260 comparisons. They are counted beside
  // the EXPECT checks, which let the loop run on after a mismatch, so the recorded ratio covers
  // the whole corpus.
  int compared = 0, agreed = 0;
  for (auto& [name, reference] : files) {
    const std::string path = folder.root() + "/" + name;
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, read(fileText(path), &information)) << path;
    for (const auto& t : texts) {
      ++compared;
      // Indexing the map adds an empty value for a tag exiftool did not report, which is why the
      // loop binds the files without const. Such a tag agrees only with an empty field.
      agreed += reference[t.tag] == information.text(t.field);
      EXPECT_EQ(reference[t.tag], information.text(t.field)) << path << " " << t.tag;
    }
    for (const auto& r : reals) {
      ++compared;
      const double expected = std::atof(reference[r.tag].c_str()), read = information.real(r.field);
      agreed += std::fabs(expected - read) < 1e-6;
      EXPECT_NEAR(expected, read, 1e-6) << path << " " << r.tag;
    }
  }
  EXPECT_EQ(compared, agreed);
  RecordProperty("agreement", std::to_string(agreed) + "/" + std::to_string(compared));
}

// The values exiftool reads, numbers as numbers, but for the tags that name
// the file and the library that wrote it.
bool sameForOthers(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after,
                   const std::string& file) {
  bool same = true;
  // The union of both sides' tags, so that a tag lost and a tag added by the writing both show up.
  std::set<std::string> tags;
  for (const auto* values : {&before, &after}) {
    for (const auto& [tag, value] : *values) {
      // Finding the prefix at position 0 is a starts-with test. "XMP-dc:Title" is kept, while
      // "XMP-x:" tags and groups such as "Composite:" are left out.
      if (tag.rfind("XMP-", 0) == 0 && tag.rfind("XMP-x:", 0) != 0) tags.insert(tag);
    }
  }
  for (const std::string& tag : tags) {
    const auto was = before.find(tag), is = after.find(tag);
    const std::string a = was == before.end() ? "<none>" : was->second, b = is == after.end() ? "<none>" : is->second;
    char* end = nullptr;
    const double number = std::strtod(a.c_str(), &end);
    // Numeric means that strtod consumed the whole value. "2.3" and "2.30" are then equal, whereas
    // a date like "2007:03:05 10:20:10" stops at its first colon and is compared as text.
    const bool numeric = !a.empty() && *end == 0;
    if (numeric ? std::fabs(number - std::atof(b.c_str())) < 1e-5 : a == b) continue;
    ADD_FAILURE() << file << " " << tag << ": " << a << " became " << b;
    same = false;
  }
  return same;
}

TEST_F(XmpToolFiles, WritingTheValuesReadChangesNothingOtherSoftwareSees) {
  TestFolder folder;
  const tExiftoolValues before = makeCorpus(folder);
  ASSERT_EQ(size_t(kCorpusSize), before.size());
  CInterfacePtr<IFilter3> writer;
  // Writing is reached through a second interface of the same filter object that does the reading.
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)));
  const CStdSet<_GUID> fields = CRecordingAssetInformation::fieldsOf(filter);
  // The fields of the corpus that the filter writes back.
  const _GUID* const written[] = {
      &g_fidTitle,           &g_fidOriginalObjectName, &g_fidAuthor,       &g_fidByline,
      &g_fidKeywords,        &g_fidHeadline,           &g_fidCity,         &g_fidRating,
      &g_fidXMPDocumentID,   &g_fidGPSLatitude,        &g_fidGPSLongitude, &g_fidGPSAltitude,
      &g_fidDateTimeOriginal};
  for (const auto& [name, values] : before) {
    SCOPED_TRACE(name);
    CTestFileAsset asset(folder.root() + "/" + name);
    // Two separate records: the second starts out empty, so a value found in it must have come
    // from the rewritten file.
    CRecordingAssetInformation read(fields), again(fields);
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &read));
    // Writes into the very file the values came from, so exiftool can later compare it with its
    // own earlier reading.
    ASSERT_EQ(kcomSuccess, writer->writeAssetInformation(&read, 0, &asset));
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &again));
    for (const _GUID* field : written) {
      const std::string id = CXString(*field).getCharBuf();
      // A field missing from both records would pass the comparisons below, so its presence is
      // checked first. The loop does not know a field's type and compares it as text, integer and
      // real.
      EXPECT_TRUE(read.has(*field)) << id;
      EXPECT_EQ(read.text(*field), again.text(*field)) << id;
      EXPECT_EQ(read.integer(*field), again.integer(*field)) << id;
      EXPECT_NEAR(read.real(*field), again.real(*field), 1e-6) << id;
    }
  }
  // Read only after the loop has rewritten every side-car, so one exiftool pass covers them all.
  const tExiftoolValues after = exiftoolValues(folder.root());
  int unchanged = 0;
  for (const auto& [name, values] : before) {
    const auto found = after.find(name);
    // Stops the test before the iterator is used below, where a missing file would mean
    // dereferencing the end.
    ASSERT_NE(after.end(), found) << name;
    unchanged += sameForOthers(values, found->second, name);
  }
  EXPECT_EQ(kCorpusSize, unchanged);
}

}  // namespace
