// The XML prefiller (XmlMetaBridgePrefiller.h) as the asset-store manager
// loads it from the XmlMetaBridge module, over the shared fixture of the
// metadata bridges' tests (MetadataBridgeTestSupport.h), with a catalog of
// a field of every type a catalog keeps (a string enumeration of two
// values among them) and a field named in a second installed language
// only. Prefill files are written by the tests into folders of real POSIX
// file assets, and each is checked with xmllint before it is read.
//
// Built into VelmoraComponentsTests, whose library session and local
// catalogs the tag needs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AssetAccessStub.h"
#include "BridgeFrameChecks.h"
#include "CFieldDefinition.h"
#include "CStringUtils.h"
#include "IAssetConvert.h"
#include "IStringListTable.h"
#include "MetadataBridgeTestSupport.h"
#include "ModuleIdentity.h"
#include "TestErrors.h"
#include "uStringUtils.h"
#include "uerErrors.h"

namespace {

// {A5FAA5BC-B669-4790-90D6-37741066732E}
constexpr _GUID kPrefiller = {0xA5FAA5BC, 0xB669, 0x4790, {0x90, 0xD6, 0x37, 0x74, 0x10, 0x66, 0x73, 0x2E}};
// {6D1E5B30-8A27-4C93-B0F4-5E2D7C9A1B00} and following: the catalog's
// fields beside the caption.
constexpr _GUID field(unsigned n) {
  // The number becomes the last byte, so field(1) ends in 1B01 and field(10) in 1B0A. The u8
  // conversion is needed because braces do not allow an unsigned variable to be narrowed silently.
  return {0x6D1E5B30, 0x8A27, 0x4C93, {0xB0, 0xF4, 0x5E, 0x2D, 0x7C, 0x9A, 0x1B, u8(n)}};
}
// The test tables keep the addresses of these constants, so they need to be named objects and not
// temporaries.
const _GUID kFlag = field(1), kCount = field(2), kRatio = field(3), kWhen = field(4), kBlob = field(5),
            kPicture = field(6), kColour = field(7), kSound = field(8), kBig = field(9), kLegend = field(10);
// The name is spelled out here instead of being taken from XmlPrefillFile.h, so a changed name in
// the module makes these tests fail.
constexpr char kPrefillName[] = ".VelmoraPrefill.xml";

// A "Field" element; a null part is left out.
struct tPrefillField {
  // Null and empty differ: a null value writes no "Value" element, while "" writes one without
  // text. Both cases are tested.
  const char* name;
  const char* uid;
  const char* value;
};

std::string element(const char* tag, const char* text) {
  // The text goes in unescaped, so a caller has to pass "&amp;" where the document should hold an
  // ampersand.
  return text ? std::string("<") + tag + ">" + text + "</" + tag + ">" : std::string();
}

std::string prefillDocument(const std::vector<tPrefillField>& fields) {
  std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VelmoraMetadataRoot>\n  <RecordFields>\n";
  // The fields keep their order in the document, which lets a test place a good field after a bad
  // one.
  for (const auto& f : fields)
    document +=
        "    <Field>" + element("Name", f.name) + element("UID", f.uid) + element("Value", f.value) + "</Field>\n";
  return document + "  </RecordFields>\n</VelmoraMetadataRoot>\n";
}

bool wellFormed(const std::string& path) {
  // The quotes keep a path with blanks in one piece for the shell, and --nonet stops xmllint from
  // fetching anything over the network.
  const std::string command = std::string(XMLLINT_PROGRAM) + " --noout --nonet '" + path + "' 2>/dev/null";
  return std::system(command.c_str()) == 0;
}

std::string text(const CXString& value) { return value.getUTF8String(); }

// The value the tag holds for `id`, written as text, or "<unset>".
std::string valueOf(IAssetInformation* tag, const _GUID& id, unsigned type) {
  // The type must be the one the catalog gives the field, as it selects the getter. Whether the
  // field is set is asked first, so that a dropped value ("<unset>") can be told from a getter
  // that fails ("<unreadable>").
  int set = 0;
  if (tag->isFieldValueSet(id, &set) != kcomSuccess || !set) return "<unset>";
  int number = 0;
  double real = 0;
  unsigned date = 0;
  unsigned short* units = nullptr;
  switch (type) {
    case kFieldTypeString:
      if (tag->getFieldStringValue(id, &units) != kcomSuccess || !units) return "<unreadable>";
      {
        // The text is copied before the units are disposed of, since the getter hands them over to
        // the caller.
        const std::string value = text(CXString(units));
        uStringDispose(units);
        return value;
      }
    case kFieldTypeBoolean:
      return tag->getFieldBooleanValue(id, &number) == kcomSuccess ? std::to_string(number) : "<unreadable>";
    case kFieldTypeInt32:
      return tag->getFieldIntegerValue(id, &number) == kcomSuccess ? std::to_string(number) : "<unreadable>";
    case kFieldTypeStringEnum:
      return tag->getFieldEnumValue(id, &number) == kcomSuccess ? std::to_string(number) : "<unreadable>";
    case kFieldTypeReal: {
      if (tag->getFieldRealValue(id, &real) != kcomSuccess) return "<unreadable>";
      char written[32];
      // The %g form drops trailing zeros, so 2.5 is written as "2.5" and compares equal to the
      // text in the tables.
      std::snprintf(written, sizeof written, "%g", real);
      return written;
    }
    case kFieldTypeDate:
      return tag->getFieldDateValue(id, &date) == kcomSuccess ? std::to_string(date) : "<unreadable>";
    default:
      // Field types that the prefiller does not fill end up here. If a value did get into one of
      // them, "<set>" would differ from the expected "<unset>".
      return "<set>";
  }
}

// An asset of no file store: its name and container are the real file's,
// but it answers none of the file interfaces.
class NoFileAsset final : public CAssetAccessStub {
 public:
  // No reference is taken on the real asset, so it has to outlive this object.
  explicit NoFileAsset(IAssetAccess* real) : m_real(real) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    // With the two file interfaces refused, isFileAsset answers false and the read ends before the
    // walk begins.
    if (!(iid == IID_IUnknown) && !(iid == IID_IAssetAccess)) return kcomNoInterface;
    *out = static_cast<IAssetAccess*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++m_count; }
  // Reaching 0 deletes nothing, because the test creates this object on the stack.
  u32 Release() override { return --m_count; }
  int hasDataStream() override { return 1; }
  // Name and container come from the real file, so a walk from here would find the same prefill
  // file. Only the missing file interfaces can keep the values out.
  tResultCode getNameInContainer(unsigned short** name) override { return m_real->getNameInContainer(name); }
  tResultCode getContainer(IAssetAccess** container) override { return m_real->getContainer(container); }

