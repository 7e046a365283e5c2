// The services of the filter base class for derived filters
// (FilterModule.h): XMP packets, IPTC in resource forks (forks built by
// ResourceForkBuilder.h), the file-format fields and resource-fork streams,
// temporary assets and assets as files, over filters of the test program's
// own, the in-memory information and an asset-store manager double.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CInterfacePtr.h"
#include "CMemoryAssetInformation.h"
#include "AssetStoreMgrStub.h"
#include "CStdSet.h"
#include "FieldIdentifiers.h"
#include "FilterMgrStub.h"
#include "FilterModule.h"
#include "ForkAsset.h"
#include "ICompoundDocumentFilter.h"
#include "IDataStream.h"
#include "IFieldSupport.h"
#include "IFilterMgr.h"
#include "IFormatEntry.h"
#include "IMultiTypeAsset.h"
#include "IPlugInModule.h"
#include "IUnknown.h"
#include "ResourceForkBuilder.h"
#include "SubFilterClassIDs.h"
#include "TestStrings.h"
#include "ommMemory.h"
#include "osFileSpec.h"
#include "uStringUtils.h"
#include "uerErrors.h"
#include "ummHandles.h"

namespace {

using namespace rsrc_builder;

// The length comes from the handle, not from a terminator, so zero bytes in the data are kept.
std::string handleBytes(unsigned char** handle) {
  return std::string(reinterpret_cast<const char*>(*handle), ommGetHdlSize(handle));
}

// The text value of `field`, or "<unset>".
std::string fieldText(IAssetInformation* info, const _GUID& field) {
  int isSet = 0;
  if (info->isFieldValueSet(field, &isSet) != kcomSuccess || !isSet) return "<unset>";
  unsigned short* text = nullptr;
  if (info->getFieldStringValue(field, &text) != kcomSuccess || !text) return "<none>";
  const std::string utf8 = utf8Of(CXString(text));
  uStringDispose(text);
  return utf8;
}

// The information accepts values just for the fields listed. Tests leave a field out to see how a
// filter acts when it may not be set; an empty list is enough where the information is merely
// passed on.
CInterfacePtr<IAssetInformation> newInformation(std::initializer_list<const _GUID*> allowed) {
  CStdSet<_GUID> fields;
  for (const _GUID* field : allowed) fields.add(*field);
  CInterfacePtr<IAssetInformation> info;
  EXPECT_EQ(1, CMemoryAssetInformation::newObject(fields, &info));
  return info;
}

class FilterModuleHelpers : public ::testing::Test {
 protected:
  // The string library has to be running before a test converts texts, and it is stopped after
  // each test, so a fixture derived from this one calls this SetUp first and this TearDown last.
  void SetUp() override { ASSERT_EQ(1, xStringInit()); }
  void TearDown() override { xStringExit(); }
};

// ---- XMP packets

std::string packetHeader(char beginQuote, const std::string& mark, char idQuote) {
  return std::string("<?xpacket begin=") + beginQuote + mark + beginQuote + " id=" + idQuote +
         "W5M0MpCehiHzreSzNTczkc9d" + idQuote + "?>";
}

TEST(FilterModuleXMP, RecognisesThePacketHeaderInEitherQuotes) {
  const std::string mark = "\xEF\xBB\xBF";
  // The rows fix which bytes matter. The first 51 are enough, so the closing "?>" is not needed,
  // and 50 are too few because the closing id quote is missing. Each attribute must close with the
  // quote it opened with, but the two attributes may use different quotes.
  const struct {
    const char* what;
    std::string bytes;
    int expected;
  } cases[] = {
      {"double quotes", packetHeader('"', mark, '"'), 1},
      {"apostrophes", packetHeader('\'', mark, '\''), 1},
      {"apostrophes, then double quotes", packetHeader('\'', mark, '"'), 1},
      {"double quotes, then apostrophes", packetHeader('"', mark, '\''), 1},
      {"just the 51 bytes", packetHeader('"', mark, '"').substr(0, 51), 1},
      {"50 bytes", packetHeader('"', mark, '"').substr(0, 50), 0},
      {"an empty begin attribute",
       "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x='adobe:ns:meta/'/>", 0},
      {"begin quotes that differ", "<?xpacket begin=\"" + mark + "' id=\"W5M0MpCehiHzreSzNTczkc9d\"?>", 0},
      {"id quotes that differ", "<?xpacket begin=\"" + mark + "\" id='W5M0MpCehiHzreSzNTczkc9d\"?>", 0},
      {"another id", packetHeader('"', mark, '"').replace(30, 1, "x"), 0},
      {"no byte-order mark", packetHeader('"', "abc", '"'), 0},
      {"another processing instruction", "<?xpacket-begin=\"" + mark + "\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.expected, isXMPPacket(reinterpret_cast<const u8*>(c.bytes.data()), u32(c.bytes.size()))) << c.what;
  }
  // A null pointer is answered with 0 even though the length given would be sufficient.
  EXPECT_EQ(0, isXMPPacket(nullptr, 60));
}

TEST(FilterModuleXMP, TheEmptyPacketIsFourLinesOf123Bytes) {
  const std::string packet(g_kEmptyXMPPacket, kEmptyXMPPacketSize);
  // The sum is 53 bytes of header, a line break, 36 bytes of opening tag, a line break, 12 of
  // closing tag, a line break and 19 of trailer: 123 in all. A terminating zero is not part of the
  // size.
  EXPECT_EQ(123u, packet.size());
  EXPECT_EQ(packetHeader('"', "\xEF\xBB\xBF", '"') +
                "\n<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n</x:xmpmeta>\n<?xpacket end=\"w\"?>",
            packet);
  EXPECT_EQ(1, isXMPPacket(reinterpret_cast<const u8*>(packet.data()), u32(packet.size())));
}

// ---- IPTC in resource forks

// A filter whose temporary assets and sub-filter calls are recorded: the
// temporary asset is made over the data handed in, and the sub-filter
// answers `subFilterAnswer`.
class CIPTCWritingFilter final : public CFilterModule {
 public:
  // Copies the bytes out of the handle at once, so the test can look at them after the caller has
  // disposed of its handle. The added reference is the caller's to release, which the test checks
  // through the count of the temporary asset.
  tResultCode createAssetAccessFromHdl(unsigned char** data, IDataStream* resourceFork, IAssetAccess** asset) override {
    temporaryData = handleBytes(data);
    temporaryFork = resourceFork;
    *asset = &temporary;
    temporary.AddRef();
    return kcomSuccess;
  }
  // Replaces the lookup through a filter manager, so these tests need no host. The information is
  // not recorded.
  tResultCode callSubFilter(_GUID classID, IAssetAccess* asset, int write, IAssetInformation*) override {
    calls.push_back({classID, asset, write});
    return subFilterAnswer;
  }

  struct tCall {
    _GUID classID;
    IAssetAccess* asset;
    int write;
  };
  ForkAsset temporary{""};
  std::string temporaryData = "<none>";
  IDataStream* temporaryFork = nullptr;
  std::vector<tCall> calls;
  tResultCode subFilterAnswer = kcomSuccess;
};

const std::string kIPTC = "\x1c\x02\x78\x00\x07" "Caption";

// The resource of another type comes first and a second 'ANPA' resource last, so the lookup has to
// go by type and then take the first match rather than the first or last resource of the fork.
std::string forkWithIPTC() {
  return forkBytes({{"PICT", 128, "", "picture"}, {"ANPA", 10000, "", kIPTC}, {"ANPA", 10001, "", "second"}});
}

TEST_F(FilterModuleHelpers, TakesTheFirstANPAResourceWithOrWithoutHeader) {
  CFilterModule* const filter = new CFilterModule;
  ForkAsset asset(forkWithIPTC());
  // The header is the four bytes 1C 01 3C 00 before the data. The explicit length 4 is needed
  // because the last of them is zero and would otherwise end the text.
  const std::pair<int, std::string> cases[] = {{0, kIPTC}, {1, std::string("\x1c\x01\x3c\x00", 4) + kIPTC}};
  for (const auto& [withHeader, expected] : cases) {
    unsigned char** data = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getAnpaHdlFromFileRsrc(&asset, withHeader, &data)) << withHeader;
    EXPECT_EQ(expected, handleBytes(data)) << withHeader;
    ommDisposeHdl(data);
  }
  // Both counts are back at the 1 of the test's own objects after two successful reads, so each
  // call gave up the references it took.
  EXPECT_EQ(1u, asset.count()) << "the fork is closed again";
  EXPECT_EQ(1u, asset.stream.references);

  const struct {
    const char* what;
    std::string fork;
    bool hasFork;
  } failures[] = {
      {"no 'ANPA' resource", forkBytes({{"PICT", 128, "", "picture"}}), true},
      {"a damaged fork", forkWithIPTC().substr(0, 300), true},
      {"no fork", "", false},
  };
  for (const auto& failure : failures) {
    ForkAsset without(failure.fork);
    without.hasFork = failure.hasFork;
    // The output starts as a non-null pointer that must not be used as a handle. The check for
    // null below then shows that a failing call clears it.
    unsigned char** data = reinterpret_cast<unsigned char**>(&without);
    EXPECT_EQ(kcomFailure, filter->getAnpaHdlFromFileRsrc(&without, 1, &data)) << failure.what;
    EXPECT_EQ(nullptr, data) << failure.what;
  }
  EXPECT_EQ(0u, filter->ExternalRelease());
}

TEST_F(FilterModuleHelpers, WritesIPTCThroughTheSubFilterAndAnswersWhatItAnswered) {
  CIPTCWritingFilter* const filter = new CIPTCWritingFilter;
  const CInterfacePtr<IAssetInformation> info = newInformation({});
  // Whatever the sub-filter answers has to come back unchanged, kcomNotImplemented included, not
  // turned into a general failure.
  for (const tResultCode answer : {kcomSuccess, kcomNotImplemented, kcomFailure}) {
    filter->calls.clear();
    filter->subFilterAnswer = answer;
    // A new asset for each answer keeps its recorded modes and reference counts free of the rounds
    // before.
    ForkAsset asset(forkWithIPTC());
    EXPECT_EQ(answer, filter->writeAnpaToRsrc(info, &asset)) << std::hex << answer;
    // The sub-filter is given the data with the four header bytes in front, as
    // getAnpaHdlFromFileRsrc gives it when asked for the header.
    EXPECT_EQ(std::string("\x1c\x01\x3c\x00", 4) + kIPTC, filter->temporaryData);
    EXPECT_EQ(&asset.stream, filter->temporaryFork) << "the temporary asset carries the asset's fork";
    EXPECT_EQ(1, asset.modes.back()) << "the fork is asked for writing";
    ASSERT_EQ(1u, filter->calls.size());
    EXPECT_EQ(CLSID_IPTCFilter, filter->calls[0].classID);
    EXPECT_EQ(&filter->temporary, filter->calls[0].asset);
    EXPECT_EQ(1, filter->calls[0].write);
  }
  EXPECT_EQ(1u, filter->temporary.count()) << "the temporary asset is released";

  filter->calls.clear();
  // Both records are reset, so the checks below see just what the call on the fork without 'ANPA'
  // data does: it must stop before making a temporary asset.
  filter->temporaryData = "<none>";
  ForkAsset without(forkBytes({{"PICT", 128, "", "picture"}}));
  EXPECT_EQ(kcomFailure, filter->writeAnpaToRsrc(info, &without));
  EXPECT_EQ("<none>", filter->temporaryData) << "no temporary asset without 'ANPA' data";
  EXPECT_TRUE(filter->calls.empty()) << "nothing is written";
  EXPECT_EQ(0u, filter->ExternalRelease());
}

TEST_F(FilterModuleHelpers, WritingIPTCFailsWhileTemporaryAssetsCannotBeMade) {
  // This is the plain base class and it was not initialised, so it has no host that could make the
  // temporary asset. The fork stream opened on the way must be released all the same.
  CFilterModule* const filter = new CFilterModule;
  ForkAsset asset(forkWithIPTC());
  const CInterfacePtr<IAssetInformation> info = newInformation({});
  EXPECT_EQ(kcomFailure, filter->writeAnpaToRsrc(info, &asset));
  EXPECT_EQ(1u, asset.stream.references);
  EXPECT_EQ(0u, filter->ExternalRelease());
}

// ---- Resource-fork streams

TEST_F(FilterModuleHelpers, HandsOutTheForkStreamSilencedOnRequest) {
  CFilterModule* const filter = new CFilterModule;
  ForkAsset asset("fork bytes");
  const int mode = uerGetMode();
  ASSERT_NE(kuerModeSilent, mode);
  // The two flags are given opposite values in each round (write 1 with silent 0, then write 0
  // with silent 1), so a call that mixed them up would fail the checks on the mode.
  for (const int silent : {0, 1}) {
    IDataStream* stream = nullptr;
    ASSERT_EQ(kcomSuccess, filter->getRsrcStream(&asset, 1 - silent, silent, &stream));
    EXPECT_EQ(&asset.stream, stream);
    // One reference is the test's own, the other belongs to the caller of getRsrcStream and is
    // released right after the check.
    EXPECT_EQ(2u, asset.stream.references);
    stream->Release();
    EXPECT_EQ(1 - silent, asset.modes.back());
    // The asset noted the error mode in force while it was asked for its stream. That mode is
    // silent just in the second round, and the check after it shows the mode was put back before
    // the call returned.
    EXPECT_EQ(silent ? kuerModeSilent : mode, asset.errorModes.back());
    EXPECT_EQ(mode, uerGetMode()) << "the error mode is restored";
  }
  asset.hasFork = false;
  IDataStream* stream = nullptr;
  EXPECT_EQ(kcomFailure, filter->getRsrcStream(&asset, 0, 1, &stream)) << "the asset's answer";
  EXPECT_EQ(0u, filter->ExternalRelease());
}

// ---- Field texts and the file-format fields

TEST_F(FilterModuleHelpers, SetsAFieldTextOnlyWhenThereIsOneAndItMayBeSet) {
  CFilterModule* const filter = new CFilterModule;
  // Just the file format may be set. The identifier is left out, so setting it must do nothing and
  // yet answer success, as must an empty text.
  const CInterfacePtr<IAssetInformation> info = newInformation({&g_fidFileFormat});
  EXPECT_EQ(kcomSuccess, filter->setFieldString(info, g_fidFileFormat, CXString("")));
  EXPECT_EQ("<unset>", fieldText(info, g_fidFileFormat)) << "an empty text does nothing";
  EXPECT_EQ(kcomSuccess, filter->setFieldString(info, g_fidFormatIdentifier, CXString("image/x-test")));
  EXPECT_EQ("<unset>", fieldText(info, g_fidFormatIdentifier)) << "a field that may not be set";
  EXPECT_EQ(kcomSuccess, filter->setFieldString(info, g_fidFileFormat, CXString("Test picture")));
  EXPECT_EQ("Test picture", fieldText(info, g_fidFileFormat));
  EXPECT_EQ(0u, filter->ExternalRelease());
}

// The second row has a null identifier, for the case of a known format that has none.
const tFilterFormatEntry kFormats[] = {
    {"tpic", 200, "TPIC", "TEST", "image/x-test-picture"},
    {"tdrw", 201, "TDRW", "TEST", nullptr},
};

// A filter whose formats are named whatever their index, with or without a
// format table; without one it gives identifiers of its own.
class CNamingFilter final : public CFilterModule {
 public:
  // Without a table the row count is 0 although the rows are still passed, so it is the count that
  // makes the filter ask getIndSupportedFormatIdentifier instead.
  explicit CNamingFilter(bool withTable) : CFilterModule(1, 0, nullptr, withTable ? 2 : 0, kFormats) {}
  tResultCode getIndSupportedFormat(unsigned index, unsigned, unsigned short** name) override {
    return tResultCode(uStringNewFromCharString(("Format " + std::to_string(index)).c_str(), name));
  }
  tResultCode getIndSupportedFormatIdentifier(unsigned index, unsigned short** identifier) override {
    // Index 3 alone has an identifier. Index 0 gives an empty text here, so the identifier
    // expected for row 0 with a table can only have come from the table.
    return tResultCode(uStringNewFromCharString(index == 3 ? "image/x-three" : "", identifier));
  }
};

TEST_F(FilterModuleHelpers, SetsTheFileFormatAndItsIdentifier) {
  // The name comes from getIndSupportedFormat in each row, even at index 5 past the two table
  // rows. The identifier follows another path: from the table if there is one, otherwise from the
  // filter's own answer. A null or empty identifier leaves its field unset without making the call
  // fail.
  const struct {
    const char* what;
    bool withTable;
    unsigned index;
    std::string fileFormat;
    std::string identifier;
  } cases[] = {
      {"a row with an identifier", true, 0, "Format 0", "image/x-test-picture"},
      {"a row without one", true, 1, "Format 1", "<unset>"},
      {"past the table", true, 5, "Format 5", "<unset>"},
      {"no table, an identifier given", false, 3, "Format 3", "image/x-three"},
      {"no table, an empty identifier", false, 2, "Format 2", "<unset>"},
  };
  for (const auto& c : cases) {
    CNamingFilter* const filter = new CNamingFilter(c.withTable);
    const CInterfacePtr<IAssetInformation> info = newInformation({&g_fidFileFormat, &g_fidFormatIdentifier});
    EXPECT_EQ(kcomSuccess, filter->setFileFormat(info, c.index)) << c.what;
    EXPECT_EQ(c.fileFormat, fieldText(info, g_fidFileFormat)) << c.what;
    EXPECT_EQ(c.identifier, fieldText(info, g_fidFormatIdentifier)) << c.what;
    EXPECT_EQ(0u, filter->ExternalRelease());
  }
}

TEST_F(FilterModuleHelpers, TheFileFormatDecidesTheAnswer) {
  CNamingFilter* const naming = new CNamingFilter(true);
  const CInterfacePtr<IAssetInformation> identifierOnly = newInformation({&g_fidFormatIdentifier});
  EXPECT_EQ(kcomSuccess, naming->setFileFormat(identifierOnly, 0)) << "a file format that may not be set";
  // The identifier is still written when the file format may not be set: the two fields are
  // handled separately.
  EXPECT_EQ("image/x-test-picture", fieldText(identifierOnly, g_fidFormatIdentifier));
  EXPECT_EQ(0u, naming->ExternalRelease());

  // The base class has no name for a format past its table.
  CFilterModule* const plain = new CFilterModule(1, 0, nullptr, 2, kFormats);
  const CInterfacePtr<IAssetInformation> info = newInformation({&g_fidFileFormat, &g_fidFormatIdentifier});
  // Index 2 is the first past the two rows. With no name to give, the call fails and leaves the
  // file format unset.
  EXPECT_EQ(kcomFailure, plain->setFileFormat(info, 2));
  EXPECT_EQ("<unset>", fieldText(info, g_fidFileFormat));
  EXPECT_EQ(0u, plain->ExternalRelease());
}

// ---- Folder thumbnails

#define FILTER_HELPERS_NOT_HERE \
  { return kcomNotImplemented; }

// A compound-document filter that answers every folder with `thumbnail`.
class CThumbnailFilter final : public IPlugInModule, public ICompoundDocumentFilter {
 public:
  // The output is cleared first, so an unknown interface leaves null behind. IUnknown is answered
  // through the IPlugInModule base each time, which gives the object one identity pointer as COM
  // requires.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    *out = nullptr;
    if (iid == IID_ICompoundDocumentFilter) *out = static_cast<ICompoundDocumentFilter*>(this);
    if (iid == IID_IUnknown || iid == IID_IPlugInModule) *out = static_cast<IPlugInModule*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return ++references; }
  // Reaching 0 deletes nothing, because the object lives on the test's stack. The count serves
  // just the check for unreleased references.
  u32 Release() override { return --references; }
  tResultCode initialize(IUnknown*, IOptions*) override FILTER_HELPERS_NOT_HERE;
  tResultCode getUIName(unsigned, unsigned short**) override FILTER_HELPERS_NOT_HERE;
  tResultCode getVersion(unsigned*) override FILTER_HELPERS_NOT_HERE;
  tResultCode showAboutDialog() override FILTER_HELPERS_NOT_HERE;
  tResultCode hasSetup() override FILTER_HELPERS_NOT_HERE;
  tResultCode showSetupDialog(int*) override FILTER_HELPERS_NOT_HERE;
  tResultCode getThumbnailFromThumbsDB(IAssetAccess* folder, IPixmap** out) override {
    // The folder is noted before the answer is chosen, so calls that end without a thumbnail are
    // recorded too.
    folders.push_back(folder);
    *out = thumbnail;
    return thumbnail ? kcomSuccess : kcomFailure;
  }

