// The filter base class (FilterModule.h): the filters of the plug-in
// TestFilters (fixtures/TestFilters.cpp), made through the component
// registry by class ID as the filter manager makes them, and a filter of
// the test program's own for what no interface reaches.

#include "FilterModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "InstalledLocales.h"
#include "ModuleIdentity.h"
#include "OptionsDouble.h"
#include "OrvanModule.h"
#include "TestFolder.h"
#include "TestPaths.h"
#include "TestStrings.h"
#include "TestUnknown.h"
#include "comRegistry.h"
#include "configuration/ResourceFiles.h"
#include "fixtures/TestFilters.h"
#include "intf_IOptions.h"
#include "osuSharedLibrary.h"
#include "uStringUtils.h"

namespace {

// The language number that the cases expect to match the "sv" folder made by writeFieldNames:
// getFieldName for kCaptionField gives "Bildtext" with 7 and "Caption" with 0.
constexpr unsigned kSwedish = 7;
constexpr unsigned kDefaultLanguage = 0;

// The text handed out, freed; "<none>" when nothing was handed out.
std::string takeText(unsigned short* text) {
  if (!text) return "<none>";
  // The units are read up to the terminating zero and copied before the buffer is freed. The
  // caller's pointer is stale afterwards, so a query must store a new text in it before takeText
  // sees it again.
  const std::u16string units(reinterpret_cast<const char16_t*>(text));
  uStringDispose(text);
  return utf8Of(textOf(units));
}

// One entry of the field-name resources: the name of `field`, or of its
// enumeration value `value` when that is not 0.
std::string fieldNameEntry(const _GUID& field, unsigned value, const char* name) {
  // The key is the field's GUID as text, followed by "_" and the decimal value for an enumeration
  // value, so value 11 gives the GUID plus "_11". Value 0 stands for the field itself and so
  // cannot be named as an enumeration value. Key and name go into the XML unescaped and must hold
  // no markup characters.
  std::string key = utf8Of(CXString(field));
  if (value) key += "_" + std::to_string(value);
  return "<string id=\"" + key + "\">" + name + "</string>";
}

// The field names of the test filters in English and Swedish, laid out as
// the base library's field-name resources (CXString::loadFieldNameRsrc).
void writeFieldNames(const TestFolder& folder) {
  // The gaps in this table matter as much as the entries. Value 13 of kKindField and the whole of
  // kNamelessField have no name in either language, and the cases that expect `found` to be 0 rest
  // on that. kNamedElsewhereField has a name although the sample filter does not list it as a
  // field.
  const std::pair<const char*, std::string> locales[] = {
      {"en", fieldNameEntry(kCaptionField, 0, "Caption") + fieldNameEntry(kKindField, 0, "Kind") +
                 fieldNameEntry(kKindField, 11, "Photo") + fieldNameEntry(kKindField, 12, "Drawing") +
                 fieldNameEntry(kNamedElsewhereField, 0, "Elsewhere")},
      {"sv", fieldNameEntry(kCaptionField, 0, "Bildtext") + fieldNameEntry(kKindField, 11, "Foto")},
  };
  for (const auto& [locale, names] : locales) {
    // These folders lie beside the library path that SetUp sets: with lib/libOrvanLib.so as the
    // library, the Swedish names are in lib/OrvanLib.lproj/sv.
    const std::string bundle = std::string("lib/OrvanLib.lproj/") + locale;
    std::filesystem::create_directories(folder.path(bundle));
    folder.writeFile(bundle + "/FieldNames.Strings.xml",
                     "<?xml version=\"1.0\"?>\n<!DOCTYPE strings>\n<strings>" + names + "</strings>\n");
  }
}

// The plug-in registered, the installed languages, and the base library's
// field names replaced by the test filters' for the length of a case.
class FilterModuleTest : public InstalledLocales {
 protected:
  // The order matters: the names are written and the library path is turned to the test folder
  // before xStringInit runs, so the string resources start up with the test's files in place. A
  // failed assertion here makes GoogleTest skip the body of the case.
  void SetUp() override {
    InstalledLocales::SetUp();
    const osFileSpec plugIn(TEST_FILTERS_MODULE);
    ASSERT_EQ(1, comregRegisterModule(&plugIn));
    ASSERT_TRUE(m_folder.ok());
    writeFieldNames(m_folder);
    // Kept before the next statement overwrites it, because TearDown needs the real path back.
    m_savedPath = getBaseLibraryRsrcFile()->path;
    // Only the path is changed. The fixture writes no library file there, just the resource
    // folders next to it.
    getBaseLibraryRsrcFile()->path = m_folder.path("lib/libOrvanLib.so").c_str();
    ASSERT_EQ(1, xStringInit());
  }
  // Undoes SetUp backwards: the string resources end while the path still names the test folder,
  // then the real path returns, then the installed languages go. The path is held outside the
  // fixture, so a change left in it would reach the cases that follow.
  void TearDown() override {
    xStringExit();
    getBaseLibraryRsrcFile()->path = m_savedPath;
    InstalledLocales::TearDown();
  }