 private:
  IAssetAccess* const m_real;
  u32 m_count = 1;
};

class XmlMetaBridgePrefillerTest : public MetadataBridgeTest {
 protected:
  XmlMetaBridgePrefillerTest() : MetadataBridgeTest(kPrefiller, XML_META_BRIDGE_MODULE, NULL_GUID) {}

  // Gives 1 when the default language is 2 and otherwise 2, so the result is never the default
  // language.
  static unsigned otherLanguage() { return getModuleDefaultLanguage() == 2 ? 1 : 2; }

  void addCatalogFields(IDatabaseClient* client) override {
    // The base class adds its fields first; the ones below join them in the same catalog.
    MetadataBridgeTest::addCatalogFields(client);
    CInterfacePtr<IStringListTable> colours;
    ASSERT_EQ(kcomSuccess, engineOf(client)->createStringListTable(CXString("Colours"), &colours)) << takeError();
    // The IDs 3 and 5 are deliberately unlike the positions of the two entries, so a value that
    // was read as an index would not pass for an ID.
    for (const auto& [id, name] : {std::pair{3, "Red"}, {5, "Green"}}) {
      const CXString value(name);
      ASSERT_EQ(kcomSuccess, colours->appendEntryGivenID(getModuleDefaultLanguage(), &value, id)) << takeError();
    }
    const struct {
      const _GUID* id;
      unsigned type;
      const char* name;
    } fields[] = {
        {&kFlag, kFieldTypeBoolean, "Flag"},
        {&kCount, kFieldTypeInt32, "Count"},
        {&kRatio, kFieldTypeReal, "Ratio"},
        {&kWhen, kFieldTypeDate, "When"},
        {&kBlob, kFieldTypeBinary, "Blob"},
        {&kPicture, kFieldTypePicture, "Picture"},
        {&kColour, kFieldTypeStringEnum, "Colour"},
        {&kSound, kFieldTypeAudio, "Sound"},
        {&kBig, kFieldTypeInt64, "Big"},
    };
    for (const auto& f : fields) addField(*f.id, f.type, f.name, getModuleDefaultLanguage());
    // This name exists in the second language only, so finding "Legende" proves that the search
    // goes beyond the default language.
    addField(kLegend, kFieldTypeString, "Legende", otherLanguage());
  }