  u32 references = 1;
  IPixmap* thumbnail = nullptr;
  std::vector<IAssetAccess*> folders;
};

// A format list entry of the filter `filter`, class `classID`.
class CFormatEntryDouble final : public CTestCounted<IFormatEntry> {
 public:
  CFormatEntryDouble(IPlugInModule* filter, const _GUID& classID, unsigned formatIndex, int active)
      : CTestCounted(IID_IFormatEntry), filter(filter), classID(classID), formatIndex(formatIndex), active(active) {}
  // The entry holds the filter without a reference of its own and adds one for each caller. With a
  // null filter it answers failure and no count changes.
  tResultCode getFilter(IPlugInModule** out) override {
    *out = filter;
    if (!filter) return kcomFailure;
    filter->AddRef();
    return kcomSuccess;
  }
  tResultCode getFilterClassID(_GUID* out) override {
    *out = classID;
    return kcomSuccess;
  }
  tResultCode getFormatIndexInFilter(unsigned* out) override {
    *out = formatIndex;
    return kcomSuccess;
  }
  tResultCode getActive(int* out) override {
    *out = active;
    return kcomSuccess;
  }
  tResultCode getIndex(unsigned*) override FILTER_HELPERS_NOT_HERE;
  tResultCode setIndex(unsigned) override FILTER_HELPERS_NOT_HERE;
  tResultCode getUIName(unsigned, unsigned short**) override FILTER_HELPERS_NOT_HERE;
  tResultCode getFilterName(unsigned, unsigned short**) override FILTER_HELPERS_NOT_HERE;
  tResultCode getDefaultExtension(unsigned short**) override FILTER_HELPERS_NOT_HERE;
  tResultCode getDefaultMacType(unsigned short**) override FILTER_HELPERS_NOT_HERE;
  tResultCode getDefaultMacSignature(unsigned short**) override FILTER_HELPERS_NOT_HERE;
  tResultCode setFormatIndexInFilter(unsigned) override FILTER_HELPERS_NOT_HERE;
  tResultCode setActive(int) override FILTER_HELPERS_NOT_HERE;
  tResultCode hasSetup() override FILTER_HELPERS_NOT_HERE;
  tResultCode showSetupDialog(int*) override FILTER_HELPERS_NOT_HERE;
  using CTestCounted::count;

