// The PowerPoint filter as the filter manager meets it, created through the
// component registry from the built module: its formats and priorities,
// the host it needs, the quick test by content and by the row the file's
// names give, the format fields and slide count of a presentation with
// every value of the application left unset, the
// missing office suite told as its read problem and no error left behind, and previews of slides, presentations and Office Open XML
// pages, which need the application.

#include "IOfficeOpenXMLPageAssetAccess.h"
#include "IPixmap.h"
#include "IPlugInModule.h"
#include "PowerPointFilter.h"
#include "PptStoreTestSupport.h"

namespace {

// A slide of the store as far as the filter asks: it counts the calls for
// its host document, which it cannot give, and has no data.
class CSlideStandIn final : public CAssetAccessStub, public IPowerPointAssetAccess {
 public:
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IPowerPointAssetAccess) {
      *out = static_cast<IPowerPointAssetAccess*>(this);
    } else {
      *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    }
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getSlide(CSlide* slide) override {
    *slide = CSlide(260, 2);
    return kcomSuccess;
  }
  tResultCode getHostDocument(CObjectHeap**) override {
    ++hostAsked;
    return kcomFailure;
  }
  tResultCode getSlidePath(unsigned short**) override { return kcomFailure; }

  int hostAsked = 0;
};

// A page of an Office Open XML presentation in `host`, at index 4 with the
// ID 260; it counts what the filter asks of it.
class CPageStandIn final : public CAssetAccessStub, public IOfficeOpenXMLPageAssetAccess, public IAssetAccessInAsset {
 public:
  explicit CPageStandIn(IAssetAccess* host) : m_host(host) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid == IID_IOfficeOpenXMLPageAssetAccess) {
      *out = static_cast<IOfficeOpenXMLPageAssetAccess*>(this);
    } else if (iid == IID_IAssetAccessInAsset) {
      *out = static_cast<IAssetAccessInAsset*>(this);
    } else {
      *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    }
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return 0; }
  tResultCode getIndex(unsigned* index) override {
    ++asked;
    *index = 4;
    return kcomSuccess;
  }
  tResultCode getPageId(unsigned* id) override {
    ++asked;
    *id = 260;
    return kcomSuccess;
  }
  tResultCode getProperties(COpenXMLProperties*) override { return kcomNotImplemented; }
  tResultCode getFormat(int*) override { return kcomNotImplemented; }
  tResultCode getHostAssetAccess(IAssetAccess** host) override {
    ++asked;
    *host = m_host;
    m_host->AddRef();
    return kcomSuccess;
  }

  int asked = 0;

 private:
  IAssetAccess* m_host;
};

// A presentation file as a Macintosh client left it: its data and name
// those of `file`, with the Macintosh file type `type`.
class CMacTypedPresentation final : public CAssetAccessStub {
 public:
  CMacTypedPresentation(IAssetAccess* file, const char* type) : m_file(file), m_type(type) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = iid == IID_IUnknown || iid == IID_IAssetAccess ? static_cast<IAssetAccess*>(this) : nullptr;
    return *out ? kcomSuccess : kcomNoInterface;
  }
  u32 AddRef() override { return 1; }
  u32 Release() override { return 1; }
  int hasDataStream() override { return m_file->hasDataStream(); }
  tResultCode getDataStream(int mode, IDataStream** out) override { return m_file->getDataStream(mode, out); }
  tResultCode getNameInContainer(unsigned short** name) override { return m_file->getNameInContainer(name); }
  tResultCode getFileNameExtension(unsigned short** extension) override {
    return m_file->getFileNameExtension(extension);
  }
  tResultCode getMacFileInfo(unsigned short** type, unsigned short** creator) override {
    *type = *creator = nullptr;
    if (comFailed(CXString(m_type).getNewUString(type)) || comFailed(CXString("PPT3").getNewUString(creator))) {
      return kcomFailure;
    }
    return kcomSuccess;
  }

 private:
  IAssetAccess* m_file;
  const char* m_type;
};

class PowerPointFilterTest : public PptPlugInTest {
 protected:
  void SetUp() override {
    PptPlugInTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_PowerPointFilter, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&plugIn)));
    ASSERT_EQ(kcomSuccess, plugIn->initialize(&manager, nullptr));
  }
  void TearDown() override {
    plugIn = nullptr;
    filter = nullptr;
    PptPlugInTest::TearDown();
  }

  tResultCode preview(IAssetAccess* asset, unsigned formatIndex, const _GUID& type = IID_IPixmap) {
    void* made = nullptr;
    const tResultCode result = filter->getPreview(asset, formatIndex, type, 64, 48, &made);
    if (made) static_cast<IPixmap*>(made)->Release();
    EXPECT_EQ(result == kcomSuccess, made != nullptr);
    return result;
  }

  CInterfacePtr<IFilter1> filter;
  CInterfacePtr<IPlugInModule> plugIn;
};