  // Writes `document` as the prefill file of folder `folder` (made when
  // missing), checked with xmllint when `checked`.
  void writePrefill(const std::string& folder, const std::string& document, bool checked = true) {
    // An empty folder name stands for the top of the test folder, which needs no creating.
    if (!folder.empty() && !exists(m_folder.path(folder))) m_folder.makeFolder(folder);
    const std::string path = m_folder.writeFile(folder.empty() ? kPrefillName : folder + "/" + kPrefillName, document);
    // Documents that are broken on purpose are written with checked set to false, as xmllint would
    // rightly refuse them.
    if (checked) {
      EXPECT_TRUE(wellFormed(path)) << document;
    }
  }

  // A new record's tag after the prefiller read `asset` into it.
  CInterfacePtr<IAssetInformation> prefilled(IAssetAccess* asset) {
    // The tag starts without a caption, so a caption found in it later must come from a prefill
    // file.
    CInterfacePtr<IAssetInformation> tag = newTag(nullptr);
    // Success is expected for every asset, including those with a broken prefill file or without a
    // file store; the tests tell the cases apart by the values alone.
    EXPECT_EQ(kcomSuccess,
              m_metadata->readAssetInformation(asset, const_cast<char*>(kBridgeTestCatalog.data()),
                                               unsigned(kBridgeTestCatalog.size()), kBridgeTestRecordID, tag));
    return tag;
  }
};

// ---- The component frame

TEST_F(XmlMetaBridgePrefillerTest, AnswersItsFourInterfacesAndNeitherWritesNorMakesSideCars) {
  withBridge([&] {
    // The first list holds the interfaces that must be answered, the second those that must not.
    // IAssetMetadata2 is in the second one although the other bridge of the same module has it.
    expectTheInterfaces(
        {&IID_IPlugInModule, &IID_IAssetStore, &IID_IAssetMetadata, &IID_IExternalMetadata, &IID_IUnknown},
        {&IID_IAssetMetadata2, &IID_IAssetConvert});
    expectTheFrameRefusesTheStoreOperations(m_plugIn, m_store);
    // Null arguments are fine because initialize looks at neither of them.
    EXPECT_EQ(kcomSuccess, m_plugIn->initialize(nullptr, nullptr)) << "it keeps nothing";

    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    const CInterfacePtr<IAssetInformation> tag = newTag("Harbour");
    EXPECT_EQ(kcomNotImplemented,
              m_metadata->writeAssetInformation(const_cast<char*>(kBridgeTestCatalog.data()),
                                                unsigned(kBridgeTestCatalog.size()), kBridgeTestRecordID, tag, photo));
    CInterfacePtr<IAssetAccess> sideCar;
    // Creation is asked for with 1 and still refused, and the out pointer must come back null.
    EXPECT_EQ(kcomNotImplemented, m_external->getExternalMetadata(photo, 1, &sideCar));
    EXPECT_FALSE(sideCar);
    // The photo was the only file written, so any side-car made by the calls above would show up
    // in this list.
    EXPECT_EQ(std::vector<std::string>{"photo.jpg"}, m_folder.names());
  });
}