  IPlugInModule* const filter;
  const _GUID classID;
  const unsigned formatIndex;
  const int active;

 private:
  // Nothing is freed here: the entries are fixture members or locals, and the count merely shows
  // whether callers gave their references back.
  void released(u32) override {}
};

// A filter manager that has loaded `compoundDocumentFilter`, if any, and
// lists `entries` (a null entry cannot be read).
class CHostFilterMgr final : public CTestCounted<CFilterMgrStub> {
 public:
  CHostFilterMgr() : CTestCounted(IID_IFilterMgr) {}
  tResultCode countFormatEntries(unsigned* count) override {
    *count = unsigned(entries.size());
    return kcomSuccess;
  }
  // A null entry in the list gets the same answer as an index past the end. That is how a test
  // makes an entry unreadable in the middle of a list.
  tResultCode getIndFormatEntry(unsigned index, IFormatEntry** out) override {
    *out = index < entries.size() ? entries[index] : nullptr;
    if (!*out) return kcomIndexOutOfRange;
    (*out)->AddRef();
    return kcomSuccess;
  }
  // Just the compound-document class is known. Other classes fail, as does this one while no
  // filter has been set.
  tResultCode getModule(_GUID classID, IPlugInModule** module) override {
    if (classID != CLSID_CompoundDocumentFilter || !compoundDocumentFilter) return kcomFailure;
    compoundDocumentFilter->AddRef();
    *module = compoundDocumentFilter;
    return kcomSuccess;
  }
  using CTestCounted::count;

