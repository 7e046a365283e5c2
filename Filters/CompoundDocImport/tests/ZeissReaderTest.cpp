// The Zeiss image file reader over "Tags" streams laid down value by value
// in compound files of the compound-file tests' writer: the fields they
// fill in the filter tests' recording information under the filter's own
// field table, the version that must open them, keywords, unit and pixel
// format names, and the tags that end the reading; the stored thumbnail.

#include "ZeissReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "BitmapFileBuilder.h"
#include "CFieldSupport.h"
#include "CompoundDocFields.h"
#include "CompoundFileBuilder.h"
#include "CompoundFileInMemory.h"
#include "FieldIdentifiers.h"
#include "ModuleIdentity.h"
#include "PropertySetBuilder.h"
#include "RecordingAssetInformation.h"
#include "TestPaths.h"
#include "ZeissFileBuilder.h"

namespace {

using zeiss_test::int32Value;
using zeiss_test::realValue;
using zeiss_test::tag;
using zeiss_test::tagStream;
using zeiss_test::textValue;
using zeiss_test::value;

// The root has a "Tags" stream and nothing else, so image and thumbnail requests on it find no
// data.
CInterfacePtr<IStructStorage> zeissRoot(const std::string& tags) {
  return compoundRootOf(CompoundFileBuilder().build({compoundStream(u"Tags", tags)}));
}

// The filter's own field table, and the recording information accepting
// its fields and `extra` ones.
class ZeissFields {
 public:
  // Fields in extra are accepted by the recording information but stay out of the filter's table.
  // That lets a test tell a field the filter does not declare from one the information would
  // refuse.
  explicit ZeissFields(const std::vector<_GUID>& extra = {})
      : m_support(new CFieldSupport(kCompDocFieldCount, g_supportedFields)),
        m_fields(static_cast<IFieldSupport*>(m_support->GetInterface(IID_IFieldSupport))),
        m_info(accepted(m_fields, extra)) {}
  // The support object is given up through its own release call and not by delete. m_fields points
  // into the same object and gets no release of its own.
  ~ZeissFields() { m_support->ExternalRelease(); }
  // A copy would hold the same support object and release it a second time.
  ZeissFields(const ZeissFields&) = delete;
  ZeissFields& operator=(const ZeissFields&) = delete;

  // The result refers to a member, so it is valid as long as this object lives. Calling read twice
  // adds to the same information, which is why tests use a new object for a fresh start.
  CRecordingAssetInformation& read(const std::string& tags) {
    CZeissReader::readAssetInformation(zeissRoot(tags), m_fields, &m_info);
    return m_info;
  }

 private:
  // Static because it runs in the initializer list, before m_info exists.
  static CStdSet<_GUID> accepted(IFieldSupport* fields, const std::vector<_GUID>& extra) {
    CStdSet<_GUID> set = CRecordingAssetInformation::fieldsOf(fields);
    for (const _GUID& field : extra) set.add(field);
    return set;
  }

  // The order of these members matters: they are initialized as declared, m_fields is got from
  // m_support, and m_info is built from m_fields.
  CFieldSupport* m_support;
  IFieldSupport* m_fields;
  CRecordingAssetInformation m_info;
};

TEST(ZeissReader, FillsNoFieldWithoutTheVersionValue) {
  ZeissFields fields;
  // The version is one above the accepted 0x20001000. The title behind it is well formed, so the
  // version alone keeps it out.
  CRecordingAssetInformation& info = fields.read(tagStream({tag(textValue(u"Cells"), 0x0601)}, 0x20001001));
  EXPECT_EQ(2, info.integer(g_fidColorMode));
  EXPECT_FALSE(info.has(g_fidTitle));
  // The colour mode is that one field; it is set whether or not the tags can be read.
  EXPECT_EQ(1u, info.count());
}

// The unit and pixel-format names are the string resources beside the
// built plug-in, which this program's module record points at meanwhile.
class ZeissModuleStrings : public testing::Test {
 protected:
  void SetUp() override {
    // Keeps a copy of the whole record, since name and path are both overwritten below and other
    // tests share it.
    m_kept = *getModuleRsrcFile();
    std::strcpy(getModuleRsrcFile()->name, "Strings");
    getModuleRsrcFile()->path = osFileSpec(COMPOUND_DOC_IMPORT_MODULE);
    // The strings are opened after the record points at the plug-in, because the record tells
    // where they are.
    ASSERT_EQ(1, xStringInit());
  }
  void TearDown() override {
    // Closes the strings while the record still describes them; the record is put back afterwards.
    xStringExit();
    *getModuleRsrcFile() = m_kept;
  }

