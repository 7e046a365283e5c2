// The records of the pages the PDF store hands out: read from the file of
// their document, they hold what their one-page documents hold (the
// document information, one page, its size, text, words and picture),
// whether the document's own record came first or not, from the file as
// it is now, and from the page's own data when the file is gone.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "PdfStore.h"
#include "PdfTestSupport.h"
#include "TestFileAsset.h"

namespace {

using namespace pdf_test;

// A page of the PDF store as the filter sees one: page `number` of the
// file asset `host`, whose data are a one-page document on disk. It lives
// on the test's stack.
class CStorePage final : public CAssetAccessStub, public IPDFAssetAccess {
 public:
  CStorePage(CInterfacePtr<IAssetAccess> host, unsigned number, const std::string& data)
      : m_host(std::move(host)), m_number(number), m_data(data) {}

  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IAssetAccess) *out = static_cast<IAssetAccess*>(this);
    if (iid == IID_IPDFAssetAccess) *out = static_cast<IPDFAssetAccess*>(this);
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 2; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 1; }
  tResultCode getDataStream(int mode, IDataStream** stream) override { return m_data.getDataStream(mode, stream); }

  tResultCode getPage(unsigned* page) override {
    *page = m_number;
    return kcomSuccess;
  }
  tResultCode getHostAsset(IAssetAccess** host) override {
    *host = m_host;
    if (!*host) return kcomFailure;
    (*host)->AddRef();
    return kcomSuccess;
  }
  tResultCode getPageObjID(unsigned* key) override {
    *key = 0;
    return kcomSuccess;
  }

 private:
  CInterfacePtr<IAssetAccess> m_host;
  unsigned m_number;
  CTestFileAsset m_data;
};

class PdfStorePage : public PdfFilterTest {
 protected:
  // Page `number` of `source` alone, as qpdf writes it (the document
  // information and catalog kept).
  std::string onePageOf(const std::string& source, unsigned number, const std::string& name) {
    return qpdf(source, "--pages . " + std::to_string(number) + " --", name);
  }
  // The fields of a page record that its one-page document gives too.
  void expectSameRecord(CRecordingAssetInformation* expected, CRecordingAssetInformation* page) {
    for (const _GUID* field : {&g_fidTitle, &g_fidAuthor, &g_fidSubject, &g_fidKeywords, &g_fidCreatingSoftware,
                               &g_fidProducer, &g_fidPDFVersion, &g_fidDocumentText, &g_fidReadProblems}) {
      EXPECT_EQ(expected->text(*field), page->text(*field));
    }
    EXPECT_EQ(expected->integer(g_fidNumberOfWords), page->integer(g_fidNumberOfWords));
    EXPECT_EQ(1, page->integer(g_fidNumberOfPages));
    EXPECT_DOUBLE_EQ(expected->real(g_fidWidth), page->real(g_fidWidth));
    EXPECT_DOUBLE_EQ(expected->real(g_fidHeight), page->real(g_fidHeight));
    const tPicture drawn = pictureOf(page->pixmap(g_fidThumbnail));
    EXPECT_FALSE(drawn.rgb.empty());
    EXPECT_TRUE(pictureOf(expected->pixmap(g_fidThumbnail)) == drawn) << "the page's picture";
  }
};

TEST_F(PdfStorePage, APageHoldsWhatItsOnePageDocumentHolds) {
  ASSERT_EQ(0, access(kGnuplotManual, R_OK)) << "gnuplot-doc";
  const std::string written = makeDocument("pages", 3, "/Title (Three pages) /Author (Ann)", 420, 595);
  const struct {
    const char* name;
    std::string source;
    unsigned page;
    bool documentFirst;  // the document's own record is read before
    bool fileGone;       // the document's file is gone when the page is read
  } cases[] = {
      {"first page, the document first", written, 1, true, false},
      {"last page, the document first", written, 3, true, false},
      {"middle page alone", written, 2, false, false},
      {"a manual's page with its fonts and pictures", kGnuplotManual, 7, true, false},
      {"a manual's page alone", kGnuplotManual, 12, false, false},
      {"a page whose file is gone", written, 2, false, true},
  };
  int copy = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string host = folder.path("host" + std::to_string(++copy) + ".pdf");
    ASSERT_TRUE(run("cp " + quoted(c.source) + " " + quoted(host)));
    const std::string alone = onePageOf(host, c.page, "alone" + std::to_string(copy) + ".pdf");
    CRecordingAssetInformation* expected = record();
    ASSERT_EQ(kcomSuccess, readPdf(alone, expected));
    if (c.documentFirst) {
      ASSERT_EQ(kcomSuccess, readPdf(host, record()));
    }
    CStorePage page(fileAsset(host), c.page, alone);
    if (c.fileGone) {
      ASSERT_EQ(0, unlink(host.c_str()));
    }
    CRecordingAssetInformation* info = record();
    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&page, 0, info));
    expectSameRecord(expected, info);
  }
}

TEST_F(PdfStorePage, APageIsReadFromItsFileAsTheFileIsNow) {
  const std::string host = makeDocument("host", 3, "/Title (Before)");
  const std::string before = onePageOf(host, 2, "before.pdf");
  CStorePage earlier(fileAsset(host), 2, before);
  ASSERT_EQ(kcomSuccess, readPdf(host, record()));
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&earlier, 0, record()));
  // The file written again, with other pages: its pages are the new ones.
  const std::string other = makeDocument("rewritten", 4, "/Title (After the change)");
  ASSERT_TRUE(run("cp " + quoted(other) + " " + quoted(host)));
  const std::string after = onePageOf(host, 2, "after.pdf");
  CStorePage later(fileAsset(host), 2, after);
  CRecordingAssetInformation* expected = record();
  ASSERT_EQ(kcomSuccess, readPdf(after, expected));
  CRecordingAssetInformation* info = record();
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&later, 0, info));
  EXPECT_EQ("After the change", info->text(g_fidTitle));
  expectSameRecord(expected, info);
}

}  // namespace