  IPlugInModule* compoundDocumentFilter = nullptr;
  std::vector<IFormatEntry*> entries;

 private:
  void released(u32) override {}
};

TEST_F(FilterModuleHelpers, AFolderThumbnailComesFromTheCompoundDocumentFilter) {
  CThumbnailFilter compound;
  // The address serves as a recognisable value and is not used as a pixmap; no call is made
  // through it.
  IPixmap* const picture = reinterpret_cast<IPixmap*>(&compound);
  CHostFilterMgr manager;
  CFilterModule* const filter = new CFilterModule;
  ASSERT_EQ(kcomSuccess, filter->initialize(&manager, nullptr));
  ForkAsset folder("");
  IPixmap* thumbnail = nullptr;
  // With no compound-document filter loaded the call fails before a folder is passed on. This is
  // why two folders are recorded at the end although three calls were made.
  EXPECT_EQ(kcomFailure, filter->getThumbnailFromThumbsDB(&folder, &thumbnail)) << "no compound-document filter";

  manager.compoundDocumentFilter = &compound;
  EXPECT_EQ(kcomFailure, filter->getThumbnailFromThumbsDB(&folder, &thumbnail)) << "no thumbnail";
  compound.thumbnail = picture;
  ASSERT_EQ(kcomSuccess, filter->getThumbnailFromThumbsDB(&folder, &thumbnail));
  EXPECT_EQ(picture, thumbnail);
  EXPECT_EQ((std::vector<IAssetAccess*>{&folder, &folder}), compound.folders);
  EXPECT_EQ(1u, compound.references) << "the filter's references are given back";
  // The count is the manager's own 1 plus the one that the filter took in initialize and holds
  // until it is released.
  EXPECT_EQ(2u, manager.count()) << "the manager's: only the host's is kept";
  EXPECT_EQ(0u, filter->ExternalRelease());
  EXPECT_EQ(1u, manager.count());
}

TEST_F(FilterModuleHelpers, AFolderThumbnailNeedsAFilterManager) {
  CFilterModule* const filter = new CFilterModule;
  IPixmap* thumbnail = nullptr;
  EXPECT_EQ(kcomFailure, filter->getThumbnailFromThumbsDB(nullptr, &thumbnail)) << "no host";
  // This host is a valid object but has no filter manager to offer, so initialize succeeds and the
  // failure shows up just when the manager is needed.
  CTestUnknown host;
  ASSERT_EQ(kcomSuccess, filter->initialize(&host, nullptr));
  EXPECT_EQ(kcomFailure, filter->getThumbnailFromThumbsDB(nullptr, &thumbnail)) << "a host without IFilterMgr";
  EXPECT_EQ(nullptr, thumbnail);
  EXPECT_EQ(0u, filter->ExternalRelease());
}

// ---- Sub-filters

// {5A1E0D3C-6B7F-4E21-9C4D-2F8E7A6B5C41}
constexpr _GUID kOtherFilterID = {0x5A1E0D3C, 0x6B7F, 0x4E21, {0x9C, 0x4D, 0x2F, 0x8E, 0x7A, 0x6B, 0x5C, 0x41}};
// {0D2B4F6A-8C1E-4A3B-B5D7-9E1F3A5C7B92}
constexpr _GUID kCallerID = {0x0D2B4F6A, 0x8C1E, 0x4A3B, {0xB5, 0xD7, 0x9E, 0x1F, 0x3A, 0x5C, 0x7B, 0x92}};

_GUID sourceOf(IAssetInformation* info) {
  CInterfacePtr<IAssetInformationSrc2> source;
  CInterfacePtr<IFieldSupport> fields;
  _GUID id = NULL_GUID;
  // A sink without the source interface, or one whose source cannot be read, gives NULL_GUID,
  // which differs from the two identifiers the tests compare with.
  if (info->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)) != kcomSuccess ||
      source->getInformationSource(&id, &fields) != kcomSuccess) {
    return NULL_GUID;
  }
  return id;
}

