// The Office Open XML filter handing a slide's web link on to the
// cataloger: the filter of the built plug-in, made by class ID and
// initialised with the filter tests' host, first without a URL store, then
// with a URL store module double (UrlStoreDouble.h) that the host hands out
// under CLSID_UrlStore, as the URL store module will be handed out.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "FreeLoopbackPort.h"
#include "IPlugInModule.h"
#include "MemoryOptions.h"
#include "OfficeOpenXMLFilter.h"
#include "OoxmlStoreTestSupport.h"
#include "UrlStoreDouble.h"
#include "uerErrors.h"
// By path: the POSIX store tests hold a recording information of that name.
#include "../../../Filters/TestSupport/RecordingAssetInformation.h"
#include "RecordingReferencedAssets.h"

namespace ooxml_store_test {
namespace {

constexpr unsigned kPresentation = 4;

// The URL store the host hands out; it outlives every fixture's host,
// which keeps a reference to it.
CUrlStoreDouble* urlStore() {
  static CUrlStoreDouble store("http://127.0.0.1:");
  return &store;
}

class OfficeOpenXMLFilterLinks : public OoxmlStoreTest {
 protected:
  void SetUp() override {
    OoxmlStoreTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(COfficeOpenXML_Filter::guid, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    const CInterfacePtr<IPlugInModule> module = interfaceOf<IPlugInModule>(filter, IID_IPlugInModule);
    ASSERT_TRUE(module);
    ASSERT_EQ(kcomSuccess, module->initialize(host.unknown(), &filterOptions));
  }
  void TearDown() override {
    filter = nullptr;
    OoxmlStoreTest::TearDown();
  }

  // The URLs of each collection handed over while `deck` is read as a
  // presentation.
  std::vector<std::vector<std::string>> linksOf(IAssetAccess* deck) {
    CRecordingReferencedAssets sink;
    CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
    info.offerReferencedAssets(&sink);
    EXPECT_EQ(kcomSuccess, filter->readAssetInformation(deck, kPresentation, &info));
    std::vector<std::vector<std::string>> links;
    for (const auto& collection : sink.collections) {
      links.emplace_back();
      for (const auto& access : collection) links.back().push_back(urlOf(access));
    }
    return links;
  }

  CMemoryOptions filterOptions;
  CInterfacePtr<IFilter1> filter;
};

// Without a URL store the link is left out as a link that does not
// resolve: the collection handed over is empty and no error is pending.
TEST_F(OfficeOpenXMLFilterLinks, ASlidesWebLinkBecomesAnAccessOfTheURLStoreWhenThereIsOne) {
  const std::string url = "http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/a.pdf";
  PackageLayout layout = PackageLayout::presentation();
  std::string& rels = layout.members["ppt/slides/_rels/slide1.xml.rels"];
  rels.insert(rels.rfind("</Relationships>"), relationship("rId9", "hyperlink", url, true));
  const tAccessRef deck = document(layout, "linked.pptx");
  const struct {
    const char* name;
    bool offered;
    std::vector<std::string> urls;
  } cases[] = {
      {"without a URL store", false, {}},
      {"with one", true, {url}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.offered) host.offerModule(CLSID_UrlStore, urlStore());
    uerResetError();
    EXPECT_EQ((std::vector<std::vector<std::string>>{c.urls}), linksOf(deck));
    unsigned pending = 0;
    uerGetError(&pending);
    EXPECT_EQ(0u, pending);
  }
}

}  // namespace
}  // namespace ooxml_store_test