  // A new filter of `filterClass` asked for `iid`.
  template <class Interface>
  static CInterfacePtr<Interface> create(const _GUID& filterClass, const _GUID& iid) {
    CInterfacePtr<Interface> filter;
    // EXPECT is used because GoogleTest's ASSERT macros return without a value and so cannot stand
    // in a function that returns one. After a failure the result may be null, which is why the
    // cases assert on the pointer before they use it.
    EXPECT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(filterClass, iid, reinterpret_cast<void**>(&filter)));
    return filter;
  }
  // The part of `object` for `iid`, or null.
  template <class Interface>
  static CInterfacePtr<Interface> part(IUnknown* object, const _GUID& iid) {
    CInterfacePtr<Interface> found;
    // The result code is dropped, so an interface the object lacks shows up as a null pointer
    // only. `object` itself must not be null, because it is called at once.
    object->QueryInterface(iid, reinterpret_cast<void**>(&found));
    return found;
  }

  // As a member the folder outlives TearDown, so its files are still there when xStringExit runs
  // and the old path is put back.
  TestFolder m_folder;
  CXString m_savedPath;
};

// ---- Interfaces

TEST_F(FilterModuleTest, EveryInterfaceOfTheMapAnswersThroughTheObjectsOneCount) {
  // IID_IPlugInModule must stay first, because the check after the loop compares the first part
  // with the object's IUnknown.
  const _GUID* const map[] = {&IID_IPlugInModule,
                              &IID_IFieldSupport,
                              &IID_IFieldSupport2,
                              &IID_IFieldSupport3,
                              &IID_IFieldSupport4,
                              &IID_IFilter1,
                              &IID_IFilter2,
                              &IID_IFilter3,
                              &IID_IFilter4,
                              &IID_ISubFilter,
                              &IID_ICategoryFieldSupport};
  CInterfacePtr<IUnknown> filter = create<IUnknown>(kSampleFilterClass, IID_IUnknown);
  ASSERT_TRUE(filter);
  // The parts are kept to the end of the case, so the object's count rises by one each turn
  // instead of falling back.
  std::vector<CInterfacePtr<IUnknown>> parts;
  for (const _GUID* iid : map) {
    // Storing any of these interfaces as IUnknown works because every COM interface begins with
    // the three IUnknown methods, and the loop calls no others.
    parts.push_back(part<IUnknown>(filter, *iid));
    ASSERT_TRUE(parts.back()) << parts.size();
    // The creator's reference and one per part handed out.
    const u32 held = u32(1 + parts.size());
    // With the first part held the count is 2, so AddRef answers 3 and Release 2; with all eleven
    // held it is 12, so they answer 13 and 12. A part that kept a count of its own would answer
    // with a smaller number from the second turn on.
    EXPECT_EQ(held + 1, parts.back()->AddRef());
    EXPECT_EQ(held, parts.back()->Release());
  }
  // The first part of the map is the object's IUnknown.
  EXPECT_EQ(static_cast<IUnknown*>(parts.front()), static_cast<IUnknown*>(filter));

  const _GUID* const others[] = {&IID_IFieldSupport5, &IID_IOptions};
  for (const _GUID* iid : others) {
    // Starts as a pointer that is not null, so finding null afterwards proves that the refusing
    // QueryInterface cleared it.
    void* out = &out;
    EXPECT_EQ(kcomNoInterface, filter->QueryInterface(*iid, &out));
    EXPECT_EQ(nullptr, out);
  }
}