// A sub-filter that records its calls, with the sink's source at the time,
// and answers `answers[formatIndex]` (success when absent) or throws for
// format `throwing`.
class CRecordingSubFilter final : public CFilterModule {
 public:
  tResultCode readAssetInformationSubFilter(IAssetAccess* asset, unsigned formatIndex,
                                            IAssetInformation* info) override {
    return record(asset, formatIndex, 0, info);
  }
  tResultCode writeAssetInformationSubFilter(IAssetInformation* info, unsigned formatIndex,
                                             IAssetAccess* asset) override {
    return record(asset, formatIndex, 1, info);
  }
  // The query adds a reference that is given back at once, so the pointer returned is borrowed. It
  // is valid as long as the fixture keeps the filter's first reference, which it gives up in
  // TearDown.
  IPlugInModule* module() {
    IPlugInModule* plugIn = nullptr;
    EXPECT_EQ(kcomSuccess, ExternalQueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&plugIn)));
    plugIn->Release();
    return plugIn;
  }

  struct tCall {
    unsigned formatIndex;
    IAssetAccess* asset;
    int write;
    _GUID source;
    // Comparing member by member lets a test check a whole list of calls, their order included,
    // with one EXPECT_EQ.
    bool operator==(const tCall&) const = default;
  };
  std::vector<tCall> calls;
  std::vector<tResultCode> answers;
  // The default is not the index of a format that should be called. The entry marked unavailable
  // does carry it, so calling that entry by mistake would both be recorded and throw.
  unsigned throwing = 0xFFFFFFFF;

 private:
  tResultCode record(IAssetAccess* asset, unsigned formatIndex, int write, IAssetInformation* info) {
    // The call is recorded before a throw or an answer, so failing calls count as well. The source
    // is read at this moment because the caller puts its own back afterwards.
    calls.push_back({formatIndex, asset, write, sourceOf(info)});
    if (formatIndex == throwing) throw std::runtime_error("sub-filter failure");
    return formatIndex < answers.size() ? answers[formatIndex] : kcomSuccess;
  }
};

class FilterModuleSubFilters : public FilterModuleHelpers {
 protected:
  void SetUp() override {
    FilterModuleHelpers::SetUp();
    ASSERT_EQ(kcomSuccess, caller->initialize(&manager, nullptr));
    CInterfacePtr<IAssetInformationSrc2> source;
    ASSERT_EQ(kcomSuccess, info->QueryInterface(IID_IAssetInformationSrc2, reinterpret_cast<void**>(&source)));
    // The information starts with the caller's source. A sub-filter call has to swap in the
    // sub-filter's class for its duration, and TearDown checks that the caller's is back.
    ASSERT_EQ(kcomSuccess, source->setInformationSource(kCallerID, nullptr));
  }
  void TearDown() override {
    // These checks run after every test of this fixture, so paths with failures and exceptions
    // must restore the source and release their references like the successful ones.
    EXPECT_EQ(kCallerID, sourceOf(info)) << "the caller's source is put back";
    for (CFormatEntryDouble* entry : {&first, &second, &inactive, &unavailable, &other}) {
      EXPECT_EQ(1u, entry->count()) << "every entry is released";
    }
    EXPECT_EQ(0u, caller->ExternalRelease());
    // The count drops to 1 just after the caller is gone, since the caller holds its host from
    // initialize until then. The order of these two lines matters.
    EXPECT_EQ(1u, manager.count()) << "the manager's references are given back";
    EXPECT_EQ(0u, iptc->ExternalRelease()) << "the sub-filter's references are given back";
    EXPECT_EQ(0u, otherFilter->ExternalRelease());
    FilterModuleHelpers::TearDown();
  }
  void list(std::initializer_list<IFormatEntry*> entries) { manager.entries = entries; }

  CFilterModule* const caller = new CFilterModule;
  // The filters are declared before the format entries because members are initialised in that
  // order and the entries call module() on them.
  CRecordingSubFilter* const iptc = new CRecordingSubFilter;
  CRecordingSubFilter* const otherFilter = new CRecordingSubFilter;
  CHostFilterMgr manager;
  CFormatEntryDouble first{iptc->module(), CLSID_IPTCFilter, 0, 1};
  CFormatEntryDouble second{iptc->module(), CLSID_IPTCFilter, 1, 1};
  CFormatEntryDouble inactive{iptc->module(), CLSID_IPTCFilter, 2, 0};
  CFormatEntryDouble unavailable{iptc->module(), CLSID_IPTCFilter, 0xFFFFFFFF, 1};
  CFormatEntryDouble other{otherFilter->module(), kOtherFilterID, 0, 1};
  const CInterfacePtr<IAssetInformation> info = newInformation({&g_fidFileFormat});
  ForkAsset asset{""};
};

TEST_F(FilterModuleSubFilters, EveryActiveFormatOfTheSubFilterIsCalledAsItsSource) {
  // Two of the five entries qualify. The first is of another class, one is inactive and one has
  // the index 0xFFFFFFFF, which marks a format that is not available. Calls follow the order of
  // the list: format 0, then format 1.
  list({&other, &first, &inactive, &unavailable, &second});
  for (const int write : {0, 1}) {
    iptc->calls.clear();
    EXPECT_EQ(kcomSuccess, caller->callSubFilter(CLSID_IPTCFilter, &asset, write, info)) << write;
    EXPECT_EQ((std::vector<CRecordingSubFilter::tCall>{{0, &asset, write, CLSID_IPTCFilter},
                                                       {1, &asset, write, CLSID_IPTCFilter}}),
              iptc->calls)
        << write;
  }
  EXPECT_EQ(kcomSuccess, caller->callSubFilterIPTC(&asset, 0, info));
  // The list was last cleared before the writing round, so it holds the two calls of that round
  // and the two made by callSubFilterIPTC.
  EXPECT_EQ(4u, iptc->calls.size()) << "the IPTC call is a sub-filter call of the IPTC filter";
  EXPECT_TRUE(otherFilter->calls.empty());
}

TEST_F(FilterModuleSubFilters, OneSucceedingCallIsEnoughAndAThrowingOneIsAFailure) {
  list({&first, &second});
  // The first two rows have one good call, which is enough for success wherever it stands. In the
  // last, format 0 answers failure from the list and format 1 throws before its answer is looked
  // up; with no success left, the result is failure.
  const struct {
    const char* what;
    std::vector<tResultCode> answers;
    unsigned throwing;
    tResultCode result;
  } cases[] = {
      {"the first fails", {kcomFailure, kcomSuccess}, 0xFFFFFFFF, kcomSuccess},
      {"the first throws", {}, 0, kcomSuccess},
      {"both fail", {kcomFailure, kcomNotImplemented}, 0xFFFFFFFF, kcomFailure},
      {"one fails, the other throws", {kcomFailure}, 1, kcomFailure},
  };
  for (const auto& c : cases) {
    iptc->calls.clear();
    iptc->answers = c.answers;
    // Both settings are replaced for each row, so an empty answer list or the value 0xFFFFFFFF
    // also clears what the row before left.
    iptc->throwing = c.throwing;
    EXPECT_EQ(c.result, caller->callSubFilter(CLSID_IPTCFilter, &asset, 0, info)) << c.what;
    // Neither a failure nor an exception ends the round early, and a success does not either.
    EXPECT_EQ(2u, iptc->calls.size()) << c.what << ": every format is called";
  }
}

