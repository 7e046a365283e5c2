// The server document against a scripted document server of the test's
// own on 127.0.0.1 (Import/tests/ScriptedHTTPServer.h): upload and delete
// of a project file made here (the QuarkXPress header bytes), the project
// information and the layout and page questions answered from it, page
// output requests, page pictures (PNG first, then JPEG) and the page
// pixmap that turns through them, and the text request chosen by the
// server's version.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "CInterfacePtr.h"
#include "IDataStream.h"
#include "IPixmap.h"
#include "JPEGTestImages.h"
#include "QuarkDDSDocument.h"
#include "QuarkDDSPagePixmap.h"
#include "QuarkDDSServerTest.h"
#include "QuarkDDSTestImages.h"
#include "ScriptedHTTPServer.h"
#include "TestErrors.h"
#include "comsComponentsFactory.h"

// A project file in memory: the QuarkXPress header, "QC" at bytes 12 and
// 13 for a QCD document.
class CProjectFile final : public CAssetAccessStub {
 public:
  explicit CProjectFile(bool qcd) : m_bytes(std::string("\0\0MMXPR3\0\0\0\0\0", 13) + "xx project body") {
    if (qcd) m_bytes.replace(12, 2, "QC");
  }
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IAssetAccess) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    return kcomSuccess;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  tResultCode hasDataStream() override { return kcomSuccess; }
  tResultCode getDataStream(int, IDataStream** out) override {
    if (m_opensLeft == 0) return kcomFailure;
    if (m_opensLeft > 0) --m_opensLeft;
    if (createMemoryStreamInstance(out) != kcomSuccess || (*out)->write(m_bytes.data(), m_bytes.size()) != kcomSuccess)
      return kcomFailure;
    return (*out)->setPos(0);
  }
  const std::string& bytes() const { return m_bytes; }
  // From now on the data stream opens `opens` more times, then fails.
  void failOpensAfter(int opens) { m_opensLeft = opens; }

 private:
  std::string m_bytes;
  int m_opensLeft = -1;  // -1: without end
};

class QuarkDDSDocumentTest : public QuarkDDSServerTest {
 protected:
  static std::string serverInfo(const char* version) {
    return ok(std::string("<SERVERINFO><VERSIONINFO><VERSIONSTR>") + version + "</VERSIONSTR></VERSIONINFO></SERVERINFO>");
  }
  static std::string server(const ScriptedHTTPServer& scripted) { return "127.0.0.1:" + std::to_string(scripted.port()); }
  // The request line of each request the server received.
  static std::vector<std::string> requestLines(ScriptedHTTPServer& scripted) {
    scripted.stop();
    std::vector<std::string> lines;
    for (const std::string& request : scripted.requests()) lines.push_back(request.substr(0, request.find("\r\n")));
    return lines;
  }
};

namespace {

const char kTwoLayouts[] =
    "<PROJINFO><LAYOUT><NAME>Print</NAME><PAGES>3</PAGES></LAYOUT>"
    "<LAYOUT><NAME>Web</NAME><PAGES>2</PAGES></LAYOUT></PROJINFO>";

std::vector<unsigned> sizeOf(IPixmap* pixmap) {
  unsigned bits = 0, width = 0, height = 0;
  EXPECT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
  return {width, height};
}

const char kNoPicture[] = "HTTP/1.0 500 Error #9 - cannot render\r\nContent-Length: 0\r\n\r\n";

}  // namespace

TEST_F(QuarkDDSDocumentTest, TheProjectIsUploadedUnderANewNameAndDeletedOnce) {
  CProjectFile file(false);
  ScriptedHTTPServer scripted({serverInfo("7.2"), ScriptedHTTPServer::kEmptyOK, ScriptedHTTPServer::kEmptyOK});
  std::string name;
  {
    CQuarkDDSDocument document;
    ASSERT_EQ(1, document.initialize(CXString(server(scripted).c_str()), &file));
    EXPECT_EQ(0x70200u, document.serverVersion());
    name = document.documentName().getUTF8String();
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\}\.qxd)"))) << name;
    CXString setting;
    EXPECT_EQ(1, document.getQuarkDDSServer(&setting));
    EXPECT_EQ(server(scripted), setting.getUTF8String());
    document.close();
    document.close();
  }
  const std::vector<std::string> lines = requestLines(scripted);
  EXPECT_EQ((std::vector<std::string>{"GET /getserverinfo HTTP/1.0", "POST /addfile/" + name + " HTTP/1.1",
                                      "POST /delete/" + name + " HTTP/1.1"}),
            lines);
  const std::string upload = scripted.requests().at(1);
  EXPECT_NE(std::string::npos, upload.find("\r\nContent-Length: " + std::to_string(file.bytes().size()) + "\r\n\r\n" +
                                           file.bytes()));
  EXPECT_EQ(std::string::npos, scripted.requests().at(2).find("Content-Length")) << "a delete has no body";
}