TEST_F(FilterModuleTest, AnOverriddenReadIsReachedDirectlyAndAsSubFilter) {
  CInterfacePtr<IFilter1> sample = create<IFilter1>(kSampleFilterClass, IID_IFilter1);
  CInterfacePtr<ISubFilter> sampleSub = part<ISubFilter>(sample, IID_ISubFilter);
  ASSERT_TRUE(sample && sampleSub);
  // Format 1 lies inside the sample filter's three rows and format 3 lies past them. Either answer
  // shows that the override ran, because the base class answers this call with kcomNotImplemented.
  EXPECT_EQ(kcomSuccess, sample->readAssetInformation(nullptr, 1, nullptr));
  EXPECT_EQ(kcomSuccess, sampleSub->readAssetInformation(nullptr, 1, nullptr));
  // The override's own answer for a format it lacks, on both roads.
  EXPECT_EQ(kcomFailure, sample->readAssetInformation(nullptr, 3, nullptr));
  EXPECT_EQ(kcomFailure, sampleSub->readAssetInformation(nullptr, 3, nullptr));
  // Writing through ISubFilter gives the same answer as the bare filter gives, so overriding the
  // read does not bring the write with it.
  EXPECT_EQ(kcomNotImplemented, sampleSub->writeAssetInformation(nullptr, 1, nullptr));
}

// ---- IPlugInModule

TEST_F(FilterModuleTest, PlugInModuleAnswers) {
  CInterfacePtr<IPlugInModule> sample = create<IPlugInModule>(kSampleFilterClass, IID_IPlugInModule);
  CInterfacePtr<IPlugInModule> bare = create<IPlugInModule>(kBareFilterClass, IID_IPlugInModule);
  ASSERT_TRUE(sample && bare);
  unsigned version = 99;
  EXPECT_EQ(kcomSuccess, sample->getVersion(&version));
  EXPECT_EQ(1u, version);
  // `version` still holds 1 from the sample filter here, so the 0 that follows must have been
  // written by this call.
  EXPECT_EQ(kcomSuccess, bare->getVersion(&version));
  EXPECT_EQ(0u, version);

  EXPECT_EQ(1, sample->hasSetup());
  // Starts at 7 so that the 0 below shows that the call sets `changed` even though it answers
  // kcomNotImplemented.
  int changed = 7;
  EXPECT_EQ(kcomNotImplemented, sample->showSetupDialog(&changed));
  EXPECT_EQ(0, changed);
  EXPECT_EQ(kcomNotImplemented, sample->showAboutDialog());

  unsigned short* name = nullptr;
  EXPECT_EQ(kcomNotImplemented, bare->getUIName(kDefaultLanguage, &name));
  // The pointer is still null after the refused call, so takeText has nothing to free.
  EXPECT_EQ("<none>", takeText(name));
}

TEST_F(FilterModuleTest, TheNameFallsBackToTheDefaultLanguageWhenEmpty) {
  CInterfacePtr<IPlugInModule> sample = create<IPlugInModule>(kSampleFilterClass, IID_IPlugInModule);
  ASSERT_TRUE(sample);
  for (unsigned language : {kDefaultLanguage, kSwedish}) {
    unsigned short* name = nullptr;
    // The call answers kcomSuccess in both turns: a caller is not told that the text came from the
    // default language.
    EXPECT_EQ(kcomSuccess, sample->getUIName(language, &name));
    EXPECT_EQ("Sample Filter", takeText(name)) << language;
  }
}

TEST_F(FilterModuleTest, InitializeHoldsOneHostAndOneOptionsAndRefusesNoHost) {
  // Declared outside the inner block so that they outlive the filter. It holds references to them
  // until its last release, and their counts are read after that.
  CTestUnknown firstHost, secondHost;
  COptionsDouble firstOptions, secondOptions;
  {
    CInterfacePtr<IPlugInModule> filter = create<IPlugInModule>(kSampleFilterClass, IID_IPlugInModule);
    ASSERT_TRUE(filter);
    EXPECT_EQ(kcomSuccess, filter->initialize(&firstHost, &firstOptions));
    EXPECT_EQ(1u, firstHost.held());
    EXPECT_EQ(1u, firstOptions.held());

    // A new host with the same options: the first host drops to 0 and the second rises to 1, while
    // the options stay at 1. Any reference taken on options passed again must be balanced by one
    // given back, or the count would reach 2.
    EXPECT_EQ(kcomSuccess, filter->initialize(&secondHost, &firstOptions));
    EXPECT_EQ(0u, firstHost.held());
    EXPECT_EQ(1u, secondHost.held());
    EXPECT_EQ(1u, firstOptions.held());

    // A refused call changes nothing. The old host and options stay held, and the options passed
    // along with the null host are not taken, so their count stays 0.
    EXPECT_EQ(kcomFailure, filter->initialize(nullptr, &secondOptions));
    EXPECT_EQ(1u, secondHost.held());
    EXPECT_EQ(1u, firstOptions.held());
    EXPECT_EQ(0u, secondOptions.held());

    // New options replace the old ones, which are let go of.
    EXPECT_EQ(kcomSuccess, filter->initialize(&secondHost, &secondOptions));
    EXPECT_EQ(1u, secondHost.held());
    EXPECT_EQ(0u, firstOptions.held());
    EXPECT_EQ(1u, secondOptions.held());
  }
  // The last release lets go of both.
  EXPECT_EQ(0u, secondHost.held());
  EXPECT_EQ(0u, secondOptions.held());
}