 private:
  tRsrcFileRec m_kept = {};
};

TEST_F(ZeissModuleStrings, FillsTheFieldsOfTheTags) {
  ZeissFields fields;
  CRecordingAssetInformation& info = fields.read(tagStream({
      tag(realValue(720.0), 0x0203),
      tag(realValue(144.0), 0x0204),
      tag(textValue(u"a, b,c"), 0x0603),
      tag(textValue(u"Cells"), 0x0601),
      tag(textValue(u""), 0x0602),
      tag(int32Value(75), 0x0302),
      tag(int32Value(5), 0x0305),
      tag(int32Value(3), 0x0206),
      tag(int32Value(12), 0x0205),
      tag(textValue(u"not a field"), 0x0207),
      tag(int32Value(1), 0x0E01),
  }));
  EXPECT_EQ(2, info.integer(g_fidColorMode));
  // Sizes are stored at 72 to the inch: 720 / 72 = 10 here and 144 / 72 = 2 for the height.
  EXPECT_DOUBLE_EQ(10.0, info.real(g_fidWidth));
  EXPECT_DOUBLE_EQ(72.0, info.real(g_fidHorizontalResolution));
  EXPECT_DOUBLE_EQ(72.0, info.real(g_fidVerticalResolution));
  EXPECT_DOUBLE_EQ(2.0, info.real(g_fidHeight));
  // The text is split at its commas, the blank after a comma is dropped, and the parts are joined
  // with carriage returns.
  EXPECT_EQ("a\rb\rc", info.text(g_fidKeywords));
  EXPECT_EQ("Cells", info.text(g_fidTitle));
  // An empty text leaves its field unset instead of setting it to nothing.
  EXPECT_FALSE(info.has(g_fidAuthor));
  EXPECT_EQ("Picometres", info.text(g_fidScaleTypeWidth));
  // Unit 75 has a name among the strings but 5 has none, so the number itself becomes the text.
  EXPECT_EQ("5", info.text(g_fidScaleTypeHeight));
  EXPECT_EQ("8-bit grey", info.text(g_fidPixelFormat));
  EXPECT_EQ(12, info.integer(g_fidDepth));
}

TEST(ZeissReader, EndsAtAFieldTheFilterDoesNotDeclare) {
  // The information would take the objective, so its absence below shows that the filter's own
  // table decides. The reading also ends there, which is why the author behind it is missing too.
  ZeissFields fields({g_fidObjective});
  CRecordingAssetInformation& info = fields.read(
      tagStream({tag(textValue(u"First"), 0x0601), tag(textValue(u"10x"), 0x0801), tag(textValue(u"Later"), 0x0602)}));
  EXPECT_EQ("First", info.text(g_fidTitle));
  EXPECT_FALSE(info.has(g_fidObjective));
  EXPECT_FALSE(info.has(g_fidAuthor));
}

TEST(ZeissReader, KeepsWhatWasSetBeforeADamagedTag) {
  ZeissFields fields;
  // Type 12 is not a known value type. Its length cannot be told, so nothing behind it could be
  // read either.
  const std::string damaged = tagStream({tag(textValue(u"Kept"), 0x0601), value(12, "abcd")});
  CRecordingAssetInformation& info = fields.read(damaged);
  EXPECT_EQ("Kept", info.text(g_fidTitle));
  ZeissFields none;
  // The cut keeps the 16 leading bytes and 4 of the 6 bytes of the version value. What remains is
  // the one field that is set without any tags.
  EXPECT_EQ(1u, none.read(tagStream({}).substr(0, 20)).count());
}

// The default stopAfter lies far above the three tags used here, so by default the procedure never
// asks to stop.
struct Seen {
  std::vector<u32> ids;
  size_t stopAfter = 100;
  bool answer = true;
};

bool recordTag(const CTagEntry& entry, void* context, int* goOn) {
  Seen* seen = static_cast<Seen*>(context);
  // The id is noted before the decision to stop, so the tag at which the reading ends is part of
  // the list.
  seen->ids.push_back(entry.getTagId());
  // Clearing goOn ends the parsing as a success, whereas returning false makes it fail.
  if (seen->ids.size() >= seen->stopAfter) *goOn = 0;
  return seen->answer;
}

TEST(ZeissReader, ParsesTagStreamsWhileTheProcedureGoesOn) {
  const std::vector<std::string> tags = {tag(int32Value(1), 0x11), tag(int32Value(2), 0x22), tag(int32Value(3), 0x33)};
  const struct {
    const char* name;
    size_t stopAfter;
    bool answer;
    bool parsed;
    std::vector<u32> ids;
  } rows[] = {
      {"every tag", 100, true, true, {0x11, 0x22, 0x33}},
      {"stopped after the second", 2, true, true, {0x11, 0x22}},
      {"a procedure that answers false", 100, false, false, {0x11}},
  };
  CInterfacePtr<IStructStorage> root = compoundRootOf(CompoundFileBuilder().build(
      {compoundStream(u"Tags", tagStream(tags)), compoundStream(u"Other", tagStream(tags, 0x20001000, false))}));
  for (const auto& row : rows) {
    // "Tags" has 16 bytes before its version value and "Other" has none, so the parser must tell
    // by the name whether to skip them.
    for (const char* stream : {"Tags", "Other"}) {
      SCOPED_TRACE(testing::Message() << row.name << " in " << stream);
      Seen seen;
      seen.stopAfter = row.stopAfter;
      seen.answer = row.answer;
      EXPECT_EQ(row.parsed, CZeissReader::parseTagStream(root, stream, recordTag, &seen));
      EXPECT_EQ(row.ids, seen.ids);
    }
  }
  Seen seen;
  EXPECT_FALSE(CZeissReader::parseTagStream(root, "Missing", recordTag, &seen));
  // A missing stream fails before the procedure is called at all.
  EXPECT_TRUE(seen.ids.empty());
}

TEST(ZeissReader, GivesTheStoredThumbnail) {
  bitmap_test::tBitmapLayout layout;
  layout.width = 160;
  layout.height = 120;
  // A row of 160 * 3 = 480 bytes is already a multiple of 4, so it needs no padding.
  layout.pixels = std::string(160 * 3 * 120, '\x40');
  CInterfacePtr<IStructStorage> root = compoundRootOf(CompoundFileBuilder().build(
      {compoundStream(u"Thumbnail", zeiss_test::kPictureClass + "other" + bitmap_test::bitmapFile(layout))}));
  // Source 1 gives the thumbnail whatever size is asked, while source 2 insists on it: 160 pixels
  // fail for 256 and pass for 160. Source 0 needs an "Image" storage, which this file lacks, and 3
  // and -1 are no sources.
  const struct {
    int source;
    int size;
    bool given;
  } rows[] = {{1, 256, true}, {2, 256, false}, {2, 160, true}, {0, 256, false}, {3, 0, false}, {-1, 0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "source " << row.source << ", size " << row.size);
    CInterfacePtr<IPixmap> pixmap;
    ASSERT_EQ(row.given, CZeissReader::getPixmap(nullptr, root, row.source, row.size, &pixmap));
    if (!row.given) continue;
    unsigned bits = 0, width = 0, height = 0;
    ASSERT_EQ(kcomSuccess, pixmap->getInfo(&bits, &width, &height));
    EXPECT_EQ(160u, width);
    EXPECT_EQ(120u, height);
  }
  CInterfacePtr<IPixmap> pixmap;
  // The root has tags but no "Thumbnail" stream, so even the source that ignores the size gives
  // nothing.
  EXPECT_FALSE(CZeissReader::getPixmap(nullptr, zeissRoot(tagStream({})), 1, 0, &pixmap));
}

}  // namespace