// An upload that went out and then failed is deleted once, under the name
// it used, and the upload's error is the one kept; one that failed before
// anything was sent sends nothing more. Nothing follows when the document
// goes.
TEST_F(QuarkDDSDocumentTest, AFailedUploadIsDeletedOnceWhenItReachedTheServer) {
  struct tCase {
    const char* what;
    std::vector<std::string> replies;  // to the requests after the server information
    int opens;                         // of the project's data stream before it fails; -1 without end
    std::vector<std::string> requests;  // the paths after "/getserverinfo", before the name
    const char* error;                  // takeErrorFields(); null: not checked
  };
  const tCase cases[] = {
      {"refused",
       {reply("HTTP/1.1 500 Internal Server Error", "<html>oops</html>"), ScriptedHTTPServer::kEmptyOK},
       -1,
       {"POST /addfile/", "POST /delete/"},
       "10021 500 Internal Server Error"},
      {"refused with the server's number, and the delete refused too",
       {reply("HTTP/1.0 200 Error #3 - full", ""), reply("HTTP/1.1 500 Busy", "")},
       -1,
       {"POST /addfile/", "POST /delete/"},
       "10021 3 full"},
      {"closed after the body", {ScriptedHTTPServer::kSilentClose, ScriptedHTTPServer::kEmptyOK}, -1,
       {"POST /addfile/", "POST /delete/"}, nullptr},
      {"the project cannot be read", {}, 1, {}, ""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.what);
    CProjectFile file(false);
    file.failOpensAfter(c.opens);
    std::vector<std::string> replies = {serverInfo("7.2")};
    replies.insert(replies.end(), c.replies.begin(), c.replies.end());
    // A request nobody expects is answered and seen, not left waiting.
    replies.push_back(ScriptedHTTPServer::kEmptyOK);
    ScriptedHTTPServer scripted(replies);
    std::string name;
    {
      CQuarkDDSDocument document;
      EXPECT_EQ(0, document.initialize(CXString(server(scripted).c_str()), &file));
      const std::string error = takeErrorFields();
      if (c.error) {
        EXPECT_EQ(c.error, error);
      }
      name = document.documentName().getUTF8String();
      unsigned count = 0;
      EXPECT_EQ(0, document.getPageCount(&count)) << "nothing is asked of a failed upload";
    }
    std::vector<std::string> expected = {"GET /getserverinfo HTTP/1.0"};
    for (const std::string& path : c.requests) expected.push_back(path + name + " HTTP/1.1");
    EXPECT_EQ(expected, requestLines(scripted));
  }
}

TEST_F(QuarkDDSDocumentTest, NothingIsSentWithoutAServerOrAProject) {
  CProjectFile file(false);
  CQuarkDDSDocument document;
  EXPECT_EQ(0, document.initialize(CXString(""), &file));
  EXPECT_EQ(0u, takeError());
  CAssetAccessStub* none = nullptr;
  EXPECT_EQ(0, document.initialize(CXString("127.0.0.1:9"), none));
  CXString text;
  EXPECT_EQ(0, document.getDocumentText(&text));
  unsigned count = 0;
  EXPECT_EQ(0, document.getPageCount(&count));
}