// ---- Formats

TEST_F(FilterModuleTest, FormatRowsAnswerFromTheTable) {
  CInterfacePtr<IFilter1> filter = create<IFilter1>(kSampleFilterClass, IID_IFilter1);
  // Identifiers are asked for through IFilter4, the other format texts through IFilter1. Both
  // pointers lead to the same object, so one index means the same row in each.
  CInterfacePtr<IFilter4> identifiers = part<IFilter4>(filter, IID_IFilter4);
  ASSERT_TRUE(filter && identifiers);
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(3u, count);

  // Texts come back exactly as the row has them. The type in the second row keeps the trailing
  // space that makes it four characters, and its two extensions come as one text, "smx/smy".
  // Without a Swedish name that row gives "Sample Drawing" in both languages.
  const struct {
    const char* extension;
    const char* macType;
    const char* creator;
    const char* identifier;
    const char* defaultName;
    const char* swedishName;
  } rows[] = {
      {"smp", "SMPL", "ORVN", "image/x-test", "Sample Picture", "Provbild"},
      // No identifier; no Swedish name.
      {"smx/smy", "SMX ", "", "", "Sample Drawing", "Sample Drawing"},
      // An empty name in every language is still a name.
      {"smq", "SMPQ", "ORVN", "image/x-test-queue", "", ""},
  };
  for (unsigned index = 0; index < std::size(rows); ++index) {
    SCOPED_TRACE(index);
    // One pointer serves all six queries of a row. Each takeText frees what the query before it
    // stored, so every query has to succeed and store a new text.
    unsigned short* text = nullptr;
    EXPECT_EQ(kcomSuccess, filter->getIndDefaultExtension(index, &text));
    EXPECT_EQ(rows[index].extension, takeText(text));
    EXPECT_EQ(kcomSuccess, filter->getIndDefaultMacType(index, &text));
    EXPECT_EQ(rows[index].macType, takeText(text));
    EXPECT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(index, &text));
    EXPECT_EQ(rows[index].creator, takeText(text));
    EXPECT_EQ(kcomSuccess, identifiers->getIndSupportedFormatIdentifier(index, &text));
    EXPECT_EQ(rows[index].identifier, takeText(text));
    EXPECT_EQ(kcomSuccess, filter->getIndSupportedFormat(index, kDefaultLanguage, &text));
    EXPECT_EQ(rows[index].defaultName, takeText(text));
    EXPECT_EQ(kcomSuccess, filter->getIndSupportedFormat(index, kSwedish, &text));
    EXPECT_EQ(rows[index].swedishName, takeText(text));
  }
}

// Every per-format query of `filter` at `index` answers kcomIndexOutOfRange
// and hands out nothing.
void expectNoFormat(IFilter1* filter, unsigned index) {
  CInterfacePtr<IFilter4> identifiers;
  // A failed ASSERT returns from this helper only; the calling case goes on.
  ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter4, reinterpret_cast<void**>(&identifiers)));
  // Passed through all five queries and checked once after them, since none may store a text.
  unsigned short* text = nullptr;
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndSupportedFormat(index, kDefaultLanguage, &text));
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndDefaultExtension(index, &text));
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndDefaultMacType(index, &text));
  EXPECT_EQ(kcomIndexOutOfRange, filter->getIndDefaultMacSignature(index, &text));
  EXPECT_EQ(kcomIndexOutOfRange, identifiers->getIndSupportedFormatIdentifier(index, &text));
  EXPECT_EQ(nullptr, text);
}

