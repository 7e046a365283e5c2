// Side-car files written by exiftool, read through the XMP filter plug-in
// and compared field by field with what exiftool itself reads from them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FieldIdentifiers.h"
#include "JpegTestDoubles.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "XmpPlugInFixture.h"

namespace {

constexpr int kCorpusSize = 20;

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    EXPECT_EQ(0, pclose(pipe)) << command;
  }
  return text;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exiftool arguments, one a line, that write side-car `i` to `path`:
// texts, lists, a rating, an F-number and a position that change from file
// to file.
std::string toolArguments(int i, const std::string& path) {
  std::ostringstream args;
  args << "-o\n" << path << "\n-XMP-dc:Title=Title " << i << "\n-XMP-dc:Creator=Ann " << i << "\n";
  if (i % 2 == 0) args << "-XMP-dc:Creator=Bo " << i << "\n";
  args << "-XMP-dc:Subject=k" << i << "\n-XMP-dc:Subject=common\n-XMP-photoshop:Headline=Head " << i
       << "\n-XMP-photoshop:City=City " << i << "\n-XMP-tiff:Model=Model " << i << "\n-XMP-xmp:Rating=" << i % 6
       << "\n-XMP-exif:FNumber=" << 1.4 + i * 0.3 << "\n-XMP-exif:GPSLatitude=" << 10 + i * 2.123
       << (i % 2 ? " S" : " N") << "\n-XMP-exif:GPSLongitude=" << 100 + i * 1.77 << (i % 3 ? " E" : " W")
       << "\n-XMP-exif:GPSAltitude=" << 50 + i * 10 << "\n-XMP-exif:GPSAltitudeRef#=" << i % 2
       << "\n-XMP-xmpMM:DocumentID=xmp.did:" << i << "\n";
  return args.str();
}

// exiftool's values of the files by file name and tag ("XMP-dc:Title"),
// lists joined by CR; each file's values begin with its name.
std::map<std::string, std::map<std::string, std::string>> toolValues(const std::string& folder) {
  std::map<std::string, std::map<std::string, std::string>> files;
  std::istringstream lines(output(std::string(EXIFTOOL_PROGRAM) + " -ext xmp -args -G1 -n -sep '\\r' '" + folder + "'"));
  std::map<std::string, std::string>* values = nullptr;
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (line.size() < 2 || line[0] != '-' || equals == std::string::npos) continue;
    const std::string tag = line.substr(1, equals - 1);
    std::string value = line.substr(equals + 1);
    for (size_t at; (at = value.find("\\r")) != std::string::npos;) value.replace(at, 2, "\r");
    if (tag == "System:FileName") values = &files[value];
    if (values) (*values)[tag] = value;
  }
  return files;
}

class XmpToolFiles : public XmpPlugInFixture {};

TEST_F(XmpToolFiles, AgreesWithExiftoolOnEveryMappedField) {
  TestFolder folder;
  struct {
    const _GUID& field;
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
    const char* tag;
  } const reals[] = {{g_fidFNumber, "XMP-exif:FNumber"},
                     {g_fidGPSLatitude, "XMP-exif:GPSLatitude"},
                     {g_fidGPSLongitude, "XMP-exif:GPSLongitude"},
                     {g_fidGPSAltitude, "Composite:GPSAltitude"}};
  std::string arguments = "-q\n";
  for (int i = 0; i < kCorpusSize; ++i) {
    if (i) arguments += "-execute\n";
    arguments += toolArguments(i, folder.root() + "/side-car" + std::to_string(i) + ".xmp");
  }
  const std::string argumentFile = folder.root() + "/arguments.txt";
  std::ofstream(argumentFile) << arguments;
  output(std::string(EXIFTOOL_PROGRAM) + " -@ '" + argumentFile + "'");
  auto files = toolValues(folder.root());
  ASSERT_EQ(size_t(kCorpusSize), files.size());
  int compared = 0, agreed = 0;
  for (auto& [name, reference] : files) {
    const std::string path = folder.root() + "/" + name;
    RecordingInformation information;
    ASSERT_EQ(kcomSuccess, read(fileText(path), &information)) << path;
    for (const auto& t : texts) {
      ++compared;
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

}  // namespace
