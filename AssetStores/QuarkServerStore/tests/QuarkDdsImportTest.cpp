// The QuarkXPress server filter, created through the component registry by
// class ID from the built QuarkServerStore plug-in and initialised with
// the filter tests' host and options holding the server address, reading
// project files of the built POSIX file store against a document server
// scripted on 127.0.0.1 (ScriptedHTTPServer.h), one reply per request in
// order. Records are the filter tests' recording information.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IFieldSupport.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "QuarkDDSTestImages.h"
#include "QuarkDdsImport.h"
#include "QuarkServerPlugInTest.h"
#include "RasterFilterOptions.h"
#include "RecordingAssetInformation.h"
#include "TestErrors.h"

class QuarkDdsImportTest : public QuarkServerPlugInTest {
 protected:
  void SetUp() override {
    QuarkServerPlugInTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_QuarkDdsImport, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(filter, IID_IPlugInModule)->initialize(host.unknown(), &options));
  }
  void TearDown() override {
    filter = nullptr;
    QuarkServerPlugInTest::TearDown();
  }

  static inline const std::string kInformation =
      ok("<PROJINFO><FONTUSAGE><FONT><NAME>Helvetica</NAME></FONT></FONTUSAGE>"
         "<LAYOUT><NAME>Print</NAME><PAGES>2</PAGES></LAYOUT><LAYOUT><NAME>Web</NAME><PAGES>1</PAGES></LAYOUT>"
         "</PROJINFO>");
  static inline const std::string kText =
      ok("<PROJECT><LAYOUT><SPREAD><BOX BOXTYPE=\"CT_TEXT\"><GEOMETRY PAGE=\"1\"/><TEXT><STORY>"
         "<PARAGRAPH><RICHTEXT>Words</RICHTEXT></PARAGRAPH></STORY></TEXT></BOX></SPREAD></LAYOUT></PROJECT>");

  static unsigned widthOf(IPixmap* pixmap) {
    unsigned depth = 0, width = 0, height = 0;
    return pixmap && pixmap->getInfo(&depth, &width, &height) == kcomSuccess ? width : 0;
  }
  tAccessRef project() { return projectOf("project.qxd"); }
  tAccessRef notAProject() { return fileOf("notes.qxd", std::string(300, 'n')); }

  CInterfacePtr<IFilter1> filter;
};

TEST_F(QuarkDdsImportTest, NamesItselfItsFormatAndItsFields) {
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, interfaceOf<IPlugInModule>(filter, IID_IPlugInModule)->getUIName(0, &text));
  EXPECT_EQ("QuarkXPress Server Filter", utf8Of(text));
  EXPECT_EQ(1, interfaceOf<IPlugInModule>(filter, IID_IPlugInModule)->hasSetup());
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(1u, count);
  ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(0, 0, &text));
  EXPECT_EQ("QuarkXPress Project", utf8Of(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(0, &text));
  EXPECT_EQ("qxd", utf8Of(text));
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(0, &text));
  EXPECT_EQ("XDOC", utf8Of(text));
  expectFieldTable(filter, {{g_fidFileFormat, 0, 0x2A},
                            {g_fidFormatIdentifier, 0, 0x2A},
                            {g_fidThumbnail, 6, 0x29},
                            {g_fidWidth, 3, 0x28},
                            {g_fidHeight, 3, 0x28},
                            {g_fidHorizontalResolution, 3, 0x28},
                            {g_fidVerticalResolution, 3, 0x28},
                            {g_fidFontNames, 0, 0x28},
                            {g_fidNumberOfPages, 2, 0x28},
                            {g_fidContainedAssets, 5, 0x51},
                            {g_fidDocumentText, 0, 0x28}});
}

TEST_F(QuarkDdsImportTest, AProjectIsReadFromTheServerAndDeletedAgain) {
  // The PNG of the first page is refused; its JPEG is reduced toward the
  // thumbnail size.
  ScriptedHTTPServer scripted(
      uploadOf(kInformation, {kText, kRefused, ok(encodedImage(600, 300, 24)), ScriptedHTTPServer::kEmptyOK}));
  serveAt(scripted);
  CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(project(), 0, &info));
  EXPECT_EQ("QuarkXPress Project", info.text(g_fidFileFormat));
  EXPECT_EQ(2, info.integer(g_fidNumberOfPages)) << "the pages of the first layout";
  EXPECT_EQ("Helvetica", info.text(g_fidFontNames));
  EXPECT_EQ("Words", info.text(g_fidDocumentText));
  EXPECT_EQ(300u, widthOf(info.pixmap(g_fidThumbnail))) << "the decoder's step nearest 256 from above";
  EXPECT_EQ((std::vector<std::string>{"/getserverinfo", "/addfile/", "/getdocinfo/", "/getprojinfo/", "/xml/",
                                      "/png/?layout=1&page=1&scale=1", "/jpeg/?layout=1&page=1&scale=1", "/delete/"}),
            requestPaths(scripted));
}