TEST_F(FilterModuleTest, PastTheTableOnlyThePriorityAnswers) {
  CInterfacePtr<IFilter1> filter = create<IFilter1>(kSampleFilterClass, IID_IFilter1);
  ASSERT_TRUE(filter);
  // The table has rows 0 to 2, so 3 is the first index past it.
  expectNoFormat(filter, 3);

  CInterfacePtr<IFilter2> priorities = part<IFilter2>(filter, IID_IFilter2);
  CInterfacePtr<IFilter2> basePriorities = create<IFilter2>(kBareFilterClass, IID_IFilter2);
  ASSERT_TRUE(priorities && basePriorities);
  int priority = -1;
  EXPECT_EQ(kcomSuccess, priorities->getIndSupportedFormatPriority(kPriorityFormat, &priority));
  EXPECT_EQ(kFormatPriority, priority);
  // The base class answers priority 0 for any index, even 0xFFFFFFFF and even though the bare
  // filter has no rows at all, so this query cannot be used to find out whether a format exists.
  // `priority` goes back to -1 each turn so that the 0 must come from the call.
  for (unsigned index : {0u, 3u, 0xFFFFFFFFu}) {
    priority = -1;
    EXPECT_EQ(kcomSuccess, basePriorities->getIndSupportedFormatPriority(index, &priority));
    EXPECT_EQ(0, priority);
  }
}

TEST_F(FilterModuleTest, ATableLessFilterHasFormatsOnlyOnceGivenThem) {
  CInterfacePtr<IFilter1> filter = create<IFilter1>(kBareFilterClass, IID_IFilter1);
  ASSERT_TRUE(filter);
  unsigned count = 99;
  EXPECT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(0u, count);
  // With no rows even index 0 is out of range.
  expectNoFormat(filter, 0);

  // Its setup dialog sets the formats, through the form with a format.
  EXPECT_EQ(0, filter->hasSetup(0));
  int changed = 0;
  // The dialog runs although hasSetup has just answered 0, so the one does not depend on the
  // other. The same object then answers with three rows, and index 1 has the extensions of the
  // sample filter's second row.
  EXPECT_EQ(kcomSuccess, filter->showSetupDialog(0, &changed));
  EXPECT_EQ(1, changed);
  EXPECT_EQ(kcomSuccess, filter->countSupportedFormats(&count));
  EXPECT_EQ(3u, count);
  unsigned short* text = nullptr;
  EXPECT_EQ(kcomSuccess, filter->getIndDefaultExtension(1, &text));
  EXPECT_EQ("smx/smy", takeText(text));
}

TEST_F(FilterModuleTest, TheSetupFormsWithAFormatAnswerAsThoseWithout) {
  CInterfacePtr<IFilter1> filter = create<IFilter1>(kSampleFilterClass, IID_IFilter1);
  ASSERT_TRUE(filter);
  // The answers match those of hasSetup() and showSetupDialog() in PlugInModuleAnswers: 1, then
  // kcomNotImplemented with `changed` set to 0. The format given, 2, makes no difference to them.
  EXPECT_EQ(1, filter->hasSetup(2));
  int changed = 7;
  EXPECT_EQ(kcomNotImplemented, filter->showSetupDialog(2, &changed));
  EXPECT_EQ(0, changed);
}

// ---- Fields