TEST_F(FilterModuleSubFilters, NoSubFilterToCallIsAFailureWithoutAnError) {
  CFormatEntryDouble withoutFilter{nullptr, CLSID_IPTCFilter, 0, 1};
  // An entry that cannot be read, or has no filter, stops the walk and makes the whole call fail.
  // In the third row format 0 has already been called and succeeded, but the result is still
  // failure and the entry after the gap is not reached. In the fourth row the bad entry comes
  // first, so nothing is called.
  const struct {
    const char* what;
    std::vector<IFormatEntry*> entries;
    size_t calls;
  } cases[] = {
      {"not installed", {&other}, 0},
      {"all inactive or unavailable", {&inactive, &unavailable}, 0},
      {"an entry that cannot be read", {&first, nullptr, &second}, 1},
      {"an entry without its filter", {&withoutFilter, &first}, 0},
  };
  for (const auto& c : cases) {
    manager.entries = c.entries;
    iptc->calls.clear();
    EXPECT_EQ(kcomFailure, caller->callSubFilter(CLSID_IPTCFilter, &asset, 1, info)) << c.what;
    EXPECT_EQ(c.calls, iptc->calls.size()) << c.what;
    unsigned error = 0;
    // The error is read after each row: having no sub-filter to call is reported through the
    // result alone.
    uerGetError(&error);
    EXPECT_EQ(0u, error) << c.what;
  }
  EXPECT_TRUE(otherFilter->calls.empty());
  EXPECT_EQ(1u, withoutFilter.count());

  CFilterModule* const hostless = new CFilterModule;
  EXPECT_EQ(kcomFailure, hostless->callSubFilter(CLSID_IPTCFilter, &asset, 0, info)) << "no host";
  CTestUnknown host;
  ASSERT_EQ(kcomSuccess, hostless->initialize(&host, nullptr));
  EXPECT_EQ(kcomFailure, hostless->callSubFilter(CLSID_IPTCFilter, &asset, 0, info)) << "no filter manager";
  EXPECT_EQ(0u, hostless->ExternalRelease());
}

// ---- Temporary assets and assets as files

// An asset with the file-name extension `extension` (empty: none) that is
// the POSIX file `path`, or no file when `path` is empty. Counts its
// deletions.
class CFileAsset final : public CTestCounted<CAssetAccessStub>, public IUnixFileAssetAccess {
 public:
  CFileAsset(std::string path, std::string extension)
      : CTestCounted(IID_IAssetAccess), path(std::move(path)), extension(std::move(extension)) {}
  // Being a file depends on the path: an empty one makes the asset refuse the file interface.
  // Other interfaces go to the counted base class.
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    if (iid != IID_IUnixFileAssetAccess) return CTestCounted::QueryInterface(iid, out);
    *out = path.empty() ? nullptr : static_cast<IUnixFileAssetAccess*>(this);
    if (!*out) return kcomNoInterface;
    AddRef();
    return kcomSuccess;
  }
  // Both base classes declare the reference methods, so they are forwarded to one count. A
  // reference taken through either interface is therefore seen by the same check.
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }
  int hasDataStream() override { return 0; }
  tResultCode getFileNameExtension(unsigned short** out) override {
    return extension.empty() ? kcomFailure : tResultCode(uStringNewFromCharString(extension.c_str(), out));
  }
  // The asset is just counted as deleted and stays usable, so a test can tell a deleted copy from
  // a released one.
  tResultCode deleteAsset() override {
    ++deletions;
    return kcomSuccess;
  }
  tResultCode getPathname(unsigned short** out) override {
    return tResultCode(uStringNewFromCharString(path.c_str(), out));
  }
  tResultCode setPathname(unsigned short*) override { return kcomNotImplemented; }
  using CTestCounted::count;

  const std::string path;
  const std::string extension;
  int deletions = 0;

 private:
  void released(u32) override {}
};

// What the filter manager hands a filter in place of an asset: a wrapper
// of the original `original` (null: none) that is no file itself.
class CMultiTypeDouble final : public CTestCounted<CAssetAccessStub>, public IMultiTypeAsset {
 public:
  explicit CMultiTypeDouble(IAssetAccess* original) : CTestCounted(IID_IAssetAccess), original(original) {}
  tResultCode QueryInterface(const _GUID& iid, void** out) override {
    // The file interface is not answered here even when the original is a file. A filter has to
    // ask for the original through getOriginalAsset to get at the path.
    if (iid != IID_IMultiTypeAsset) return CTestCounted::QueryInterface(iid, out);
    *out = static_cast<IMultiTypeAsset*>(this);
    AddRef();
    return kcomSuccess;
  }
  u32 AddRef() override { return CTestCounted::AddRef(); }
  u32 Release() override { return CTestCounted::Release(); }
  int hasDataStream() override { return 0; }
  tResultCode getOriginalAsset(IAssetAccess** out) override {
    *out = original;
    // On failure the output is null and no count changes; on success the caller owns one more
    // reference to the original.
    if (!original) return kcomFailure;
    original->AddRef();
    return kcomSuccess;
  }
  tResultCode getAsFileType(IAssetAccess**, osFileSpec*) override { return kcomNotImplemented; }
  tResultCode getAsOtherType(const _GUID&, void**) override { return kcomNotImplemented; }
  tResultCode closeCachedDataStream() override { return kcomNotImplemented; }
  using CTestCounted::count;

  IAssetAccess* const original;

 private:
  void released(u32) override {}
};

// Accepts a null pointer as well as a pointer to a null text; both count as no text given.
std::string textOf(unsigned short** text) { return text && *text ? utf8Of(CXString(*text)) : "<none>"; }

// The bytes of `stream` from where it stands to its end.
std::string restOf(IDataStream* stream) {
  if (!stream) return "<none>";
  u64 size = 0, position = 0;
  if (stream->getSize(&size) != kcomSuccess || stream->getPos(&position) != kcomSuccess) return "<unreadable>";
  // Just the bytes from the current position on are read. A stream of 12 bytes standing at 6 gives
  // its last six, which is how a missing rewind would show.
  std::string bytes(size - position, '\0');
  if (!bytes.empty() && stream->read(bytes.data(), bytes.size()) != kcomSuccess) return "<unreadable>";
  return bytes;
}

// An asset-store manager whose temporary assets are `temporary` and whose
// file copies are `copy` (null: it makes none); records what it is asked.
class CTempAssetMgr final : public CTestCounted<CAssetStoreMgrStub> {
 public:
  CTempAssetMgr() : CTestCounted(IID_IAssetStoreMgr) {}
  tResultCode createTempAssetAccessFromData(unsigned short** name, IDataStream* data, IDataStream* resource,
                                            unsigned short** macType, unsigned short** macCreator,
                                            unsigned short** extension, unsigned int*, unsigned int*,
                                            IAssetAccess** access) override {
    // The stream is read during the call, so the record does not depend on it afterwards. The last
    // item is true as soon as a Macintosh type or creator is passed.
    requests.push_back({textOf(name), restOf(data), resource, textOf(extension), macType || macCreator});
    return handOut(temporary, access);
  }
  tResultCode createTempAssetAccessCopy(IAssetAccess* source, const _GUID& interfaceID,
                                        IAssetAccess** out) override {
    // The source is noted before the copy is handed out, so an attempt that is refused still
    // counts as one.
    copied.push_back(source);
    EXPECT_EQ(IID_IUnixFileAssetAccess, interfaceID);
    return handOut(copy, out);
  }
  using CTestCounted::count;