TEST_F(XmlMetaBridgePrefillerTest, RefusesItsFilesAsAssetsByTheirExactNameWhateverTheyHold) {
  withBridge([&] {
    // The same good document is used under the right name and under both wrong ones, so the name
    // is the only difference between them.
    const std::string good = prefillDocument({{"Caption", nullptr, "Harbour"}});
    m_folder.makeFolder("a");
    m_folder.makeFolder("b");
    m_folder.makeFolder("c");
    m_folder.writeFile(std::string("a/") + kPrefillName, good);
    // Content that is not XML must not matter, since only the name decides.
    m_folder.writeFile(std::string("b/") + kPrefillName, "not XML at all");
    // The near misses have a folder of their own, which keeps names that differ only in case apart
    // on a file system that ignores case.
    m_folder.writeFile("c/.velmoraprefill.xml", good);
    m_folder.writeFile("c/VelmoraPrefill.xml", good);
    expectItsOwnFiles({{"a/.VelmoraPrefill.xml", 1},
                       {"b/.VelmoraPrefill.xml", 1},
                       {"c/.velmoraprefill.xml", 0},
                       {"c/VelmoraPrefill.xml", 0}});
  });
}

// ---- The walk up the folders

TEST_F(XmlMetaBridgePrefillerTest, EveryFolderAboveTheAssetAppliesTheHigherOnesLast) {
  // The caption is in both files, while "Ratio" is in the upper one only and "Count" in the lower
  // one only. This shows both the replacing and the merging.
  withBridge([&] {
    writePrefill("A", prefillDocument({{"Caption", nullptr, "Outer"}, {"Ratio", nullptr, "1.5"}}));
    writePrefill("A/B", prefillDocument({{"Caption", nullptr, "Inner"}, {"Count", nullptr, "4"}}));
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("A/B/photo.jpg", "jpeg"));
    const CInterfacePtr<IAssetInformation> tag = newTag(nullptr);
    // This read goes through the manager, whereas prefilled() calls the bridge directly, so the
    // route by way of the manager is covered too.
    ASSERT_EQ(kcomSuccess, m_manager->readAssetInformationFromMetadata(
                               photo, const_cast<char*>(kBridgeTestCatalog.data()), unsigned(kBridgeTestCatalog.size()),
                               kBridgeTestRecordID, tag))
        << takeError();
    // The walk meets A/B first and then puts A's entry in front of it. The joined list therefore
    // starts with "Outer", and the later "Inner" finds the field already set.
    EXPECT_EQ("Outer", valueOf(tag, kBridgeTestCaption, kFieldTypeString));
    EXPECT_EQ("4", valueOf(tag, kCount, kFieldTypeInt32));
    EXPECT_EQ("1.5", valueOf(tag, kRatio, kFieldTypeReal));

    // A file beside the prefill file in A/ has only A/'s values.
    const CInterfacePtr<IAssetAccess> beside = asset(m_folder.writeFile("A/other.jpg", "jpeg"));
    const CInterfacePtr<IAssetInformation> besideTag = prefilled(beside);
    EXPECT_EQ("Outer", valueOf(besideTag, kBridgeTestCaption, kFieldTypeString));
    // The walk only goes upward, so the "Count" in A/B does not reach a file in A.
    EXPECT_EQ("<unset>", valueOf(besideTag, kCount, kFieldTypeInt32));
  });
}

