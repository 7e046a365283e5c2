// The packer's parameter text read and written back, with the module's
// resources of the built plug-in for the default name.

#include <gtest/gtest.h>

#include <string>

#include "CXString.h"
#include "InstalledLocales.h"
#include "TestErrors.h"
#include "ZipPackerParams.h"

namespace {

// Checks the parameter text in both directions. A table of texts is parsed, each row with the
// result flag, the recorded error and every field it should give; then texts are parsed, written
// and parsed again to show that nothing is lost, and the written text is compared literally. The
// fixture sets up the locales before the string library and takes them down in the reverse order,
// and it clears the recorded error so that a test starts without one.
struct tParseCase {
  const char* text;
  int valid;
  const char* zipFile;  // null: the module's default name
  int32 resourceSupport;
  int32 macFormat;
  tMultiByteEncoding encoding;
  int32 rate;
  unsigned error;
};

class ZipPackerParams : public InstalledLocales {
 protected:
  // The default name comes from the resources of the module that runs the
  // code; the plug-in's own is checked through the built plug-in.
  static std::string defaultName() {
    // Asks reset itself for the name, so the rows with a null zipFile hold whatever the resources
    // of the running program contain.
    CZipPackerParams params;
    params.reset(1);
    return params.zipFileName.getUTF8String();
  }

  void SetUp() override {
    InstalledLocales::SetUp();
    xStringInit();
    uerResetError();
  }
  void TearDown() override {
    xStringExit();
    InstalledLocales::TearDown();
  }
};

TEST_F(ZipPackerParams, ItemsOfTheParameterText) {
  // A refused value neither stops the reading nor replaces an earlier good one: "CompressionRate=3
  // CompressionRate=10 ZipFile=late" keeps rate 3, still takes the name, and answers 0 with error
  // 51012. Unknown keys and unknown encoding names are passed over without an error.
  const tParseCase cases[] = {
      {"ZipFile=\"My Files.ZIP\" CompressionRate=0", 1, "My Files.zip", 0, 0, 20200, 0, 0},
      {"ZipFile=\"$ZipTmp$\"", 1, "$ZipTmp$.zip", 0, 0, 20200, 6, 0},
      {"ZipFile=plain.zip.zip", 1, "plain.zip.zip", 0, 0, 20200, 6, 0},
      {"ZipFile=\"say \\\"hi\\\" \\\\ there\"", 1, "say \"hi\" \\ there.zip", 0, 0, 20200, 6, 0},
      {"CompressionRate=3 CompressionRate=10 ZipFile=late", 0, "late.zip", 0, 0, 20200, 3, 51012},
      {"MacBinary=-1 CompressionRate=2", 0, nullptr, 0, 0, 20200, 2, 51012},
      {"MacResourceSupport=-3", 0, nullptr, 0, 0, 20200, 6, 51012},
      {"MacBinary=TRUE", 1, nullptr, 1, 1, 20200, 6, 0},
      {"macbinary=true MACRESOURCESUPPORT=false", 1, nullptr, 0, 1, 20200, 6, 0},
      {"MacBinary=0", 1, nullptr, 0, 0, 20200, 6, 0},
      {"MacOSXCompatible=TRUE Encoding=WinLatin2", 1, nullptr, 1, 2, 20100, 6, 0},
      {"MacOSXCompatible=1 MacResourceSupport=0 Encoding=winlatin2", 1, nullptr, 0, 2, 11250, 6, 0},
      {"Encoding=WinLatin2", 1, nullptr, 0, 0, 11250, 6, 0},
      {"Encoding=Klingon", 1, nullptr, 0, 0, 20200, 6, 0},
      {"\t CompressionRate=9 stray CompressionRate=1", 1, nullptr, 0, 0, 20200, 9, 0},
      {"CompressionRate=4 noequals", 1, nullptr, 0, 0, 20200, 4, 0},
      {"Level=9 Crypt=0", 1, nullptr, 0, 0, 20200, 6, 0},
      {"", 1, nullptr, 0, 0, 20200, 6, 0},
  };
  for (const tParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    // A new object for each row, so a value left from the row before cannot hide a missing
    // default.
    CZipPackerParams params;
    EXPECT_EQ(c.valid, params.parseParameterString(CXString(c.text)));
    EXPECT_EQ(c.error, takeError());
    EXPECT_EQ(c.zipFile ? c.zipFile : defaultName(), params.zipFileName.getUTF8String());
    EXPECT_EQ(c.resourceSupport, params.macResourceSupport);
    EXPECT_EQ(c.macFormat, params.macFormat);
    EXPECT_EQ(c.encoding, params.encoding);
    EXPECT_EQ(c.rate, params.compressionRate);
  }
}

TEST_F(ZipPackerParams, WrittenTextReadsBackToTheSameValues) {
  // The default name of the test program's resources has no ".zip"; the
  // plug-in's own defaults are packed through the built plug-in.
  const char* const texts[] = {"ZipFile=d.zip", "ZipFile=\"a \\\"b\\\".zip\" CompressionRate=0 Encoding=ISOLatin9",
                               "ZipFile=m MacBinary=TRUE", "ZipFile=x MacOSXCompatible=TRUE"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    CZipPackerParams first;
    first.parseParameterString(CXString(text));
    CXString written;
    first.createParametersString(&written);
    CZipPackerParams second;
    // Written text must parse without a refused value; the text is printed when it does not.
    EXPECT_EQ(1, second.parseParameterString(written)) << written.getUTF8String();
    EXPECT_EQ(first.zipFileName.getUTF8String(), second.zipFileName.getUTF8String());
    EXPECT_EQ(first.macResourceSupport, second.macResourceSupport);
    EXPECT_EQ(first.macFormat, second.macFormat);
    // For the AppleDouble text this holds without an Encoding item, since both parses force UTF-8.
    EXPECT_EQ(first.encoding, second.encoding);
    EXPECT_EQ(first.compressionRate, second.compressionRate);
  }
}

TEST_F(ZipPackerParams, WrittenItems) {
  CZipPackerParams params;
  params.parseParameterString(CXString("ZipFile=x.zip"));
  CXString text;
  params.createParametersString(&text);
  EXPECT_EQ("ZipFile=\"x.zip\" MacResourceSupport=0 MacBinary=0 MacOSXCompatible=0 CompressionRate=6",
            text.getUTF8String());
  // Without the resource name zipFileName is empty, and the ZipFile item drops out together with
  // its trailing blank.
  params.reset(0);
  params.createParametersString(&text);
  EXPECT_EQ("MacResourceSupport=0 MacBinary=0 MacOSXCompatible=0 CompressionRate=6", text.getUTF8String());
  params.parseParameterString(CXString("MacOSXCompatible=TRUE"));
  params.createParametersString(&text);
  EXPECT_EQ(std::string::npos, text.getUTF8String().find("Encoding"));
  // The parse resets macFormat first, so the AppleDouble setting of the text before no longer
  // suppresses the Encoding item.
  params.parseParameterString(CXString("Encoding=WinLatin2"));
  params.createParametersString(&text);
  EXPECT_NE(std::string::npos, text.getUTF8String().find(" Encoding=WinLatin2"));
}

}  // namespace