TEST_F(FilterModuleTest, FieldsAnswerFromTheRows) {
  CInterfacePtr<IFieldSupport> fields = create<IFieldSupport>(kSampleFilterClass, IID_IFieldSupport);
  CInterfacePtr<IFieldSupport2> flags = part<IFieldSupport2>(fields, IID_IFieldSupport2);
  CInterfacePtr<IFieldSupport4> interpretations = part<IFieldSupport4>(fields, IID_IFieldSupport4);
  ASSERT_TRUE(fields && flags && interpretations);
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(3u, count);
  _GUID field = NULL_GUID;
  // Three fields take the indexes 0 to 2, so 3 is the first one refused.
  EXPECT_EQ(kcomIndexOutOfRange, fields->getIndFieldID(3, &field));

  // The three values of kKindField are 11, 12 and 13, which
  // EnumerationValuesComeByIndexWithTheirNames walks through one by one.
  const struct {
    _GUID field;
    unsigned type, flags, interpretation, values;
  } rows[] = {
      {kCaptionField, 0, 0x28, 0, 0},
      {kKindField, 7, 0x2A, 0, 3},
      {kSizesField, 10, 0x28, 3, 0},
  };
  for (unsigned index = 0; index < std::size(rows); ++index) {
    SCOPED_TRACE(index);
    // Only this call goes by index. The ID it stores is what the queries below are asked with, so
    // a wrong ID would fail them too.
    EXPECT_EQ(kcomSuccess, fields->getIndFieldID(index, &field));
    EXPECT_TRUE(field == rows[index].field);
    unsigned value = 99;
    EXPECT_EQ(kcomSuccess, fields->getFieldType(field, &value));
    EXPECT_EQ(rows[index].type, value);
    EXPECT_EQ(kcomSuccess, flags->getFieldFlags(field, &value));
    EXPECT_EQ(rows[index].flags, value);
    EXPECT_EQ(kcomSuccess, interpretations->getValueInterpretation(field, &value));
    EXPECT_EQ(rows[index].interpretation, value);
    // A listed field that is no enumeration gives kcomSuccess with a count of 0. Only a field the
    // filter does not list gives kcomIndexOutOfRange.
    EXPECT_EQ(kcomSuccess, fields->countStringEnumValues(field, &value));
    EXPECT_EQ(rows[index].values, value);
  }

  // All four refused queries must leave this 99 as it is, so one check after them is enough.
  unsigned value = 99;
  EXPECT_EQ(kcomIndexOutOfRange, fields->getFieldType(kNamedElsewhereField, &value));
  EXPECT_EQ(kcomIndexOutOfRange, flags->getFieldFlags(kNamedElsewhereField, &value));
  EXPECT_EQ(kcomIndexOutOfRange, interpretations->getValueInterpretation(kNamedElsewhereField, &value));
  EXPECT_EQ(kcomIndexOutOfRange, fields->countStringEnumValues(kNamedElsewhereField, &value));
  EXPECT_EQ(99u, value);
}

