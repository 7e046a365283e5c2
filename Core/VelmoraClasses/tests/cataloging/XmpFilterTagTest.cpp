// The built XMP filter plug-in reading a side-car into the real cataloger
// asset tag over a new catalog (AssetTagTestSupport.h): the enumeration
// texts it reads name values of the catalog's standard rating and label
// lists, so the record stores them. Runs in a child process.

#include <gtest/gtest.h>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "IPlugInModule.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "cataloging/AssetTagTestSupport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

// {814B7531-E7F0-11D5-B5E2-0050BAEBA6C7}
constexpr _GUID kXmpFilterClass = {0x814B7531, 0xE7F0, 0x11D5, {0xB5, 0xE2, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

}  // namespace

TEST(XmpFilterTag, EnumerationTextsOfASideCarAreStoredInTheCatalogsLists) {
  inChildProcess([] {
    TestFolder folder;
    ASSERT_TRUE(folder.ok());
    CTestFileAsset asset(folder.writeFile(
        "side.xmp",
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
        "<xmp:Rating>4</xmp:Rating><xmp:Label>#FF796B</xmp:Label></rdf:Description></rdf:RDF></x:xmpmeta>"));
    TagScope scope;
    ASSERT_TRUE(scope.item);
    const osFileSpec plugIn(XMP_IMPORT_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    CInterfacePtr<IFilter1> filter;
    ASSERT_EQ(kcomSuccess,
              comGetFramework()->CoCreateInstance(kXmpFilterClass, IID_IFilter1, reinterpret_cast<void**>(&filter)));
    CInterfacePtr<IFieldSupport> fields;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFieldSupport, reinterpret_cast<void**>(&fields)));
    CInterfacePtr<IAssetInformation> tag = scope.tag(kCatalogerAssetTagAdding);
    ASSERT_TRUE(tag);
    TagScope::attach(tag, kXmpFilterClass, fields);

    ASSERT_EQ(kcomSuccess, filter->readAssetInformation(&asset, 0, tag)) << takeError();
    EXPECT_EQ("4", textIn(scope.item, g_fidRating));
    // The packet names the colour of the catalog's first standard label.
    EXPECT_EQ("1", textIn(scope.item, g_fidLabel));
  });
}