TEST_F(QuarkDDSDocumentTest, LayoutsAndPagesComeFromTheCachedInformation) {
  CProjectFile file(false);
  ScriptedHTTPServer scripted({serverInfo("7.1.9"), ScriptedHTTPServer::kEmptyOK,
                               "HTTP/1.0 500 Error #4 - not a document\r\nContent-Length: 0\r\n\r\n", ok(kTwoLayouts),
                               ScriptedHTTPServer::kEmptyOK});
  {
    CQuarkDDSDocument document;
    ASSERT_EQ(1, document.initialize(CXString(server(scripted).c_str()), &file));
    unsigned count = 0;
    ASSERT_EQ(1, document.getPageCount(&count));
    EXPECT_EQ(5u, count);
    EXPECT_EQ(0u, takeError()) << "the document information failed silently";
    ASSERT_EQ(1, document.getNumLayouts(&count));
    EXPECT_EQ(2u, count);
    CXString name;
    ASSERT_EQ(1, document.getLayoutName(2, &name));
    EXPECT_EQ("Web", name.getUTF8String());
    EXPECT_EQ(0, document.getLayoutName(0, &name));
    EXPECT_EQ(51012u, takeError());
    EXPECT_EQ(0, document.getNumPages(3, &count));
    EXPECT_EQ(0u, count);
    EXPECT_NE(51012u, takeError()) << "a missing layout is no invalid argument";

    struct tCase {
      unsigned index;
      int result;
      unsigned layout, page;
    };
    const tCase cases[] = {{4, 1, 2, 1}, {3, 1, 1, 3}, {1, 1, 1, 1}, {5, 1, 2, 2}, {0, 0, 9, 9}, {6, 0, 9, 9}};
    for (const tCase& c : cases) {
      unsigned layout = 9, page = 9;
      EXPECT_EQ(c.result, document.getLayoutPageFromPageIndex(c.index, &layout, &page)) << c.index;
      EXPECT_EQ((std::vector<unsigned>{c.layout, c.page}), (std::vector<unsigned>{layout, page})) << c.index;
    }
    EXPECT_EQ(0u, takeError());
  }
  const std::vector<std::string> lines = requestLines(scripted);
  ASSERT_EQ(5u, lines.size()) << "the information is asked for once";
  const std::string name = lines[1].substr(14, lines[1].size() - 14 - 9);
  EXPECT_EQ("GET /getdocinfo/" + name + " HTTP/1.0", lines[2]);
  EXPECT_EQ("GET /getprojinfo/" + name + " HTTP/1.0", lines[3]);
}

TEST_F(QuarkDDSDocumentTest, OutputRequestsFollowTheirFormat) {
  CProjectFile file(true);
  ScriptedHTTPServer scripted({serverInfo("7.2"), ScriptedHTTPServer::kEmptyOK, ok("jpeg bytes"), ok("pdf bytes"),
                               ok("<PROJECT><LAYOUT><SPREAD><BOX BOXTYPE=\"CT_TEXT\"><TEXT><STORY><RICHTEXT>Hi</RICHTEXT>"
                                  "</STORY></TEXT></BOX></SPREAD></LAYOUT></PROJECT>"),
                               ScriptedHTTPServer::kEmptyOK});
  std::string name;
  {
    CQuarkDDSDocument document;
    ASSERT_EQ(1, document.initialize(CXString(server(scripted).c_str()), &file));
    name = document.documentName().getUTF8String();
    EXPECT_EQ(".qcd", name.substr(name.size() - 4));
    const CInterfacePtr<IDataStream> out = memoryStream();
    struct tRefused {
      unsigned page;
      unsigned format;
    };
    for (const tRefused& refused : {tRefused{2, 0}, tRefused{0, 1}, tRefused{1, 9}}) {
      EXPECT_EQ(0, document.savePageAsFormat(1, refused.page, tQuarkDDSOutputFormat(refused.format), CXString(), out));
      EXPECT_EQ(51012u, takeError()) << refused.format;
    }
    EXPECT_EQ(1, document.savePageAsFormat(2, 3, kQuarkDDSJPEG, CXString("title=A b"), out));
    EXPECT_EQ(1, document.savePageAsFormat(0, 0, kQuarkDDSPDF, CXString(), out));
    u64 size = 0;
    EXPECT_EQ(kcomSuccess, out->getSize(&size));
    EXPECT_EQ(9u, size) << "the second answer replaced the first";
    CXString text;
    ASSERT_EQ(1, document.getDocumentText(&text));
    EXPECT_EQ("Hi", text.getUTF8String());
  }
  const std::vector<std::string> lines = requestLines(scripted);
  EXPECT_EQ((std::vector<std::string>{"GET /getserverinfo HTTP/1.0", "POST /addfile/" + name + " HTTP/1.1",
                                      "GET /jpeg/qcd/" + name + "?layout=2&page=3&scale=1&title=A%20b HTTP/1.0",
                                      "GET /pdf/qcd/" + name + " HTTP/1.0", "GET /xml/qcd/" + name + " HTTP/1.0",
                                      "POST /delete/" + name + " HTTP/1.1"}),
            lines);
}