TEST_F(FilterModuleTest, FieldNamesComeFromTheResourcesListedOrNot) {
  CInterfacePtr<IFieldSupport> fields = create<IFieldSupport>(kSampleFilterClass, IID_IFieldSupport);
  ASSERT_TRUE(fields);
  // kNamedElsewhereField gets a name here though getFieldType refuses it, so the name lookup does
  // not go through the filter's rows. A field with no name is no error either: the call succeeds,
  // sets `found` to 0 and hands out no text.
  const struct {
    _GUID field;
    unsigned language;
    int found;
    const char* name;
  } cases[] = {
      {kCaptionField, kDefaultLanguage, 1, "Caption"},
      {kCaptionField, kSwedish, 1, "Bildtext"},
      {kNamedElsewhereField, kDefaultLanguage, 1, "Elsewhere"},
      {kNamelessField, kDefaultLanguage, 0, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int found = 7;
    unsigned short* name = nullptr;
    EXPECT_EQ(kcomSuccess, fields->getFieldName(c.field, c.language, &found, &name));
    EXPECT_EQ(c.found, found);
    EXPECT_EQ(c.name, takeText(name));
  }
}

TEST_F(FilterModuleTest, EnumerationValuesComeByIndexWithTheirNames) {
  CInterfacePtr<IFieldSupport> fields = create<IFieldSupport>(kSampleFilterClass, IID_IFieldSupport);
  ASSERT_TRUE(fields);
  // `index` is the position and `valueID` the value found there: index 0 gives 11, index 1 gives
  // 12 and index 2 gives 13. Index 2 succeeds without a name, with `found` 0. Index 3 is past the
  // end.
  const struct {
    unsigned language, index;
    tResultCode result;
    unsigned valueID;
    int found;
    const char* name;
  } cases[] = {
      {kDefaultLanguage, 0, kcomSuccess, 11, 1, "Photo"},          {kSwedish, 0, kcomSuccess, 11, 1, "Foto"},
      {kDefaultLanguage, 1, kcomSuccess, 12, 1, "Drawing"},        {kDefaultLanguage, 2, kcomSuccess, 13, 0, "<none>"},
      {kDefaultLanguage, 3, kcomIndexOutOfRange, 99, 0, "<none>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    // Past the end the value ID keeps this 99, while `found` must still change from 7 to 0.
    unsigned valueID = 99;
    int found = 7;
    unsigned short* name = nullptr;
    EXPECT_EQ(c.result, fields->getIndStringEnumValue(kKindField, c.language, c.index, &valueID, &name, &found));
    EXPECT_EQ(c.valueID, valueID);
    EXPECT_EQ(c.found, found);
    EXPECT_EQ(c.name, takeText(name));
  }
}

// ---- Categories

TEST_F(FilterModuleTest, TheCategoryFieldSupportIsHandedOutWithOneReference) {
  CInterfacePtr<ICategoryFieldSupport> filter =
      create<ICategoryFieldSupport>(kSampleFilterClass, IID_ICategoryFieldSupport);
  ASSERT_TRUE(filter);
  // A plain pointer, because this case counts the references by hand; every
  // getCategoryFieldSupport needs its own Release.
  IFieldSupport* categories = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getCategoryFieldSupport(&categories));
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, categories->countFields(&count));
  EXPECT_EQ(1u, count);
  _GUID field = NULL_GUID;
  EXPECT_EQ(kcomSuccess, categories->getIndFieldID(0, &field));
  EXPECT_TRUE(field == kKeywordField);
  // Unlike the filter, the field support answers its fifth interface.
  EXPECT_TRUE(part<IFieldSupport5>(categories, IID_IFieldSupport5));
  // The filter's own reference and the one handed out.
  EXPECT_EQ(3u, categories->AddRef());
  // Back to the filter's reference and this one. The IFieldSupport5 pointer asked for above was a
  // temporary that ended with its statement, which is why AddRef answered 3 and not 4.
  EXPECT_EQ(2u, categories->Release());
  // Released before the filter, it leaves the filter whole.
  EXPECT_EQ(1u, categories->Release());
  // Asking again works after the case has given its reference back: the count goes from 1 to 2,
  // and the Release below answers 1, the filter's own.
  ASSERT_EQ(kcomSuccess, filter->getCategoryFieldSupport(&categories));
  EXPECT_EQ(kcomSuccess, categories->countFields(&count));
  EXPECT_EQ(1u, count);
  EXPECT_EQ(1u, categories->Release());
  // The filter's own fields and its category fields are two separate sets: three in the one, one
  // in the other.
  CInterfacePtr<IFieldSupport> fields = part<IFieldSupport>(filter, IID_IFieldSupport);
  ASSERT_TRUE(fields);
  EXPECT_EQ(kcomSuccess, fields->countFields(&count));
  EXPECT_EQ(3u, count);
}

TEST_F(FilterModuleTest, WithoutACategoryTableTheCategoryFieldSupportIsEmpty) {
  CInterfacePtr<ICategoryFieldSupport> filter =
      create<ICategoryFieldSupport>(kBareFilterClass, IID_ICategoryFieldSupport);
  ASSERT_TRUE(filter);
  CInterfacePtr<IFieldSupport> categories;
  // Even without a table an object is handed out, so a caller can ask it for its count, 0, instead
  // of handling a special case.
  ASSERT_EQ(kcomSuccess, filter->getCategoryFieldSupport(&categories));
  unsigned count = 99;
  EXPECT_EQ(kcomSuccess, categories->countFields(&count));
  EXPECT_EQ(0u, count);
}

// ---- What the base class does not provide

TEST_F(FilterModuleTest, UnprovidedOperationsSayNotImplemented) {
  CInterfacePtr<IFilter1> filter = create<IFilter1>(kBareFilterClass, IID_IFilter1);
  CInterfacePtr<IFilter3> writer = part<IFilter3>(filter, IID_IFilter3);
  CInterfacePtr<ISubFilter> sub = part<ISubFilter>(filter, IID_ISubFilter);
  CInterfacePtr<IFieldSupport3> master = part<IFieldSupport3>(filter, IID_IFieldSupport3);
  ASSERT_TRUE(filter && writer && sub && master);
  void* preview = nullptr;
  unsigned short* name = nullptr;
  // The three interfaces have methods of the same name with different parameters, so each one is
  // called separately. Calls in a braced list run from first to last, so the position printed on a
  // failure names the call: 0 is the first read, 8 the master category name.
  const tResultCode answers[] = {
      filter->readAssetInformation(nullptr, 0, nullptr),
      filter->saveAssetInformation(nullptr, nullptr),
      filter->convertTo(nullptr, 0, nullptr),
      filter->getPreview(nullptr, 0, IID_IUnknown, 64, 64, &preview),
      filter->writeAssetInformation(nullptr, nullptr),
      writer->writeAssetInformation(nullptr, 0, nullptr),
      sub->readAssetInformation(nullptr, 0, nullptr),
      sub->writeAssetInformation(nullptr, 0, nullptr),
      master->getDefaultMasterCategoryName(&name),
  };
  for (size_t i = 0; i < std::size(answers); ++i) EXPECT_EQ(kcomNotImplemented, answers[i]) << i;
  // None of the calls may touch its output, so both pointers are still null at the end.
  EXPECT_EQ(nullptr, preview);
  EXPECT_EQ(nullptr, name);
}

