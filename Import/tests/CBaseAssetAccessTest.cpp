// The page access of the asset-store base classes (CBaseAssetAccess.h):
// what a page that was never initialised answers, its name from string
// 507, and when two pages are the same.

#include "CBaseAssetAccess.h"

#include <gtest/gtest.h>

#include "PageStoreTestSupport.h"

// Pages are made over stub hosts and asked through the several interfaces they offer, which shows
// what a page answers itself, what it passes on to its host and what it does not implement. A page
// is a host and an index, and without the host most answers turn into failures. The name tests
// also depend on the string module in force, which useStrings replaces, and the comparison tests
// on what the stub hosts say about each other.
TEST_F(PageStoreTest, APageNeverInitialisedAnswersWithoutAHost) {
  const tAccessRef lone = page(nullptr, 0);
  const auto inside = part<IAssetAccessInAsset>(lone, IID_IAssetAccessInAsset);
  const auto pages = part<IMultiPageAssetAccess>(lone, IID_IMultiPageAssetAccess);
  unsigned index = 0, created = 0, modified = 0;
  // Starts as neither 0 nor 1, so the 0 expected below was written by the call even though it
  // failed.
  int same = 7;
  tAccessRef host;
  EXPECT_EQ(kcomFailure, pages->getPageIndex(&index));
  EXPECT_EQ(kcomFailure, inside->getHostAssetAccess(&host));
  EXPECT_EQ(nullptr, static_cast<IAssetAccess*>(host));
  // Even the comparison with itself fails, because there is no host to ask and identity is not
  // taken as a shortcut.
  EXPECT_EQ(kcomFailure, lone->isSameAsset(lone, &same));
  EXPECT_EQ(0, same);
  EXPECT_EQ(kcomNotImplemented, lone->getAssetDates(&created, &modified));
  EXPECT_EQ(kcomNotImplemented, lone->showInContainer());
  EXPECT_EQ(0, lone->hasDataStream());
  EXPECT_EQ("<failed>", nameOf(lone));
}

TEST_F(PageStoreTest, APageHandsItsHostsDatesAndItsHostOut) {
  const tAccessRef host = file("book.indd");
  const tAccessRef second = page(host, 2);
  // The two pairs start with different values, so dates that neither call wrote could not compare
  // as equal.
  unsigned created = 0, modified = 0, hostCreated = 1, hostModified = 1;
  ASSERT_EQ(kcomSuccess, host->getAssetDates(&hostCreated, &hostModified));
  EXPECT_EQ(kcomSuccess, second->getAssetDates(&created, &modified));
  EXPECT_EQ(hostCreated, created);
  EXPECT_EQ(hostModified, modified);
  EXPECT_EQ(host->showInContainer(), second->showInContainer());

  tAccessRef got;
  ASSERT_EQ(kcomSuccess, part<IAssetAccessInAsset>(second, IID_IAssetAccessInAsset)->getHostAssetAccess(&got));
  EXPECT_EQ(static_cast<IAssetAccess*>(host), static_cast<IAssetAccess*>(got));
  const auto pages = part<IMultiPageAssetAccess>(second, IID_IMultiPageAssetAccess);
  unsigned short* text = nullptr;
  double size = 0;
  int mode = 0;
  IPixmap* pixmap = nullptr;
  EXPECT_EQ(kcomNotImplemented, pages->getDocumentText(&text));
  // One variable serves all four sizes, since the call is expected to refuse and the values are
  // not looked at.
  EXPECT_EQ(kcomNotImplemented, pages->getImageInformation(&size, &size, &size, &size, &mode));
  EXPECT_EQ(kcomNotImplemented, pages->getPixmap(0, 64, &pixmap));
  EXPECT_EQ(kcomNotImplemented, pages->getImageLinks(&text));
  EXPECT_EQ(kcomNotImplemented, pages->getFontNames(&text));
  EXPECT_EQ(kcomNotImplemented, second->deleteAsset());
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomNotImplemented, second->getDataStream(0, &stream));
}

TEST_F(PageStoreTest, APageIsNamedByString507WithItsIndexAndItsHostsName) {
  const tAccessRef host = file("book.indd");
  // The index goes into the name as it is, without adding 1, so index 0 reads as page 0.
  EXPECT_EQ("Page 3 of book.indd", nameOf(page(host, 3)));
  EXPECT_EQ("Page 0 of book.indd", nameOf(page(host, 0)));

  // An empty host name counts as no name, and the page's name fails as a whole instead of ending
  // in an empty part.
  CNamedDatedAsset nameless("");
  EXPECT_EQ("<failed>", nameOf(page(&nameless, 1))) << "a host without a name";
}