TEST_F(PowerPointFilterTest, FourFormatsWithTheOlderPresentationsTakenLast) {
  const struct {
    const char* extension;
    const char* macType;
    const char* name;
  } rows[] = {{"ppt", "SLD8", "PowerPoint Presentation"},
              {"pps", "PPSS", "PowerPoint Show"},
              {"pot", "PPOT", "PowerPoint Template"},
              {"ppt", "SLD3", "PowerPoint Presentation (older)"}};
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  ASSERT_EQ(std::size(rows), count);
  CInterfacePtr<IFilter4> identifiers;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  for (unsigned index = 0; index < count; ++index) {
    SCOPED_TRACE(index);
    unsigned short *extension = nullptr, *macType = nullptr, *creator = nullptr, *name = nullptr, *id = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultExtension(index, &extension));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(index, &macType));
    ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(index, &creator));
    ASSERT_EQ(kcomSuccess, filter->getIndSupportedFormat(index, 0, &name));
    ASSERT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(index, &id));
    EXPECT_EQ(rows[index].extension, takeText(extension));
    EXPECT_EQ(rows[index].macType, takeText(macType));
    EXPECT_EQ("PPT3", takeText(creator));
    EXPECT_EQ(rows[index].name, takeText(name));
    EXPECT_EQ("application/mspowerpoint", takeText(id));
  }
  CInterfacePtr<IFilter2> priorities;
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter2, reinterpret_cast<void**>(&priorities)));
  for (unsigned index : {0u, 1u, 2u, 3u, 4u, 77u, 0xFFFFFFFFu}) {
    int priority = 9;
    EXPECT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(index == 3 ? 0 : 1, priority) << index;
  }
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, plugIn->getUIName(0, &name));
  EXPECT_EQ("PowerPoint Presentations", takeText(name));
  for (const _GUID& iid : {IID_IFieldSupport3, IID_IFilter3, IID_ISubFilter, IID_ICategoryFieldSupport}) {
    CInterfacePtr<IUnknown> none;
    EXPECT_EQ(kcomNoInterface, filter->QueryInterface(iid, reinterpret_cast<void**>(&none)));
  }
}

TEST_F(PowerPointFilterTest, AHostWithoutAnAssetStoreManagerIsRefused) {
  CTestUnknown stranger;
  EXPECT_EQ(kcomFailure, plugIn->initialize(&stranger, nullptr));
  EXPECT_EQ(kcomFailure, plugIn->initialize(nullptr, nullptr));
  EXPECT_EQ(kcomSuccess, plugIn->initialize(&manager, nullptr));
}

// The record says why the values of the application are missing.
void expectSuiteMissingTold(CategoryRecording& record) {
  const std::string told =
      "PowerPoint: the office suite (velmora-no-office-suite) is not installed (the office service needs "
      "libreoffice-impress-nogui, libreoffice-writer-nogui and python3-uno)";
  EXPECT_NE(std::string::npos, record.string(g_fidReadProblems).find(told)) << record.string(g_fidReadProblems);
}

// The filter manager asks every row of the table in turn: the row the
// file's names give answers alone (its Macintosh type first, then its
// extension; a name of none of the rows is a presentation's, since the
// content tells it), so that a presentation is never named a template.
TEST_F(PowerPointFilterTest, APresentationGetsTheFormatItsNamesGiveAndNothingThatNeedsTheApplication) {
  const tAssetRef deck = file("deck.ppt", presentation), show = file("deck.pps", presentation),
                  templateFile = file("deck.pot", presentation), capitals = file("DECK.PPS", presentation),
                  otherName = file("deck.bin", presentation), noExtension = file("deck", presentation);
  CMacTypedPresentation older(deck, "SLD3"), typedShow(deck, "PPSS"), otherType(deck, "TEXT");
  const struct {
    const char* what;
    IAssetAccess* asset;
    unsigned row;
  } cases[] = {
      {"a presentation", deck, 0},
      {"a show", show, 1},
      {"a template", templateFile, 2},
      {"a show named in capitals", capitals, 1},
      {"a presentation named otherwise", otherName, 0},
      {"a presentation without an extension", noExtension, 0},
      {"an older presentation by its Macintosh type", &older, 3},
      {"a show by its Macintosh type, whatever its extension", &typedShow, 1},
      {"a Macintosh type of none of the rows", &otherType, 0},
  };
  const char* const names[] = {"PowerPoint Presentation", "PowerPoint Show", "PowerPoint Template",
                               "PowerPoint Presentation (older)"};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (unsigned row = 0; row < std::size(names) + 1; ++row) {
      SCOPED_TRACE(row);
      CategoryRecording record;
      const int mode = uerGetMode();
      if (row != c.row) {
        EXPECT_EQ(kcomFailure, filter->readAssetInformation(c.asset, row, &record));
        EXPECT_EQ(0u, record.countValues());
        EXPECT_EQ(kcomFailure, preview(c.asset, row));
        EXPECT_EQ(0u, takeError()) << "another row's file is no error";
        continue;
      }
      ASSERT_EQ(kcomSuccess, filter->readAssetInformation(c.asset, row, &record));
      EXPECT_EQ(names[row], record.string(g_fidFileFormat));
      EXPECT_EQ("application/mspowerpoint", record.string(g_fidFormatIdentifier));
      EXPECT_EQ(3, record.integer(g_fidNumberOfSlides)) << "the file's own slide list";
      EXPECT_EQ(4u, record.countValues());
      expectSuiteMissingTold(record);
      EXPECT_EQ(mode, uerGetMode()) << "the error mode is restored";
      EXPECT_EQ(0u, takeError()) << "no error is left behind";
    }
  }
}