TEST_F(XmlMetaBridgePrefillerTest, ABrokenFileContributesNothingAndTheWalkGoesOn) {
  withBridge([&] {
    // The good file lies one folder above the broken ones, so its caption arrives only if the walk
    // continues past them.
    writePrefill("A", prefillDocument({{"Caption", nullptr, "Outer"}}));
    // The contents are a document that breaks off, one with a document type and an external
    // entity, three control bytes and a long run of "<". The control bytes need an explicit
    // length, because a string built from a plain literal would end at the leading zero byte.
    const std::string broken[] = {
        "<VelmoraMetadataRoot><RecordFields><Field><Name>Count</Name><Value>4",
        "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><VelmoraMetadataRoot><RecordFields><Field>"
        "<Name>Count</Name><Value>&e;</Value></Field></RecordFields></VelmoraMetadataRoot>",
        std::string("\x00\x01\x02", 3),
        std::string(5000, '<'),
    };
    int round = 0;
    for (const std::string& content : broken) {
      SCOPED_TRACE(round);
      // The folders A/B0 to A/B3 lie side by side, so each round sees its own broken file and A's
      // good one, but none of the other rounds'.
      const std::string folder = "A/B" + std::to_string(round++);
      writePrefill(folder, content, false);
      const CInterfacePtr<IAssetInformation> tag = prefilled(asset(m_folder.writeFile(folder + "/photo.jpg", "jpeg")));
      EXPECT_EQ("Outer", valueOf(tag, kBridgeTestCaption, kFieldTypeString));
      EXPECT_EQ("<unset>", valueOf(tag, kCount, kFieldTypeInt32));
      unsigned number = 0;
      // The module reads under CuerSilentScope, so no error number may be left behind for the
      // caller.
      uerGetError_func(&number, 0, nullptr, __FILE__, __LINE__);
      EXPECT_EQ(0u, number) << "errors while reading prefill files are silenced";
    }
  });
}

TEST_F(XmlMetaBridgePrefillerTest, OnlyFileAssetsAreServed) {
  withBridge([&] {
    writePrefill("", prefillDocument({{"Caption", nullptr, "Harbour"}}));
    const CInterfacePtr<IAssetAccess> photo = asset(m_folder.writeFile("photo.jpg", "jpeg"));
    EXPECT_EQ("Harbour", valueOf(prefilled(photo), kBridgeTestCaption, kFieldTypeString));
    // The wrapper lives on the stack and borrows photo, which is declared before it and so
    // destroyed after it.
    NoFileAsset other(photo);
    // The line before last proved that this very file gives a caption, so "<unset>" can only come
    // from the refused file interfaces.
    EXPECT_EQ("<unset>", valueOf(prefilled(&other), kBridgeTestCaption, kFieldTypeString));
  });
}

// ---- Field values

