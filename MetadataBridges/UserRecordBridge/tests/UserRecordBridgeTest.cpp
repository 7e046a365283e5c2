// The user-record bridge plug-in created through the component registry by
// class ID: its two interfaces, the person's fields a record file sets,
// the files it leaves alone, the entries read as record packs, and the
// write it refuses.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "CFieldSupport.h"
#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "FourCharCode.h"
#include "IAssetMetadata.h"
#include "IAssetStore.h"
#include "IPack.h"
#include "IPlugInModule.h"
#include "InstalledLocales.h"
#include "RecordingAssetInformation.h"
#include "TestFileAsset.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "comRegistry.h"
#include "comsComponentsFactory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"

namespace user_record_bridge_test {

// {A09947F1-4D57-11D7-B71A-0050BAEBA6C7}
constexpr _GUID kBridgeClass = {0xA09947F1, 0x4D57, 0x11D7, {0xB7, 0x1A, 0x00, 0x50, 0xBA, 0xEB, 0xA6, 0xC7}};

struct tElement {
  const char* name;
  const _GUID* field;
};

const tElement kElements[] = {
    {"LoginName", &g_fidLoginName},         {"FirstName", &g_fidFirstName},
    {"MiddleName", &g_fidMiddleName},       {"LastName", &g_fidLastName},
    {"JobTitle", &g_fidJobTitle},           {"Company", &g_fidCompany},
    {"Street", &g_fidStreet},               {"City", &g_fidCity},
    {"ZipCode", &g_fidZIPCode},             {"Country", &g_fidCountry},
    {"OfficePhone", &g_fidOfficePhone},     {"OfficeFAX", &g_fidOfficeFax},
    {"HomePhone", &g_fidHomePhone},         {"HomeFAX", &g_fidHomeFax},
    {"MobilePhone", &g_fidMobilePhone},     {"E-MailAddress", &g_fidEmailAddress},
    {"ShippingAddress", &g_fidShippingAddress}, {"BillingAddress", &g_fidBillingAddress},
    {"Group", &g_fidGroup},                 {"Description", &g_fidDescription},
};

CStdSet<_GUID> personFields() {
  CStdSet<_GUID> fields;
  for (const tElement& element : kElements) fields.add(*element.field);
  return fields;
}

std::string record(const std::string& children, const char* root = "VelmoraUserRecord") {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + root + ">" + children + "</" + root + ">";
}

class UserRecordBridge : public InstalledLocales {
 protected:
  void SetUp() override {
    InstalledLocales::SetUp();
    ASSERT_EQ(1, xStringInit());
    const osFileSpec plugIn(USER_RECORD_BRIDGE_MODULE), components(ERROR_CLASSES_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&components));
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(kBridgeClass, IID_IAssetMetadata,
                                                               reinterpret_cast<void**>(&bridge)));
  }

  // The bridge's reading of a file holding `bytes`, which must answer 0.
  void read(const std::string& bytes, CRecordingAssetInformation* info) {
    CTestFileAsset asset(folder.writeFile("record.xml", bytes));
    char reference[] = "catalog";
    EXPECT_EQ(kcomSuccess, bridge->readAssetInformation(&asset, reference, sizeof reference, 7, info));
  }

  TestFolder folder;
  CInterfacePtr<IAssetMetadata> bridge;
};

