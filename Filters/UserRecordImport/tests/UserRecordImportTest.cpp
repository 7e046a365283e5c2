// The user-record filter plug-in created through the component registry by
// class ID, over record files written by the tests into a private folder.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FieldIdentifiers.h"
#include "FilterModule.h"
#include "IPixmap.h"
#include "InstalledLocales.h"
#include "RecordingAssetInformation.h"
#include "TestErrors.h"
#include "TestFileAsset.h"
#include "TestPaths.h"
#include "UserRecordImport.h"
#include "comRegistry.h"
#include "osFileSpec.h"

namespace {

// Runs the filter end to end: a test writes bytes to a record file, has the filter read it into a
// CRecordingAssetInformation, and checks which fields were set. SetUp registers the modules,
// creates the filter by class ID and makes a temporary folder; read relies on both the filter and
// the folder. The helper record wraps child elements in a declaration and a root, so a test states
// only what differs. Every test has its own fixture object, and so its own filter and folder.
class UserRecordImportTest : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    const osFileSpec plugIn(USER_RECORD_IMPORT_MODULE), components(ORVANCOMPONENTS_MODULE_PATH);
    // Registration has to come before CoCreateInstance, which finds the class through the registry
    // by its ID.
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_UserRecordImport, IID_IFilter1,
                                                               reinterpret_cast<void**>(&filter)));
    std::string pattern = std::string(::testing::TempDir()) + "xusrXXXXXX";
    // mkdtemp replaces the six X's in place, hence the writable buffer. The folder member is set
    // only after it succeeds, so TearDown never passes the unexpanded pattern to rm.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    folder = pattern;
  }
  void TearDown() override {
    std::system(("rm -rf '" + folder + "'").c_str());
    // Released here by hand, because the member would otherwise live until the fixture is
    // destroyed, after the base class's TearDown.
    filter = nullptr;
    InstalledLocales::TearDown();
  }

  // The filter's reading of a file holding `bytes`.
  tResultCode read(const std::string& bytes, CRecordingAssetInformation* info) {
    const std::string path = folder + "/record.xusr";
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // the asset is read. Opening truncates, so a test that calls read several times starts from an
    // empty file each time.
    std::ofstream(path, std::ios::binary) << bytes;
    CTestFileAsset asset(path);
    return filter->readAssetInformation(&asset, 0, info);
  }
  static std::string record(const std::string& children, const char* root = "VelmoraUserRecord") {
    // The children go in unescaped and unchecked, which lets a test pass malformed XML on purpose.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + root + ">" + children + "</" + root + ">";
  }

  CInterfacePtr<IFilter1> filter;
  std::string folder;
};

TEST_F(UserRecordImportTest, ElementsGiveThePersonsFields) {
  CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
  // The lower-case root and firstname check that case is ignored. The password, the unknown
  // element, the comment and the loose text must not disturb the rest.
  ASSERT_EQ(kcomSuccess, read(record("<LoginName>jdoe</LoginName>"
                                     "<firstname>Jane</firstname>"
                                     "<City>Lyon</City><City>Nantes</City>"
                                     "<E-MailAddress>a</E-MailAddress>"
                                     "<E-MailAddress>b</E-MailAddress>"
                                     "<Group>staff</Group><Group>admin</Group>"
                                     "<OfficeFAX>+33 1</OfficeFAX>"
                                     "<Description>line <![CDATA[one & two]]> &amp; more</Description>"
                                     "<Password>secret</Password>"
                                     "<Unknown>x</Unknown><!-- a comment -->text between",
                                     "velmorauserrecord"),
                              &info));
  // The description joins text, a CDATA section and an entity: "line " + "one & two" + " " + "&" +
  // " more".
  const struct {
    const _GUID* field;
    const char* text;
  } expected[] = {
      {&g_fidLoginName, "jdoe"},
      {&g_fidFirstName, "Jane"},
      {&g_fidEmailAddress, "a\rb"},
      {&g_fidGroup, "staff\radmin"},
      {&g_fidOfficeFax, "+33 1"},
      {&g_fidDescription, "line one & two & more"},
  };
  for (const auto& e : expected) EXPECT_EQ(e.text, info.text(*e.field));
  // The collected texts are set once.
  const std::vector<_GUID> calls = info.setCalls();
  // A count of 2 would mean the text was written once per element and not after the join.
  EXPECT_EQ(1, std::count(calls.begin(), calls.end(), g_fidEmailAddress));
  // The field is declared in the filter's table and the record has a Password element, yet nothing
  // may be stored.
  EXPECT_FALSE(info.has(g_fidPassword));
  EXPECT_FALSE(info.has(g_fidLastName));
  EXPECT_TRUE(info.has(g_fidFileFormat));
  CInterfacePtr<IPixmap> icon = info.pixmap(g_fidThumbnail);
  ASSERT_TRUE(icon) << "the built-in icon";
  unsigned bits = 0, width = 0, height = 0;
  ASSERT_EQ(kcomSuccess, icon->getInfo(&bits, &width, &height));
  EXPECT_EQ(64u, width);
}

// Covers both spellings of an empty element: an empty pair after a filled FirstName must not erase
// "Jane", and a lone self-closing LastName must not create the field.
TEST_F(UserRecordImportTest, AnEmptyElementLeavesTheField) {
  CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
  ASSERT_EQ(kcomSuccess, read(record("<FirstName>Jane</FirstName><FirstName></FirstName><LastName/>"), &info));
  EXPECT_EQ("Jane", info.text(g_fidFirstName));
  EXPECT_FALSE(info.has(g_fidLastName));
}

TEST_F(UserRecordImportTest, FilesThatAreNoRecordsSetNothing) {
  // Each row spoils one thing. The first two only put bytes before the declaration, and the last
  // gives its length, 8, because the literal holds a zero byte at which the string would otherwise
  // end after "<?xml".
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"byte-order mark", "\xEF\xBB\xBF" + record("<City>x</City>")},
      {"white space first", " " + record("<City>x</City>")},
      {"5 bytes", "<?xml"},
      {"malformed", record("<City>x</Cty>")},
      {"another root", record("<City>x</City>", "Person")},
      {"no declaration", "<VelmoraUserRecord><City>x</City></VelmoraUserRecord>"},
      {"random bytes", std::string("<?xml\x00\xFF\xFE", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each case, so that the count below belongs to this file alone.
    CRecordingAssetInformation info(CRecordingAssetInformation::fieldsOf(filter));
    EXPECT_EQ(kcomFailure, read(c.bytes, &info));
    // Zero also rules out the file format, which the filter sets only once it has found the
    // record's root.
    EXPECT_EQ(0u, info.count());
    takeError();
  }
}

}  // namespace