TEST_F(QuarkDdsImportTest, TheThumbnailSizeOptionBoundsTheThumbnail) {
  // A 600 x 300 JPEG; the decoder reduces it in steps of halves to the
  // smallest width not below the bound. No usable option means 256.
  const struct {
    int option;
    unsigned width;
  } cases[] = {{64, 75}, {128, 150}, {0, 300}, {-5, 300}};
  for (const auto& c : cases) {
    options.set(thSizeOptionID, c.option);
    ScriptedHTTPServer scripted(
        uploadOf(kInformation, {kText, kRefused, ok(encodedImage(600, 300, 24)), ScriptedHTTPServer::kEmptyOK}));
    serveAt(scripted);
    CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(project(), 0, &info));
    EXPECT_EQ(c.width, widthOf(info.pixmap(g_fidThumbnail))) << c.option;
  }
}

TEST_F(QuarkDdsImportTest, WithoutServerOrUploadOnlyTheFormatIsSet) {
  CRecordingAssetInformation none(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(project(), 0, &none)) << "no server address";
  EXPECT_EQ("QuarkXPress Project", none.text(g_fidFileFormat));
  EXPECT_FALSE(none.has(g_fidNumberOfPages));

  ScriptedHTTPServer scripted({kServerInfo, kRefused, kRefused});
  serveAt(scripted);
  CRecordingAssetInformation refused(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(project(), 0, &refused)) << "the upload is refused";
  EXPECT_EQ("QuarkXPress Project", refused.text(g_fidFileFormat));
  EXPECT_FALSE(refused.has(g_fidNumberOfPages));
  EXPECT_FALSE(refused.has(g_fidThumbnail));
}

TEST_F(QuarkDdsImportTest, OtherFilesAndPreviewTypesAreRefusedWithoutAskingTheServer) {
  ScriptedHTTPServer scripted({});
  serveAt(scripted);
  CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(notAProject(), 0, &info));
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(project(), 1, &info)) << "format 0 only";
  EXPECT_EQ(0u, info.count());
  void* preview = nullptr;
  EXPECT_EQ(kcomNotImplemented, filter->getPreview(project(), 0, IID_IMultiPage, 0, 0, &preview));
  EXPECT_EQ(kcomFailure, filter->getPreview(notAProject(), 0, IID_IPixmap, 0, 0, &preview));
  EXPECT_FALSE(preview);
  EXPECT_EQ(0u, takeError());
  EXPECT_TRUE(requestPaths(scripted).empty());
}

TEST_F(QuarkDdsImportTest, ThePreviewShowsEveryPageAndKeepsTheProjectOnTheServer) {
  ScriptedHTTPServer scripted(
      uploadOf(kInformation, {ok(encodedPNG(40, 20)), ok(encodedPNG(30, 10)), ScriptedHTTPServer::kEmptyOK}));
  serveAt(scripted);
  void* out = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getPreview(project(), 0, IID_IPixmap, 8, 8, &out));
  {
    CInterfacePtr<IPixmap> preview;
    preview = static_cast<IPixmap*>(out);
    static_cast<IPixmap*>(out)->Release();
    EXPECT_EQ(40u, widthOf(preview)) << "the first page at full size";
    const CInterfacePtr<IMultiPage> pages = interfaceOf<IMultiPage>(preview, IID_IMultiPage);
    ASSERT_TRUE(pages);
    unsigned count = 0;
    ASSERT_EQ(kcomSuccess, pages->getPageCount(&count));
    EXPECT_EQ(3u, count);
    ASSERT_EQ(kcomSuccess, pages->setPage(2));
    EXPECT_EQ(30u, widthOf(preview)) << "page 1 of the second layout";
    scripted.waitForRequests(6);
    EXPECT_EQ(6u, scripted.requests().size()) << "the project is still on the server";
  }
  EXPECT_EQ((std::vector<std::string>{"/getserverinfo", "/addfile/", "/getdocinfo/", "/getprojinfo/",
                                      "/png/?layout=1&page=1&scale=1", "/png/?layout=2&page=1&scale=1", "/delete/"}),
            requestPaths(scripted));
}
