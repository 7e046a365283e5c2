// JPEG files whose IPTC records exiftool wrote, in each encoding the filter
// can be set to: the test cuts the record out of Photoshop resource 1028,
// reads it through the IPTC filter plug-in and compares the fields with
// what exiftool itself reads from the files.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "IptcFilterOptions.h"
#include "IptcTestDoubles.h"
#include "SubFilterClassIDs.h"
#include "TestFolder.h"
#include "TestPaths.h"

namespace {

// Runs a shell command and returns its standard output. The exit status is known after pclose, so
// it is checked there; a non-zero one fails the test with the command in the message but still
// returns the text.
std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    EXPECT_EQ(0, pclose(pipe)) << command;
  }
  return text;
}

// Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string, in
// which iptcOf finds nothing, so the test stops at its check for an empty record.
std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The cast to u8 keeps bytes from 0x80 up from being extended with their sign. Bytes 04 04 give 4
// * 256 + 4 = 1028. The caller makes sure that `count` bytes exist at `at`.
u32 bigEndian(const std::string& bytes, size_t at, int count) {
  u32 value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | u8(bytes[at + size_t(i)]);
  return value;
}

// A JPEG of one grey pixel's headers: enough for exiftool to add segments.
std::string skeletonJpeg() {
  // The lengths are given explicitly because the segments contain zero bytes. A segment's own
  // length field counts its two bytes too: 0x43 is 67, that is 2 for the length, 1 for the table's
  // head and 64 entries.
  std::string jpeg("\xff\xd8", 2);
  jpeg += std::string("\xff\xdb\x00\x43\x00", 5) + std::string(64, '\x01');
  jpeg += std::string("\xff\xc0\x00\x0b\x08\x00\x01\x00\x01\x01\x01\x11\x00", 13);
  jpeg += std::string("\xff\xc4\x00\x14\x00\x01", 6) + std::string(15, '\0') + std::string(1, '\0');
  jpeg += std::string("\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00", 10) + std::string("\x00\xff\xd9", 3);
  return jpeg;
}

// The data of Photoshop resource 1028 in the APP13 segments of `jpeg`.
std::string iptcOf(const std::string& jpeg) {
  // 14 bytes, so the zero that ends the signature belongs to the comparison.
  static const std::string kSignature("Photoshop 3.0\0", 14);
  // Starts behind the two bytes of the start marker and goes from segment to segment.
  for (size_t at = 2; at + 4 <= jpeg.size() && u8(jpeg[at]) == 0xFF;) {
    const u8 marker = u8(jpeg[at + 1]);
    const u32 length = bigEndian(jpeg, at + 2, 2);
    // The scan begins here. Compressed data follows, which is not divided into segments with
    // lengths.
    if (marker == 0xDA) break;
    const std::string payload = jpeg.substr(at + 4, length - 2);
    // Moves on before the check below, so that `continue` goes to the next segment. The length
    // includes its own two bytes but not the two of the marker.
    at += 2 + length;
    if (marker != 0xED || payload.compare(0, kSignature.size(), kSignature) != 0) continue;
    for (size_t r = kSignature.size(); r + 12 <= payload.size();) {
      const u32 id = bigEndian(payload, r + 4, 2);
      // The name is a length byte with that many characters, padded to an even size. An empty name
      // takes 1 byte plus 1 of padding, so the data size then stands at r + 8.
      const size_t name = 1 + u8(payload[r + 6]);
      const size_t sizeAt = r + 6 + name + (name & 1);
      const u32 size = bigEndian(payload, sizeAt, 4);
      if (id == 1028) return payload.substr(sizeAt + 4, size);
      // Resource data is padded to an even size as well, but the stored size does not count the
      // padding byte.
      r = sizeAt + 4 + size + (size & 1);
    }
  }
  return "";
}