TEST_F(XmlMetaBridgePrefillerTest, EachValueIsConvertedByItsFieldsTypeOrDropped) {
  withBridge([&] {
    // A date in the medium form of the default locale, as a user types it.
    CXString written;
    // The text is made by the library itself, because the accepted form depends on the locale.
    ASSERT_EQ(1, CStringUtils::formatDateTime(nullptr, 1715000000, &written));
    const std::string when = written.getUTF8String();
    unsigned seconds = 0;
    // The expected date is what parsing gives back, not 1715000000, since a written form may leave
    // out part of the time.
    ASSERT_EQ(1, CStringUtils::parseDateTime(nullptr, written, &seconds)) << when;
    const std::string date = std::to_string(seconds);
    // The integer rows cover both ends of the range: "-2147483648.9" is cut to the lowest value,
    // and "2147483648" is one too high. "1e20" fails on its letter, whereas the row of twenty
    // nines is a proper decimal number and fails only on the range. The last four rows give a
    // convertible text to field types that are never filled.
    const struct {
      const char* name;
      const _GUID* id;
      unsigned type;
      const char* value;
      std::string expected;
    } cases[] = {
        {"Caption", &kBridgeTestCaption, kFieldTypeString, "Harbour & quay", "Harbour & quay"},
        {"Flag", &kFlag, kFieldTypeBoolean, "Yes", "1"},
        {"Flag", &kFlag, kFieldTypeBoolean, "TRUE", "1"},
        {"Flag", &kFlag, kFieldTypeBoolean, "1", "1"},
        {"Flag", &kFlag, kFieldTypeBoolean, "No", "0"},
        {"Flag", &kFlag, kFieldTypeBoolean, "false", "0"},
        {"Flag", &kFlag, kFieldTypeBoolean, "on", "<unset>"},
        {"Count", &kCount, kFieldTypeInt32, "12.9", "12"},
        {"Count", &kCount, kFieldTypeInt32, "-3.7", "-3"},
        {"Count", &kCount, kFieldTypeInt32, "7,5", "7"},
        {"Count", &kCount, kFieldTypeInt32, "2147483647", "2147483647"},
        {"Count", &kCount, kFieldTypeInt32, "-2147483648.9", "-2147483648"},
        {"Count", &kCount, kFieldTypeInt32, "2147483648", "<unset>"},
        {"Count", &kCount, kFieldTypeInt32, "1e20", "<unset>"},
        {"Count", &kCount, kFieldTypeInt32, "99999999999999999999", "<unset>"},
        {"Count", &kCount, kFieldTypeInt32, "twelve", "<unset>"},
        {"Count", &kCount, kFieldTypeInt32, "-", "<unset>"},
        {"Ratio", &kRatio, kFieldTypeReal, "2.5", "2.5"},
        {"Ratio", &kRatio, kFieldTypeReal, "2.5.1", "<unset>"},
        {"When", &kWhen, kFieldTypeDate, when.c_str(), date},
        {"When", &kWhen, kFieldTypeDate, "not a date", "<unset>"},
        {"Colour", &kColour, kFieldTypeStringEnum, "5", "5"},
        {"Blob", &kBlob, kFieldTypeBinary, "12", "<unset>"},
        {"Picture", &kPicture, kFieldTypePicture, "12", "<unset>"},
        {"Sound", &kSound, kFieldTypeAudio, "12", "<unset>"},
        {"Big", &kBig, kFieldTypeInt64, "12", "<unset>"},
    };
    int round = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " " + c.value);
      // Each case has its own folder f0, f1 and so on, side by side, so no walk passes another
      // case's prefill file.
      const std::string folder = "f" + std::to_string(round++);
      std::string value = c.value;
      // Only the document needs the escaped form. The expected value keeps the plain "&", which
      // shows that the parser has resolved it.
      if (value.find('&') != std::string::npos) value = "Harbour &amp; quay";
      writePrefill(folder, prefillDocument({{c.name, nullptr, value.c_str()}}));
      const CInterfacePtr<IAssetInformation> tag = prefilled(asset(m_folder.writeFile(folder + "/photo.jpg", "jpeg")));
      EXPECT_EQ(c.expected, valueOf(tag, *c.id, c.type));
    }
  });
}