TEST_F(QuarkDDSDocumentTest, AServerWithoutAVersionIsAskedForTextByDeconstruction) {
  CProjectFile file(false);
  ScriptedHTTPServer scripted({ok("no xml <"), ScriptedHTTPServer::kEmptyOK,
                               ok("<QXP><LAYOUT><BOX CONTENTTYPE=\"CT_TEXT\"><DATA><TEXTDATA>Old</TEXTDATA></DATA></BOX>"
                                  "</LAYOUT></QXP>"),
                               ScriptedHTTPServer::kEmptyOK});
  std::string name;
  {
    CQuarkDDSDocument document;
    ASSERT_EQ(1, document.initialize(CXString(server(scripted).c_str()), &file));
    EXPECT_EQ(0u, takeError()) << "an unusable server information is no failure of the upload";
    EXPECT_EQ(0u, document.serverVersion());
    name = document.documentName().getUTF8String();
    CXString text;
    ASSERT_EQ(1, document.getPageText(1, 0, &text));
    EXPECT_EQ("Old", text.getUTF8String());
  }
  EXPECT_EQ("GET /deconstruct/" + name + " HTTP/1.0", requestLines(scripted).at(2));
}

TEST_F(QuarkDDSDocumentTest, PagePicturesArePNGOrElseJPEGAndFailSilently) {
  CProjectFile file(false);
  const std::string png = encodedPNG(5, 4), jpeg = encodedImage(32, 32, 24);
  ASSERT_FALSE(png.empty());
  ASSERT_FALSE(jpeg.empty());
  ScriptedHTTPServer scripted({serverInfo("7.2"), ScriptedHTTPServer::kEmptyOK, ok(png), kNoPicture, ok(jpeg),
                               kNoPicture, ok(jpeg), ok("\x89PNG"), ok("\xFF\xD8\xFF\xE0"), ok("GIF89a"),
                               ok("GIF89a"), ScriptedHTTPServer::kEmptyOK});
  std::string name;
  {
    CQuarkDDSDocument document;
    ASSERT_EQ(1, document.initialize(CXString(server(scripted).c_str()), &file));
    name = document.documentName().getUTF8String();
    struct tCase {
      unsigned layout, page, maxWidth, maxHeight;
      int result;
      std::vector<unsigned> size;
      const char* what;
    };
    const tCase cases[] = {
        {1, 1, 2, 2, 1, {5, 4}, "a PNG at its own size"},
        {2, 3, 8, 8, 1, {8, 8}, "a JPEG reduced toward the maxima"},
        {1, 2, 8, 0, 1, {32, 32}, "a JPEG at full size when a maximum is 0"},
        {1, 3, 0, 0, 0, {}, "four bytes are no image"},
        {2, 1, 0, 0, 0, {}, "neither PNG nor JPEG"},
    };
    for (const tCase& c : cases) {
      CInterfacePtr<IPixmap> pixmap;
      ASSERT_EQ(c.result, document.getPagePixmap(c.layout, c.page, c.maxWidth, c.maxHeight, &pixmap)) << c.what;
      EXPECT_EQ(0u, takeError()) << c.what;
      if (c.result) {
        EXPECT_EQ(c.size, sizeOf(pixmap)) << c.what;
      } else {
        EXPECT_FALSE(pixmap) << c.what;
      }
    }
  }
  const std::vector<std::string> lines = requestLines(scripted);
  ASSERT_EQ(12u, lines.size());
  const auto request = [&](const char* format, const char* query) {
    return std::string("GET /") + format + "/" + name + query + "&scale=1 HTTP/1.0";
  };
  EXPECT_EQ((std::vector<std::string>{request("png", "?layout=1&page=1"), request("png", "?layout=2&page=3"),
                                      request("jpeg", "?layout=2&page=3"), request("png", "?layout=1&page=2"),
                                      request("jpeg", "?layout=1&page=2"), request("png", "?layout=1&page=3"),
                                      request("jpeg", "?layout=1&page=3"), request("png", "?layout=2&page=1"),
                                      request("jpeg", "?layout=2&page=1")}),
            std::vector<std::string>(lines.begin() + 2, lines.end() - 1));
}