TEST_F(UserRecordBridge, AnswersThePlugInAndMetadataInterfacesOnly) {
  struct tCase {
    const _GUID* iid;
    bool answered;
  };
  const tCase cases[] = {{&IID_IPlugInModule, true},   {&IID_IAssetMetadata, true},     {&IID_IAssetStore, false},
                         {&IID_IAssetMetadata2, false}, {&IID_IExternalMetadata, false}};
  for (const tCase& c : cases) {
    CInterfacePtr<IUnknown> part;
    EXPECT_EQ(c.answered ? kcomSuccess : kcomNoInterface, bridge->QueryInterface(*c.iid, reinterpret_cast<void**>(&part)));
  }
  CInterfacePtr<IPlugInModule> module;
  ASSERT_EQ(kcomSuccess, bridge->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
  EXPECT_EQ(kcomSuccess, module->initialize(nullptr, nullptr));
  unsigned short* name = nullptr;
  ASSERT_EQ(kcomSuccess, module->getUIName(0, &name));
  EXPECT_EQ("User Record Metadata", utf8Of(CXString(name)));
  uStringDispose(name);
  unsigned version = 0;
  EXPECT_EQ(kcomSuccess, module->getVersion(&version));
  EXPECT_EQ(1u, version);
  EXPECT_EQ(kcomSuccess, module->showAboutDialog());
  EXPECT_EQ(1, module->hasSetup());
  int changed = 1;
  EXPECT_EQ(kcomSuccess, module->showSetupDialog(&changed));
  EXPECT_EQ(0, changed);
}

TEST_F(UserRecordBridge, SetsEachElementsFieldIgnoringCase) {
  std::string children;
  for (const tElement& element : kElements) {
    children += std::string("<") + element.name + ">" + element.name + " value</" + element.name + ">";
  }
  children += "<ZIPCODE>ignored: the field has its value</ZIPCODE>";
  for (const char* root : {"VelmoraUserRecord", "VELMORAuserRECORD"}) {
    SCOPED_TRACE(root);
    CRecordingAssetInformation info(personFields());
    read(record(children, root), &info);
    for (const tElement& element : kElements) EXPECT_EQ(std::string(element.name) + " value", info.text(*element.field));
  }
  CRecordingAssetInformation upper(personFields());
  read(record("<ZIPCODE>69001</ZIPCODE><company>Lower Case Ltd</company>"), &upper);
  EXPECT_EQ("69001", upper.text(g_fidZIPCode));
  EXPECT_EQ("Lower Case Ltd", upper.text(g_fidCompany));
}

TEST_F(UserRecordBridge, LeavesAloneWhatIsNoUserRecord) {
  struct tCase {
    const char* name;
    std::string bytes;
    size_t fields;
  };
  const tCase cases[] = {
      // The first bytes pass, but the parser takes only a lower-case
      // declaration.
      {"declaration letters in mixed case", "<?XmL version=\"1.0\"?><VelmoraUserRecord><City>Lyon</City></VelmoraUserRecord>",
       0},
      {"no declaration", "<VelmoraUserRecord><City>Lyon</City></VelmoraUserRecord>", 0},
      {"declaration only", "<?xml version=\"1.0\"?>", 0},
      {"five bytes", "<?xml", 0},
      {"empty", "", 0},
      {"byte-order mark first", "\xEF\xBB\xBF" + record("<City>Lyon</City>"), 0},
      {"white space first", " " + record("<City>Lyon</City>"), 0},
      {"another root element", record("<City>Lyon</City>", "UserRecord"), 0},
      {"not well-formed", "<?xml version=\"1.0\"?><VelmoraUserRecord><City>Lyon</VelmoraUserRecord>", 0},
      {"not XML", "City: Lyon, and more text", 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.name);
    CRecordingAssetInformation info(personFields());
    read(c.bytes, &info);
    EXPECT_EQ(c.fields, info.count());
  }
  EXPECT_EQ(kcomSuccess, bridge->readAssetInformation(nullptr, nullptr, 0, 0, nullptr));
}

TEST_F(UserRecordBridge, JoinsAnElementsTextAndPassesOverWhatItCannotSet) {
  CRecordingAssetInformation info(personFields());
  info.refuse(g_fidCountry);
  read(record("<FirstName></FirstName><LastName>Doe</LastName>"
              "<Description>line <![CDATA[one & two]]> &amp; more</Description>"
              "<!-- a comment -->text between<Country>France</Country>"
              "<Group>staff</Group><Group>admin</Group><City>Lyon</City>"),
       &info);
  EXPECT_FALSE(info.has(g_fidFirstName));
  EXPECT_EQ("Doe", info.text(g_fidLastName));
  EXPECT_EQ("line one & two & more", info.text(g_fidDescription));
  EXPECT_FALSE(info.has(g_fidCountry));
  EXPECT_EQ("Lyon", info.text(g_fidCity));
  // Of two elements of one field the information keeps the first.
  EXPECT_EQ("staff", info.text(g_fidGroup));
}

TEST_F(UserRecordBridge, ReadsOtherElementsAsRecordPacks) {
  // A record pack whose 'Flds' hold the city by its field ID.
  CInterfacePtr<IPack> pack, fields, entry;
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&pack));
  ASSERT_EQ(kcomSuccess, createListPackInstance(&fields));
  ASSERT_EQ(kcomSuccess, createRecPackInstance(&entry));
  ASSERT_EQ(kcomSuccess, entry->putGUID("FID "_4cc, g_fidCity));
  ASSERT_EQ(kcomSuccess, entry->putString("FVal"_4cc, CXString("Pack City")));
  ASSERT_EQ(kcomSuccess, fields->appendPack(entry));
  ASSERT_EQ(kcomSuccess, pack->putPack("Flds"_4cc, fields));
  CXString xml;
  ASSERT_EQ(kcomSuccess, pack->getAsXMLString(&xml));
  std::string element = utf8Of(xml);
  element.erase(0, element.find("<", element.find("?>") == std::string::npos ? 0 : element.find("?>")));

  const tFieldEntry3 table[] = {{g_fidCity, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr},
                                {g_fidLastName, 0, 0x28, 0, 0, 0, nullptr, 0, nullptr}};
  CFieldSupport* const support = new CFieldSupport(std::size(table), table);
  IFieldSupport* const supportPart = static_cast<IFieldSupport*>(support->GetInterface(IID_IFieldSupport));
  {
    CRecordingAssetInformation info(personFields());
    info.offerFieldSupport(supportPart);
    read(record("<EmailAddress>not in the table</EmailAddress>" + element + "<LastName>Doe</LastName>"), &info);
    EXPECT_EQ("Pack City", info.text(g_fidCity));
    EXPECT_EQ("Doe", info.text(g_fidLastName));
    EXPECT_FALSE(info.has(g_fidEmailAddress));
  }
  supportPart->Release();

  // Without a field support the pack sets nothing; the entries after it
  // still apply.
  CRecordingAssetInformation info(personFields());
  read(record(element + "<LastName>Doe</LastName>"), &info);
  EXPECT_FALSE(info.has(g_fidCity));
  EXPECT_EQ("Doe", info.text(g_fidLastName));
}

TEST_F(UserRecordBridge, WritesNothing) {
  const std::string bytes = record("<City>Lyon</City>");
  const std::string path = folder.writeFile("record.xml", bytes);
  CTestFileAsset asset(path);
  CRecordingAssetInformation info(personFields());
  ASSERT_TRUE(info.setFieldStringValue(g_fidCity, const_cast<unsigned short*>(CXString("Nantes").getUCharPtrReadOnlyTerminated())) ==
              kcomSuccess);
  EXPECT_EQ(kcomNotImplemented, bridge->writeAssetInformation(nullptr, 0, 0, &info, &asset));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(bytes, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace user_record_bridge_test