TEST_F(XmlMetaBridgePrefillerTest, FieldsAreFoundByUIDElseByNameInAnyInstalledLanguage) {
  withBridge([&] {
    // The caption's GUID is turned into text by CXString, so the UID has the library's own
    // spelling.
    const std::string caption = CXString(kBridgeTestCaption).getUTF8String();
    // This UID is well formed but belongs to no field in the catalog, unlike "not a GUID", which
    // does not convert at all.
    const char* const unknown = "{00000000-1111-2222-3333-444444444444}";
    // A known UID wins over a nonsense name, and an unknown or malformed UID falls back to the
    // name. The lower-case "caption" finds nothing, so names are compared with their case. The
    // last rows lack a field to look for or a value to set.
    const struct {
      tPrefillField field;
      const _GUID* id;
      std::string expected;
    } cases[] = {
        {{nullptr, caption.c_str(), "By UID"}, &kBridgeTestCaption, "By UID"},
        {{"Nonsense", caption.c_str(), "By UID"}, &kBridgeTestCaption, "By UID"},
        {{"Legende", unknown, "Other language"}, &kLegend, "Other language"},
        {{"Caption", "not a GUID", "By name"}, &kBridgeTestCaption, "By name"},
        {{"caption", nullptr, "Case"}, &kBridgeTestCaption, "<unset>"},
        {{nullptr, unknown, "Unknown"}, &kBridgeTestCaption, "<unset>"},
        {{nullptr, nullptr, "Neither"}, &kBridgeTestCaption, "<unset>"},
        {{"Caption", nullptr, nullptr}, &kBridgeTestCaption, "<unset>"},
        {{"Caption", nullptr, ""}, &kBridgeTestCaption, "<unset>"},
    };
    int round = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(round);
      const std::string folder = "f" + std::to_string(round++);
      // A later field of the same file is still read.
      writePrefill(folder, prefillDocument({c.field, {"Count", nullptr, "4"}}));
      const CInterfacePtr<IAssetInformation> tag = prefilled(asset(m_folder.writeFile(folder + "/photo.jpg", "jpeg")));
      // Both fields named in the table are string fields, so one type serves all rows.
      EXPECT_EQ(c.expected, valueOf(tag, *c.id, kFieldTypeString));
      // "Count" stands after the tested field in the same file, so it arrives only if a dropped
      // field does not end the loop over the fields.
      EXPECT_EQ("4", valueOf(tag, kCount, kFieldTypeInt32));
    }
  });
}

TEST_F(XmlMetaBridgePrefillerTest, OnlyTheFirstRecordFieldsOfTheRootCounts) {
  withBridge([&] {
    const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The first three documents give no entry: no element inside "RecordFields", no "RecordFields"
    // at all, and a wrong root. The fourth shows that a second "RecordFields" is not read. In the
    // fifth, the "Other" element is skipped, the first "Name" and the first "Value" count, and the
    // comment inside the value drops out, which turns "A", "B" into "AB".
    const struct {
      std::string document;
      std::string caption;
    } cases[] = {
        {header + "<VelmoraMetadataRoot><RecordFields/></VelmoraMetadataRoot>", "<unset>"},
        {header + "<VelmoraMetadataRoot/>", "<unset>"},
        {header + "<OtherRoot><RecordFields><Field><Name>Caption</Name><Value>Wrong root</Value></Field>"
                  "</RecordFields></OtherRoot>",
         "<unset>"},
        {header + "<VelmoraMetadataRoot><RecordFields><Field><Name>Caption</Name><Value>First</Value></Field>"
                  "</RecordFields><RecordFields><Field><Name>Count</Name><Value>4</Value></Field></RecordFields>"
                  "</VelmoraMetadataRoot>",
         "First"},
        {header + "<VelmoraMetadataRoot><RecordFields><Other><Name>Count</Name><Value>4</Value></Other>"
                  "<Field><Name>Caption</Name><Name>Count</Name><Value>A<!-- note -->B</Value><Value>C</Value>"
                  "</Field></RecordFields></VelmoraMetadataRoot>",
         "AB"},
    };
    int round = 0;
    for (const auto& c : cases) {
      SCOPED_TRACE(round);
      const std::string folder = "f" + std::to_string(round++);
      // These documents are all checked with xmllint, so a missing value is due to their structure
      // and not to a parse error.
      writePrefill(folder, c.document);
      const CInterfacePtr<IAssetInformation> tag = prefilled(asset(m_folder.writeFile(folder + "/photo.jpg", "jpeg")));
      EXPECT_EQ(c.caption, valueOf(tag, kBridgeTestCaption, kFieldTypeString));
      // "Count" appears only in places that must be ignored, so it has to stay unset in every
      // case.
      EXPECT_EQ("<unset>", valueOf(tag, kCount, kFieldTypeInt32));
    }
  });
}

}  // namespace