// exiftool's values by tag ("IPTC:City"), lists joined by CR.
std::map<std::string, std::string> toolValues(const std::string& path, const char* charset) {
  std::map<std::string, std::string> values;
  // The separator reaches exiftool as a backslash and an r. Where these two characters remain in a
  // value they are replaced by a real CR below, which is how the filter joins lists.
  std::istringstream lines(output(std::string(EXIFTOOL_PROGRAM) + " -args -G1 -charset iptc=" + charset +
                                  " -sep '\\r' '" + path + "'"));
  for (std::string line; std::getline(lines, line);) {
    // Splits at the first equals sign, so a value may contain more of them. Lines that are not of
    // the form -tag=value are passed over.
    const size_t equals = line.find('=');
    if (line.size() < 2 || line[0] != '-' || equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    for (size_t at; (at = value.find("\\r")) != std::string::npos;) value.replace(at, 2, "\r");
    values[line.substr(1, equals - 1)] = value;
  }
  return values;
}

// Does not initialise the filter in a SetUp of its own; the test does that once for each encoding.
class IptcToolFiles : public FilterPlugInTest {
 protected:
  IptcToolFiles() : FilterPlugInTest(IPTC_IMPORT_MODULE, CLSID_IPTCFilter) {}
};

TEST_F(IptcToolFiles, AgreesWithExiftoolInEveryEncoding) {
  TestFolder folder;
  const std::string source = folder.path("source.jpg");
  std::ofstream(source, std::ios::binary) << skeletonJpeg();
  const struct {
    tMultiByteEncoding encoding;
    const char* charset;
  } encodings[] = {{20200, "UTF8"}, {20001, "Latin"}, {0, "MacRoman"}};
  // The values are UTF-8 here and on the command line; exiftool converts them to the charset it is
  // told to use for IPTC.
  const struct {
    const _GUID& field;
    const char* tag;
    const char* value;
  } fields[] = {
      {g_fidCaption, "IPTC:Caption-Abstract", "Caf\xc3\xa9 au lait, M\xc3\xbcller"},
      {g_fidKeywords, "IPTC:Keywords", "\xc3\xa4pfel"},
      {g_fidCity, "IPTC:City", "K\xc3\xb6ln"},
      {g_fidByline, "IPTC:By-line", "Fran\xc3\xa7oise"},
      {g_fidHeadline, "IPTC:Headline", "Headline"},
      {g_fidCopyright, "IPTC:CopyrightNotice", "\xc2\xa9 2007"},
      {g_fidSupplementalCategories, "IPTC:SupplementalCategories", "Sport"},
  };
  for (const auto& encoding : encodings) {
    SCOPED_TRACE(encoding.charset);
    // Each encoding gets a file of its own, since exiftool does not overwrite an existing file
    // with -o.
    const std::string path = folder.path(std::string("written-") + encoding.charset + ".jpg");
    // Keywords is set here and again from the table, so the record has two and the joined list is
    // compared as well.
    std::string command = std::string(EXIFTOOL_PROGRAM) + " -q -charset iptc=" + encoding.charset + " -o '" + path +
                          "' -IPTC:Keywords=second";
    for (const auto& field : fields) command += std::string(" '-") + field.tag + "=" + field.value + "'";
    output(command + " '" + source + "'");
    const std::string record = iptcOf(fileText(path));
    ASSERT_FALSE(record.empty());
    // The filter has to decode with the encoding exiftool wrote in, so the option is set before
    // each initialisation.
    options.setInteger(OID_IPTC_ENCODING, encoding.encoding);
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&host, &options));
    IptcAsset asset(record);
    FieldValues values;
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, &values));
    auto reference = toolValues(path, encoding.charset);
    for (const auto& field : fields) {
      EXPECT_EQ(reference[field.tag], values.text(field.field)) << field.tag;
      // Guards against both sides being empty, which the comparison above would accept. It looks
      // for the value within the text because the keywords also contain "second".
      EXPECT_NE(std::string::npos, values.text(field.field).find(field.value)) << field.tag;
    }
  }
}

}  // namespace