  struct tRequest {
    std::string kind;
    std::string data;
    IDataStream* resourceFork;
    std::string extension;
    bool macInfo;
  };
  CFileAsset* temporary = nullptr;
  CFileAsset* copy = nullptr;
  std::vector<tRequest> requests;
  std::vector<IAssetAccess*> copied;

 private:
  static tResultCode handOut(CFileAsset* asset, IAssetAccess** out) {
    // A refusal leaves the caller's output untouched. Where a test finds null after it, the filter
    // must have cleared it.
    if (!asset) return kcomFailure;
    asset->AddRef();
    *out = asset;
    return kcomSuccess;
  }
  void released(u32) override {}
};

class FilterModuleTempAssets : public FilterModuleHelpers {
 protected:
  void SetUp() override {
    FilterModuleHelpers::SetUp();
    ASSERT_EQ(kcomSuccess, filter->initialize(&manager, nullptr));
  }
  void TearDown() override {
    // The filter is released before the counts are read, so a reference it might still hold would
    // be gone by then; those left over in callers' hands would show.
    EXPECT_EQ(0u, filter->ExternalRelease());
    EXPECT_EQ(1u, temporary.count()) << "every temporary asset is released";
    EXPECT_EQ(1u, copy.count()) << "every copy is released";
    FilterModuleHelpers::TearDown();
  }

  CFilterModule* const filter = new CFilterModule;
  CTempAssetMgr manager;
  // The temporary asset has an empty path and so is no file, while the copy is one. Getting a file
  // from the temporary asset therefore takes a further copy.
  CFileAsset temporary{"", ""};
  CFileAsset copy{"/tmp/copy 1.jpg", "jpg"};
};

TEST_F(FilterModuleTempAssets, TemporaryAssetsAreAskedForByKindOverTheirDataAndFork) {
  manager.temporary = &temporary;
  CountedStream fork("fork");
  std::string bytes = "pointer bytes";
  unsigned char** handle = nullptr;
  ASSERT_TRUE(ummNewHdlFromPtr(reinterpret_cast<const u8*>("handle bytes"), 12, &handle));
  CountedStream data("stream bytes");
  // The stream stands in the middle before it is handed in. The row for streams expects all 12
  // bytes, so it has to be rewound first.
  data.setPos(6);
  // The kind passed to the manager depends on where the data lies: a pointer, a handle and the
  // empty packet all ask for "VlmPtr", a stream asks for "VlmStream". The fork is handed on as it
  // is, null included.
  const struct {
    const char* what;
    std::function<tResultCode(IAssetAccess**)> make;
    std::string kind;
    std::string data;
    IDataStream* fork;
  } cases[] = {
      {"from a pointer",
       [&](IAssetAccess** out) { return filter->createAssetAccessFromPtr(bytes.data(), bytes.size(), &fork, out); },
       "VlmPtr", bytes, &fork},
      {"from a handle", [&](IAssetAccess** out) { return filter->createAssetAccessFromHdl(handle, nullptr, out); },
       "VlmPtr", "handle bytes", nullptr},
      {"from a stream, rewound",
       [&](IAssetAccess** out) { return filter->createAssetAccessFromStream(&data, &fork, out); }, "VlmStream",
       "stream bytes", &fork},
      {"the empty XMP packet", [&](IAssetAccess** out) { return filter->createEmptyXMPAsset(out); }, "VlmPtr",
       std::string(g_kEmptyXMPPacket, kEmptyXMPPacketSize), nullptr},
  };
  for (const auto& c : cases) {
    manager.requests.clear();
    CInterfacePtr<IAssetAccess> asset;
    ASSERT_EQ(kcomSuccess, c.make(&asset)) << c.what;
    EXPECT_EQ(static_cast<IAssetAccess*>(&temporary), static_cast<IAssetAccess*>(asset)) << c.what;
    ASSERT_EQ(1u, manager.requests.size()) << c.what;
    const CTempAssetMgr::tRequest& request = manager.requests[0];
    EXPECT_EQ(c.kind, request.kind) << c.what;
    EXPECT_EQ(c.data, request.data) << c.what;
    EXPECT_EQ(c.fork, request.resourceFork) << c.what;
    EXPECT_EQ("<none>", request.extension) << c.what;
    EXPECT_FALSE(request.macInfo) << c.what;
  }
  // The bytes of the handle are read while it is in use, and the handle must come back unlocked,
  // as it was when passed in.
  EXPECT_EQ(0, ommGetHdlLock(handle)) << "the handle's lock state is restored";
  ommDisposeHdl(handle);
  EXPECT_EQ(1u, fork.references);
}

TEST_F(FilterModuleTempAssets, NoTemporaryAssetWithoutAManagerThatMakesOne) {
  // The output starts as a pointer that is not null and not an asset, so the null check after the
  // refusal proves it was cleared.
  IAssetAccess* asset = reinterpret_cast<IAssetAccess*>(&manager);
  EXPECT_EQ(kcomFailure, filter->createEmptyXMPAsset(&asset)) << "the manager refuses";
  EXPECT_EQ(nullptr, asset);

  CFilterModule* const hostless = new CFilterModule;
  EXPECT_EQ(kcomFailure, hostless->createEmptyXMPAsset(&asset)) << "no host";
  CTestUnknown host;
  ASSERT_EQ(kcomSuccess, hostless->initialize(&host, nullptr));
  EXPECT_EQ(kcomFailure, hostless->createEmptyXMPAsset(&asset)) << "a host without an asset-store manager";
  EXPECT_EQ(nullptr, asset);
  EXPECT_EQ(0u, hostless->ExternalRelease());
}