// A filter of the test program's own, for the operations that no
// interface reaches.
class CPlainFilter : public CFilterModule {};

// A plain TEST without the fixture: it needs neither the registered plug-in nor the field names,
// because the filter is made right here.
TEST(FilterModuleBase, WhatOnlyDerivedFiltersSee) {
  // The new object starts with one reference, held by this case. The ExternalRelease at the end
  // gives it back and answers 0, after which the pointer must not be used.
  CPlainFilter* const filter = new CPlainFilter;
  EXPECT_EQ(1, filter->is76orLaterVersion());
  EXPECT_EQ(0, filter->canShowUI());
  // Without a host the helpers fail (FilterModuleHelpersTest.cpp tests
  // them with one); file icons need none (SystemFileIconsTest.cpp).
  EXPECT_EQ(kcomFailure, filter->getAssetAsFile(nullptr, 0, nullptr, nullptr, nullptr));
  EXPECT_EQ(kcomFailure, filter->callSubFilter(NULL_GUID, nullptr, 0, nullptr));
  EXPECT_EQ(kcomFailure, filter->callSubFilterIPTC(nullptr, 0, nullptr));
  EXPECT_EQ(0u, filter->ExternalRelease());
}

// ---- Lifecycle

// On a copy of the plug-in of its own, whose factories the registry does
// not hold, so that whether it may unload follows its live objects alone.
TEST_F(FilterModuleTest, TheModuleMayUnloadOnceItsLastFilterIsGone) {
  const std::string copy = m_folder.path("TestFiltersCopy.so");
  ASSERT_TRUE(std::filesystem::copy_file(TEST_FILTERS_MODULE, copy));
  osuSharedLibraryHandle library = nullptr;
  const osFileSpec path(copy.c_str());
  ASSERT_EQ(1, osuLoadSharedLibrary(&path, &library));
  // The two standard entry points of a COM library are looked up by name, so the copy is used
  // without the registry.
  const auto getClassObject =
      reinterpret_cast<tDllGetClassObject>(osuFindSharedLibrarySymbol(&library, "DllGetClassObject"));
  const auto canUnloadNow = reinterpret_cast<tDllCanUnloadNow>(osuFindSharedLibrarySymbol(&library, "DllCanUnloadNow"));
  ASSERT_TRUE(getClassObject && canUnloadNow);
  // The factory pointer ends with each call of this lambda, so when canUnloadNow is asked later
  // only the filters are still alive.
  const auto createFilter = [&](const _GUID& filterClass) {
    CInterfacePtr<IClassFactory> factory;
    CInterfacePtr<IUnknown> filter;
    EXPECT_EQ(kcomSuccess, getClassObject(filterClass, IID_IClassFactory, reinterpret_cast<void**>(&factory)));
    if (factory) factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&filter));
    return filter;
  };
  // As usual in COM, 0 (S_OK) means that the library may unload and 1 (S_FALSE) that it is still
  // in use.
  EXPECT_EQ(0, canUnloadNow());
  {
    CInterfacePtr<IUnknown> first = createFilter(kSampleFilterClass);
    CInterfacePtr<IUnknown> second = createFilter(kBareFilterClass);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(1, canUnloadNow());
    // One of two filters goes and the answer stays 1, although the other is of a different class:
    // live objects count for the library as a whole.
    first = nullptr;
    EXPECT_EQ(1, canUnloadNow());
  }
  EXPECT_EQ(0, canUnloadNow());
  // The library is closed after the inner block has released the filters. Their code lies in it,
  // so a release after this call would jump into unloaded memory.
  osuCloseSharedLibrary(&library);
}

}  // namespace