TEST_F(QuarkDDSDocumentTest, PagePixmapsTurnThroughAllLayoutsOrOne) {
  CProjectFile file(false);
  ScriptedHTTPServer scripted({serverInfo("7.2"), ScriptedHTTPServer::kEmptyOK,
                               "HTTP/1.0 500 Error #4 - not a document\r\nContent-Length: 0\r\n\r\n", ok(kTwoLayouts),
                               ok(encodedPNG(3, 3)), kNoPicture, kNoPicture, ok(encodedPNG(6, 2)),
                               ok(encodedPNG(1, 1)), ScriptedHTTPServer::kEmptyOK});
  CQuarkDDSDocument* const document = new CQuarkDDSDocument;
  ASSERT_EQ(1, document->initialize(CXString(server(scripted).c_str()), &file));
  const std::string name = document->documentName().getUTF8String();
  CInterfacePtr<IPixmap> pixmap;
  EXPECT_EQ(0, CQuarkDDSPagePixmap::createPixmap(document, 0, 5, &pixmap));
  EXPECT_EQ(8000u, takeError()) << "five pages: index 5 is past the last";
  ASSERT_EQ(1, CQuarkDDSPagePixmap::createPixmap(document, 0, 0, &pixmap));
  document->ExternalRelease();  // the pixmap keeps the project on the server
  EXPECT_EQ((std::vector<unsigned>{3, 3}), sizeOf(pixmap));
  CInterfacePtr<IMultiPage> pages;
  ASSERT_EQ(kcomSuccess, pixmap->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&pages)));
  unsigned count = 0, width = 7, height = 7;
  EXPECT_EQ(kcomSuccess, pages->getPageCount(&count));
  EXPECT_EQ(5u, count);
  EXPECT_EQ(kcomFailure, pages->getMaxSizes(&width, &height));
  EXPECT_EQ((std::vector<unsigned>{7, 7}), (std::vector<unsigned>{width, height}));
  EXPECT_EQ(kcomSuccess, pages->setPage(0)) << "the current page is not fetched again";
  EXPECT_EQ(kcomFailure, pages->setPage(5));
  EXPECT_EQ(8000u, takeError());
  EXPECT_EQ((std::vector<unsigned>{3, 3}), sizeOf(pixmap)) << "a refused page keeps the current one";
  EXPECT_EQ(kcomFailure, pages->setPage(3));
  EXPECT_EQ(0u, takeError()) << "a page the server cannot render records nothing";
  unsigned bits = 0;
  EXPECT_EQ(kcomFailure, pixmap->getInfo(&bits, &width, &height));
  EXPECT_EQ(8000u, takeError()) << "no picture after a failed fetch";
  EXPECT_EQ(kcomSuccess, pages->setPage(4));
  EXPECT_EQ((std::vector<unsigned>{6, 2}), sizeOf(pixmap));
  CInterfacePtr<IPixmap> layout;
  EXPECT_EQ(0, CQuarkDDSPagePixmap::createPixmap(document, 2, 2, &layout));
  EXPECT_EQ(8000u, takeError()) << "the second layout has two pages";
  ASSERT_EQ(1, CQuarkDDSPagePixmap::createPixmap(document, 2, 1, &layout));
  CInterfacePtr<IMultiPage> layoutPages;
  ASSERT_EQ(kcomSuccess, layout->QueryInterface(IID_IMultiPage, reinterpret_cast<void**>(&layoutPages)));
  EXPECT_EQ(kcomSuccess, layoutPages->getPageCount(&count));
  EXPECT_EQ(2u, count);
  layoutPages = nullptr;
  layout = nullptr;
  pages = nullptr;
  pixmap = nullptr;
  const std::vector<std::string> lines = requestLines(scripted);
  EXPECT_EQ((std::vector<std::string>{"GET /png/" + name + "?layout=1&page=1&scale=1 HTTP/1.0",
                                      "GET /png/" + name + "?layout=2&page=1&scale=1 HTTP/1.0",
                                      "GET /jpeg/" + name + "?layout=2&page=1&scale=1 HTTP/1.0",
                                      "GET /png/" + name + "?layout=2&page=2&scale=1 HTTP/1.0",
                                      "GET /png/" + name + "?layout=2&page=2&scale=1 HTTP/1.0",
                                      "POST /delete/" + name + " HTTP/1.1"}),
            std::vector<std::string>(lines.begin() + 4, lines.end()));
}