TEST_F(PageStoreTest, ATemplateThatTakesTheIndexAsATextIsFilledAllTheSame) {
  // The arguments come in a fixed order, index first and host name second. With "%s: %s" the index
  // 4 is passed as text, and placeholders missing at the end simply drop their argument. In "%s,
  // page %d" the number would have to come from the name, so the template fails.
  struct tCase {
    const char* module;
    const char* pageName;
    const char* expected;
  } const cases[] = {
      {"TextIndexStrings", "%s: %s", "4: book.indd"},
      {"IndexOnlyStrings", "Page %d", "Page 4"},
      {"PlainStrings", "A page", "A page"},
      {"ReversedStrings", "%s, page %d", "<failed>"},
  };
  const tAccessRef host = file("book.indd");
  for (const tCase& c : cases) {
    useStrings(c.module, c.pageName, "-");
    EXPECT_EQ(c.expected, nameOf(page(host, 4))) << c.pageName;
  }
}

TEST_F(PageStoreTest, TwoPagesAreTheSameOnlyWithEqualIndexesInHostsThatSaySo) {
  CNamedDatedAsset first("first.indd"), copy("copy.indd"), other("other.indd");
  // Set on one side only: copy claims to be first, while first knows nothing of copy.
  copy.sameAs = &first;
  struct tCase {
    const char* what;
    IAssetAccess* otherHost;
    unsigned otherIndex;
    int same;
  } const cases[] = {
      {"the same host", &first, 2, 1},
      {"a host that says it is the same", &copy, 2, 0},
      {"another host", &other, 2, 0},
      {"another index", &first, 3, 0},
  };
  const tAccessRef mine = page(&first, 2);
  for (const tCase& c : cases) {
    int same = 7;
    // The host of the page being asked decides, and here that is first, so copy's claim has no
    // effect and the result is 0.
    EXPECT_EQ(kcomSuccess, mine->isSameAsset(page(c.otherHost, c.otherIndex), &same)) << c.what;
    EXPECT_EQ(c.same, same) << c.what;
  }
  first.sameAs = &copy;
  int same = 0;
  EXPECT_EQ(kcomSuccess, mine->isSameAsset(page(&copy, 2), &same));
  EXPECT_EQ(1, same) << "the own host decides";

  // Equal indexes do not help here: when the host cannot compare, its failure is passed on instead
  // of an answer of 0.
  first.comparable = false;
  EXPECT_EQ(kcomFailure, mine->isSameAsset(page(&copy, 2), &same)) << "hosts that cannot be compared";
}

TEST_F(PageStoreTest, APageIsNotTheSameAsAnOrdinaryFileNorAsAPageWithoutIndex) {
  const tAccessRef host = file("book.indd");
  const tAccessRef mine = page(host, 1);
  int same = 7;
  EXPECT_EQ(kcomSuccess, mine->isSameAsset(host, &same));
  EXPECT_EQ(0, same);
  // Set again because the call above left 0, which would hide an output that is not written.
  same = 7;
  EXPECT_EQ(kcomFailure, mine->isSameAsset(page(nullptr, 1), &same)) << "the other's index cannot be had";
  EXPECT_EQ(0, same);
}

TEST_F(PageStoreTest, TheAssetNameIsTheOriginalNameBeforeTheNameInContainer) {
  const tAccessRef host = file("book.indd");
  unsigned short* name = nullptr;
  EXPECT_EQ(kcomSuccess, CBaseAssetAccess::getAssetName(host, &name));
  EXPECT_EQ("book.indd", takeText(name));
  CNamedDatedAsset upload("VlmStream");
  // The name given to the constructor is now only the fallback, and the page's name below follows
  // the same preference.
  upload.originalName = "report.indd";
  EXPECT_EQ(kcomSuccess, CBaseAssetAccess::getAssetName(&upload, &name));
  EXPECT_EQ("report.indd", takeText(name));
  EXPECT_EQ("Page 1 of report.indd", nameOf(page(&upload, 1)));
  CNamedDatedAsset nameless("");
  EXPECT_EQ(kcomFailure, CBaseAssetAccess::getAssetName(&nameless, &name));
  // The variable still held the pointer from the call before, so the failing call must have
  // cleared it.
  EXPECT_EQ(nullptr, name);
}