TEST_F(FilterModuleTempAssets, AnAssetBecomesAFileItselfOrThroughATemporaryCopy) {
  CFileAsset file("/srv/pictures/a.tif", "tif");
  CFileAsset inContainer("", "png");
  CFileAsset unusable("", "png");
  CMultiTypeDouble overFile(&file);
  CMultiTypeDouble overContainer(&inContainer);
  CMultiTypeDouble withoutOriginal(nullptr);
  // Allowing a copy changes the path taken. Without it, just the original behind a wrapper can
  // serve, so even a plain file is refused. With it, the asset itself is tried and then copied,
  // but a wrapper is neither unwrapped nor copied. A failed call leaves the flag at -1, the path
  // empty and the asset null.
  const struct {
    const char* what;
    IAssetAccess* asset;
    int allowCopy;
    CFileAsset* copy;
    tResultCode result;
    std::string path;
    int isTemporary;
    IAssetAccess* fileAsset;
    size_t copies;
  } cases[] = {
      {"a file, no copy allowed", &file, 0, &copy, kcomFailure, "", -1, nullptr, 0},
      {"the file behind a wrapper, no copy allowed", &overFile, 0, &copy, kcomSuccess, "/srv/pictures/a.tif", 0, &file,
       0},
      {"no file behind a wrapper, no copy allowed", &overContainer, 0, &copy, kcomFailure, "", -1, nullptr, 0},
      {"a wrapper without original", &withoutOriginal, 0, &copy, kcomFailure, "", -1, nullptr, 0},
      {"a wrapper, copy allowed: the wrapper copies itself", &overFile, 1, &copy, kcomFailure, "", -1, nullptr, 0},
      {"a file", &file, 1, &copy, kcomSuccess, "/srv/pictures/a.tif", 0, &file, 0},
      {"an asset in a container", &inContainer, 1, &copy, kcomSuccess, "/tmp/copy 1.jpg", 1, &copy, 1},
      {"a copy that is no file", &inContainer, 1, &unusable, kcomFailure, "", -1, nullptr, 1},
      {"no copy made", &inContainer, 1, nullptr, kcomFailure, "", -1, nullptr, 1},
  };
  for (const auto& c : cases) {
    manager.copy = c.copy;
    // Cleared for each row, so the number of copies is that of a single call.
    manager.copied.clear();
    int isTemporary = -1;
    osFileSpec path;
    CInterfacePtr<IAssetAccess> fileAsset;
    EXPECT_EQ(c.result, filter->getAssetAsFile(c.asset, c.allowCopy, &isTemporary, &path, &fileAsset)) << c.what;
    EXPECT_EQ(c.path, utf8Of(path)) << c.what;
    EXPECT_EQ(c.isTemporary, isTemporary) << c.what;
    EXPECT_EQ(c.fileAsset, static_cast<IAssetAccess*>(fileAsset)) << c.what;
    EXPECT_EQ(c.copies, manager.copied.size()) << c.what;
  }
  EXPECT_EQ(0, copy.deletions) << "a copy handed out is the caller's to delete";
  // The deletion is what matters here: releasing alone would leave the useless temporary asset
  // behind.
  EXPECT_EQ(1, unusable.deletions) << "a copy that is no file is deleted";
  EXPECT_EQ(1u, unusable.count());
  for (const CMultiTypeDouble* wrapper : {&overFile, &overContainer, &withoutOriginal}) {
    EXPECT_EQ(1u, wrapper->count());
  }
  EXPECT_EQ(1u, file.count());
}

TEST_F(FilterModuleTempAssets, OnlyAFileItselfHasAPathAndNothingIsCopied) {
  CFileAsset file("/srv/pictures/a.tif", "tif");
  CMultiTypeDouble overFile(&file);
  // A copy is on offer although none is wanted, so a call that tried to make one would be recorded
  // instead of simply failing.
  manager.copy = &copy;
  const struct {
    const char* what;
    IAssetAccess* asset;
    bool found;
    std::string path;
  } cases[] = {
      {"a file", &file, true, "/srv/pictures/a.tif"},
      {"a wrapper, which the filter manager alone may unwrap", &overFile, false, ""},
      {"no asset", nullptr, false, ""},
  };
  for (const auto& c : cases) {
    osFileSpec path;
    // The function is called on the class, so it has no host to work with. It answers from the
    // asset alone, and a null asset gives false with the path left empty.
    EXPECT_EQ(c.found, CFilterModule::pathOfFileAsset(c.asset, &path)) << c.what;
    EXPECT_EQ(c.path, utf8Of(path)) << c.what;
  }
  EXPECT_TRUE(manager.copied.empty());
  EXPECT_EQ(1u, file.count());
}

TEST_F(FilterModuleTempAssets, AFileForAFileTypeIsAnEmptyTemporaryAssetWithItsExtension) {
  manager.temporary = &temporary;
  manager.copy = &copy;
  CFileAsset tiff("", "tif");
  CFileAsset unnamed("", "");
  // The extension of the asset wins over the one passed in: "tif" is asked for although "jpg" was
  // given. The passed one is used when there is no asset or the asset has none.
  const struct {
    const char* what;
    IAssetAccess* asset;
    const char* extension;
    std::string asked;
  } cases[] = {
      {"no asset", nullptr, "jpg", "jpg"},
      {"the asset's extension first", &tiff, "jpg", "tif"},
      {"an asset without one", &unnamed, "jpg", "jpg"},
  };
  for (const auto& c : cases) {
    manager.requests.clear();
    int isTemporary = -1;
    osFileSpec path;
    CInterfacePtr<IAssetAccess> fileAsset;
    // A type and a creator are passed, yet the request to the manager must carry neither.
    ASSERT_EQ(kcomSuccess, filter->getFileAssetFromInfo(c.asset, c.extension, "JPEG", "8BIM", &isTemporary, &path,
                                                        &fileAsset))
        << c.what;
    ASSERT_EQ(1u, manager.requests.size()) << c.what;
    EXPECT_EQ("VlmFilter", manager.requests[0].kind) << c.what;
    // No data stream goes with the request, so the temporary asset starts empty.
    EXPECT_EQ("<none>", manager.requests[0].data) << c.what;
    EXPECT_EQ(c.asked, manager.requests[0].extension) << c.what;
    EXPECT_FALSE(manager.requests[0].macInfo) << c.what;
    // The temporary asset is no file, so it is copied to become one. The copy is what the caller
    // gets, together with its path and the flag 1.
    EXPECT_EQ((std::vector<IAssetAccess*>{&temporary}), manager.copied) << c.what;
    EXPECT_EQ(1, isTemporary) << c.what;
    EXPECT_EQ("/tmp/copy 1.jpg", utf8Of(path)) << c.what;
    EXPECT_EQ(static_cast<IAssetAccess*>(&copy), static_cast<IAssetAccess*>(fileAsset)) << c.what;
    manager.copied.clear();
  }

  manager.requests.clear();
  int isTemporary = -1;
  // With neither source giving an extension the call fails, but unlike getAssetAsFile it has set
  // the flag to 0 by then. The null path and asset outputs are accepted.
  EXPECT_EQ(kcomFailure, filter->getFileAssetFromInfo(&unnamed, "", nullptr, nullptr, &isTemporary, nullptr, nullptr));
  EXPECT_EQ(0, isTemporary);
  EXPECT_TRUE(manager.requests.empty()) << "nothing is made without an extension";

  CFileAsset file("/srv/pictures/a.tif", "tif");
  CMultiTypeDouble wrapper(&file);
  osFileSpec path;
  // The wrapper's original is already a file, so it is used directly, and the "jpg" passed in
  // plays no part. A null asset output is allowed here too, and the count below shows that no
  // reference to the file is kept.
  EXPECT_EQ(kcomSuccess, filter->getFileAssetFromInfo(&wrapper, "jpg", nullptr, nullptr, &isTemporary, &path, nullptr));
  EXPECT_EQ(0, isTemporary);
  EXPECT_EQ("/srv/pictures/a.tif", utf8Of(path)) << "the file behind the asset";
  EXPECT_TRUE(manager.requests.empty()) << "no temporary file for an asset that is one";
  EXPECT_EQ(1u, file.count());
}

}  // namespace