TEST_F(PowerPointFilterTest, WhatIsNoPresentationFailsTheQuickTestAndGetsNothing) {
  const struct {
    const char* what;
    tAssetRef asset;
  } cases[] = {
      {"a text named like a presentation", file("notes.ppt", "just some text, not a presentation")},
      {"a Word document", file("letter.ppt", compoundFileOfClass(kWordClass))},
      {"an empty file", file("empty.ppt", "")},
  };
  for (const auto& c : cases) {
    CategoryRecording record;
    EXPECT_EQ(kcomFailure, filter->readAssetInformation(c.asset, 0, &record)) << c.what;
    EXPECT_EQ(0u, record.countValues()) << c.what;
    EXPECT_EQ(kcomFailure, preview(c.asset, 0)) << c.what;
    EXPECT_EQ(0u, takeError()) << c.what;
  }
  CategoryRecording record;
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(nullptr, 0, &record));
}

TEST_F(PowerPointFilterTest, PreviewsAreSlidePixmapsWhichNeedTheApplication) {
  const tAssetRef deck = file("deck.ppt", presentation);
  EXPECT_EQ(kcomNotImplemented, preview(deck, 0, IID_IAssetAccess));
  EXPECT_EQ(kcomFailure, preview(deck, 0));
  for (const tAssetRef& slide : slidesOf(deck)) EXPECT_EQ(kcomFailure, preview(slide, CPP_Filter::kFormatKnown));
}

// A slide of the store passes the quick test by what it is, although its
// data needs the application, in the row of the presentation it belongs
// to; without its host, in the presentation row.
TEST_F(PowerPointFilterTest, ASlideOfTheStoreIsReadWithItsFormatAndPreviewedThroughItsHost) {
  CSlideStandIn slide;
  EXPECT_EQ(kcomFailure, preview(&slide, 0));
  EXPECT_EQ(2, slide.hostAsked) << "for its row, then for its picture";
  CategoryRecording record;
  ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&slide, 0, &record));
  EXPECT_EQ("PowerPoint Presentation", record.string(g_fidFileFormat));
  EXPECT_EQ(2u, record.countValues()) << "no host document, no values of the application";
  EXPECT_EQ(kcomFailure, filter->readAssetInformation(&slide, 3, &record));
  const struct {
    const char* name;
    unsigned row;
  } hosts[] = {{"deck.ppt", 0}, {"deck.pps", 1}, {"deck.pot", 2}};
  for (const auto& h : hosts) {
    SCOPED_TRACE(h.name);
    for (const tAssetRef& real : slidesOf(file(h.name, presentation))) {
      for (unsigned row = 0; row < 4; ++row) {
        CategoryRecording values;
        if (row != h.row) {
          EXPECT_EQ(kcomFailure, filter->readAssetInformation(real, row, &values)) << row;
          continue;
        }
        EXPECT_EQ(kcomSuccess, filter->readAssetInformation(real, row, &values));
        EXPECT_EQ(3u, values.countValues()) << "a slide has no slide count";
        expectSuiteMissingTold(values);
      }
    }
  }
  EXPECT_EQ(0u, takeError());
}

// Index 4 and ID 260: the slide (260, 5) of the page's host, whose picture
// needs the application. Only the known format index lets a page, which
// has no data of its own, past the quick test.
TEST_F(PowerPointFilterTest, AnOfficeOpenXMLPageIsPreviewedAsTheSlideOfItsHost) {
  const tAssetRef deck = file("deck.ppt", presentation);
  CPageStandIn page(deck);
  EXPECT_EQ(kcomFailure, preview(&page, 0));
  EXPECT_EQ(0, page.asked) << "the quick test ran";
  EXPECT_EQ(kcomFailure, preview(&page, CPP_Filter::kFormatKnown));
  EXPECT_EQ(3, page.asked) << "host, index and page ID";
}

}  // namespace
