// The reader of the exchange files (CImporter7.h) on real local catalogs:
// banners and header lines that it refuses, column resolution by
// identifier and by name, tokens with stand-in bytes and of any length,
// values from their text, and files the writers made read back into
// another record. Each case runs in a child process.

#include "CImporter7.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "CCatalog.h"
#include "CCategoryItemCollection.h"
#include "CExporter7.h"
#include "CFieldDefinition.h"
#include "CItem.h"
#include "CItemCollection.h"
#include "CLayout.h"
#include "CStringEnumFieldValue.h"
#include "CVelmoraSession.h"
#include "ChildProcess.h"
#include "FieldIdentifiers.h"
#include "FormatTestSupport.h"
#include "FourCharCode.h"
#include "IDataStream.h"
#include "IPack.h"
#include "TestErrors.h"
#include "catalogs/CategoryTreeTestSupport.h"
#include "catalogs/ItemCollectionTestSupport.h"
#include "comsComponentsFactory.h"
#include "ommMemory.h"
#include "session/AppEnvDoubles.h"
#include "ummBytes.h"

namespace {

constexpr unsigned kMalformed = 51103;
constexpr unsigned kWrongBanner = 32827;
constexpr char kRecordBanner[] = "v5.0 Orvan(r) Velmora(r) Record Export";

// The importer with its columns and version in view.
struct ReadableImporter : CImporter7 {
  using CImporter7::m_columns;
  using CImporter7::m_token;
  using CImporter7::m_version;

  tField* column(unsigned index) {
    tField* column = nullptr;
    EXPECT_EQ(1, m_columns.get(index, &column));
    return column;
  }
  // The next token as text, unlocked again.
  std::string token(int* last) {
    char* bytes = nullptr;
    const int read = readToken(&bytes, last);
    std::string text = read ? bytes : "<failed>";
    ommSetHdlLock(m_token, 0);
    return text;
  }
};

CInterfacePtr<IDataStream> streamOf(const std::string& bytes) {
  CInterfacePtr<IDataStream> stream;
  EXPECT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
  if (!bytes.empty()) {
    EXPECT_EQ(kcomSuccess, stream->write(bytes.data(), bytes.size()));
  }
  return stream;
}

CInterfacePtr<CItemCollection> allRecords(CCatalog* catalog) {
  CInterfacePtr<CItemCollection> records;
  EXPECT_EQ(1, catalog->newItemCollection(CXString("AssetRecords"), 1, &records)) << takeError();
  return records;
}

std::string header(const std::string& lines) { return std::string(kRecordBanner) + "\r" + lines; }

// The hexadecimal token of a version-3 string list holding `names`.
std::string hexPack(const std::vector<const char*>& names) {
  CInterfacePtr<IPack> list;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  for (const char* name : names) {
    CInterfacePtr<IPack> entry;
    EXPECT_EQ(kcomSuccess, createRecPackInstance(&entry));
    EXPECT_EQ(kcomSuccess, entry->putString("FVal"_4cc, CXString(name)));
    EXPECT_EQ(kcomSuccess, list->appendPack(entry));
  }
  EXPECT_EQ(kcomSuccess, list->swap(1));
  unsigned size = 0;
  const unsigned char* bytes = nullptr;
  EXPECT_EQ(kcomSuccess, list->getSize(&size));
  EXPECT_EQ(kcomSuccess, list->getPtr(&bytes));
  std::string text(size_t(size) * 2, '\0');
  ummBin2Hex(bytes, text.data(), size);
  EXPECT_EQ(kcomSuccess, list->releasePtr());
  return text;
}

// The catalog of CategoriesScope whose session makes application
// environments with the default asset-handling set over the asset-store
// manager double, as an import binds one.
struct ImportScope : CategoriesScope {
  ImportScope() { giveDefaultAssetHandlingSet(&library.localOptions); }
  ~ImportScope() {
    CInterfacePtr<CVelmoraSession> session;
    if (catalog->getVelmoraSession(&session)) session->clearAllAppEnvs();
  }

  ServedAssetStoreMgr managers;
};

}  // namespace

// A banner of the other kind or with a trailing blank is unknown; a
// directive must stand alone on its line and the header must reach
// "%Data" before the stream ends. CR LF line ends read as CR.
TEST(Importer, RefusesMalformedHeaders) {
  inChildProcess([] {
    ImportScope scope;
    const CInterfacePtr<CItemCollection> records = allRecords(scope.catalog);
    struct tCase {
      const char* what;
      bool keywords;
      std::string bytes;
      unsigned error;  // 0: accepted
    };
    const tCase cases[] = {
        {"record file, keyword import", true, header("%Fieldnames\r\r%Data\r"), kWrongBanner},
        {"trailing blank", false, std::string(kRecordBanner) + " \r%Data\r", kWrongBanner},
        {"banner not alone", false, std::string(kRecordBanner) + "\tx\r%Data\r", kMalformed},
        {"empty header line", false, header("%Fieldnames\r\r\r%Data\r"), kMalformed},
        {"unknown directive", false, header("%Fields\r%Data\r"), kMalformed},
        {"directive not alone", false, header("%Data\tx\r"), kMalformed},
        {"ends before %Data", false, header("%Fieldnames\rNotes\r"), kMalformed},
        {"CR LF", false, std::string(kRecordBanner) + "\r\n%Fieldnames\r\nNotes\r\n%Data\r\n", 0},
        {"keyword file", true, "v6.0 Orvan(r) Velmora(r) Keyword Export\r%Data\r", 0},
    };
    for (const tCase& c : cases) {
      SCOPED_TRACE(c.what);
      ReadableImporter importer;
      CItemCollection* target = c.keywords ? static_cast<CItemCollection*>(scope.categories) : records;
      EXPECT_EQ(c.error ? 0 : 1, importer.initialize(streamOf(c.bytes), target, 0));
      EXPECT_EQ(c.error, takeError());
    }
    // LF alone ends no line: the banner runs to the end of the stream.
    ReadableImporter importer;
    EXPECT_EQ(0, importer.initialize(streamOf(std::string(kRecordBanner) + "\n%Data\n"), records, 0));
    takeError();
  });
}

// A column with an identifier of the layout feeds that field whatever its
// name; one without feeds the field of its default-language name; a name
// that nothing has leaves its column unused. Identifiers beyond the names
// make columns of their own.
TEST(Importer, ResolvesColumnsByIdentifierThenName) {
  inChildProcess([] {
    ImportScope scope;
    const std::string uids =
        CXString(g_fidCaption).getUTF8String() + "\t{not a guid}\t\t" + CXString(g_fidWidth).getUTF8String();
    ReadableImporter importer;
    ASSERT_EQ(1, importer.initialize(
                     streamOf(header("%Fieldnames\rWhatever\tNotes\tNo such field\r%FieldUIDs\r" + uids + "\r%Data\r")),
                     allRecords(scope.catalog), 0))
        << takeError();
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(1, importer.m_version);
    ASSERT_EQ(4u, importer.m_columns.size());
    struct tExpected {
      const char* name;
      const _GUID* field;  // null: unresolved
    };
    const tExpected expected[] = {
        {"Whatever", &g_fidCaption}, {"Notes", &g_fidNotes}, {"No such field", nullptr}, {"", &g_fidWidth}};
    for (unsigned i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      CImporter7::tField* column = importer.column(i);
      EXPECT_EQ(expected[i].name, column->name.getUTF8String());
      EXPECT_EQ(expected[i].field ? 1 : 0, column->resolved);
      if (expected[i].field) {
        EXPECT_TRUE(column->fieldUID == *expected[i].field);
      }
    }
  });
}

// Tokens give back TAB, CR and LF for their stand-ins, drop LF, grow past
// the first buffer, and a token at the end of the stream without CR fails.
TEST(Importer, ReadsTokens) {
  inChildProcess([] {
    ImportScope scope;
    const std::string big(3000, 'x');
    ReadableImporter importer;
    ASSERT_EQ(1, importer.initialize(streamOf(header("%Data\ra\x1D"
                                                     "b\x1E\x1F"
                                                     "c\tx\ny\r" +
                                                     big + "\rtail")),
                                     allRecords(scope.catalog), 0))
        << takeError();
    int last = 0, end = 1;
    EXPECT_EQ(1, importer.isEndOfStream(&end));
    EXPECT_EQ(0, end);
    EXPECT_EQ("a\tb\r\nc", importer.token(&last));
    EXPECT_EQ(0, last);
    EXPECT_EQ("xy", importer.token(&last));
    EXPECT_EQ(1, last);
    EXPECT_EQ(big, importer.token(&last));
    EXPECT_EQ("<failed>", importer.token(&last));
    EXPECT_EQ(1, importer.isEndOfStream(&end));
    EXPECT_EQ(1, end);
  });
}

// Texts that the writers never make still read as the format says: a word
// is a false boolean, a comma a decimal point, an unreadable date and an
// empty text change nothing; binary text of odd length is refused.
TEST(Importer, SetsValuesFromText) {
  inChildProcess([] {
    UTCTimeZoneScope utc;
    ImportScope scope;
    const int id = scope.addAssetRecord({});
    const CInterfacePtr<CItemCollection> records = allRecords(scope.catalog);
    ReadableImporter importer;
    ASSERT_EQ(1, importer.initialize(streamOf(header("%Data\r")), records, 0)) << takeError();
    CInterfacePtr<CItem> item;
    ASSERT_EQ(1, records->getItemByID(id, &item)) << takeError();
    ASSERT_EQ(1, item->setDateValue(g_fidAssetCreationDate, 7));

    int flag = 0;
    double real = 0;
    unsigned date = 0;
    long long big = 0;
    EXPECT_EQ(1, importer.setFieldValueFromString(item, g_fidCannotBeDeleted, 1, CXString("2")));
    EXPECT_EQ(1, item->getBooleanValue(g_fidCannotBeDeleted, &flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(1, importer.setFieldValueFromString(item, g_fidCannotBeDeleted, 1, CXString("yes")));
    EXPECT_EQ(1, item->getBooleanValue(g_fidCannotBeDeleted, &flag));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(1, importer.setFieldValueFromString(item, g_fidWidth, 3, CXString("1234,5")));
    EXPECT_EQ(1, item->getRealValue(g_fidWidth, &real));
    EXPECT_EQ(1234.5, real);
    EXPECT_EQ(1, importer.setFieldValueFromString(item, g_fidAssetCreationDate, 4, CXString("soon")));
    EXPECT_EQ(1, importer.setFieldValueFromString(item, g_fidAssetCreationDate, 4, CXString()));
    EXPECT_EQ(1, item->getDateValue(g_fidAssetCreationDate, &date));
    EXPECT_EQ(7u, date);
    EXPECT_EQ(0u, takeError());
    EXPECT_EQ(1, importer.setFieldValueFromString(item, g_fidAssetDataSize64Bit, 9, CXString("-5x000000000")));
    EXPECT_EQ(1, item->getInt64Value(g_fidAssetDataSize64Bit, &big));
    EXPECT_EQ(-5000000000LL, big);
    EXPECT_EQ(0, importer.setFieldValueFromString(item, g_fidContainedAssets, 5, CXString("ABC")));
    int has = 1;
    EXPECT_EQ(1, item->hasValue(g_fidContainedAssets, &has));
    EXPECT_EQ(0, has);

    // A version-3 list keeps the names it knows, exactly as spelled.
    importer.m_version = 3;
    CInterfacePtr<CStringEnumFieldValue> mode;
    CStdSet<int> ids;
    ASSERT_EQ(1, item->getStringEnumValue(g_fidColorMode, &mode));
    EXPECT_EQ(1, importer.setMultipleStringListField(g_fidColorMode, mode, item,
                                                     CXString(hexPack({"grayscale", "Grayscale", "Nope"}).c_str())))
        << takeError();
    EXPECT_EQ(1, mode->getIDs(&ids));
    EXPECT_EQ(1u, ids.size());
    EXPECT_EQ(1, ids.contains(1));
  });
}

// What the record writer wrote, read back field by field into another
// record, gives the same values; a version-3 string list of odd length is
// refused with 51103 and leaves the value as it was.
TEST(Importer, ReadsBackWhatTheWriterWrote) {
  inChildProcess([] {
    UTCTimeZoneScope utc;
    ImportScope scope;
    const int source = scope.addAssetRecord({}), target = scope.addAssetRecord({});
    const CInterfacePtr<CItemCollection> records = allRecords(scope.catalog);
    CInterfacePtr<CItem> written, read;
    ASSERT_EQ(1, records->getItemByID(source, &written)) << takeError();
    ASSERT_EQ(1, records->getItemByID(target, &read)) << takeError();
    CXString notes;
    notes.setChars("one\ttwo\rthree \xC3\xA9");
    const unsigned char bytes[] = {0, 0xFF, 0x10};
    CInterfacePtr<CStringEnumFieldValue> mode;
    ASSERT_EQ(1, written->setStringValue(g_fidNotes, notes));
    ASSERT_EQ(1, written->setBooleanValue(g_fidCannotBeDeleted, 1));
    ASSERT_EQ(1, written->setInt32Value(g_fidPixelX, -640));
    ASSERT_EQ(1, written->setRealValue(g_fidWidth, 1234.5));
    ASSERT_EQ(1, written->setDateValue(g_fidAssetCreationDate, 3000000000u));
    ASSERT_EQ(1, written->setInt64Value(g_fidAssetDataSize64Bit, 1LL << 40));
    ASSERT_EQ(1, written->setBinaryValue(g_fidContainedAssets, const_cast<unsigned char*>(bytes), sizeof bytes));
    ASSERT_EQ(1, written->getStringEnumValue(g_fidColorMode, &mode));
    ASSERT_EQ(1, mode->setFromDisplayString(CXString("Grayscale")));
    ASSERT_EQ(1, written->setStringEnumValue(g_fidColorMode, mode));

    const _GUID kWritten[] = {g_fidNotes,           g_fidCannotBeDeleted,   g_fidPixelX,
                              g_fidWidth,           g_fidAssetCreationDate, g_fidAssetDataSize64Bit,
                              g_fidContainedAssets, g_fidColorMode};
    CInterfacePtr<IDataStream> stream;
    ASSERT_EQ(kcomSuccess, createMemoryStreamInstance(&stream));
    CRecordExporter7 writer;
    ASSERT_EQ(1, writer.initialize(stream, records, 1, 0)) << takeError();
    ASSERT_EQ(1, writer.exportItem(written)) << takeError();

    ReadableImporter importer;
    ASSERT_EQ(1, importer.initialize(stream, records, 0)) << takeError();
    CInterfacePtr<CLayout> layout;
    ASSERT_EQ(1, records->getLayout(&layout));
    int last = 0;
    for (unsigned i = 0; !last; ++i) {
      char* token = nullptr;
      ASSERT_EQ(1, importer.readToken(&token, &last));
      CXString text;
      ASSERT_EQ(1, importer.tokenToString(token, &text));
      ommSetHdlLock(importer.m_token, 0);
      ASSERT_LT(i, importer.m_columns.size());
      CImporter7::tField* column = importer.column(i);
      ASSERT_EQ(1, column->resolved) << column->name.getUTF8String();
      // The catalog's own fields (ID, dates of the record) are not the
      // item's to set.
      if (std::find(std::begin(kWritten), std::end(kWritten), column->fieldUID) == std::end(kWritten)) continue;
      CInterfacePtr<CFieldDefinition> definition;
      u32 type = 0;
      ASSERT_EQ(1, layout->getFieldDefinition(column->fieldUID, &definition));
      ASSERT_EQ(1, definition->getFieldType(&type));
      EXPECT_EQ(1, importer.setFieldValueFromString(read, column->fieldUID, type, text))
          << column->name.getUTF8String() << " " << takeError();
    }
    int end = 0;
    EXPECT_EQ(1, importer.isEndOfStream(&end));
    EXPECT_EQ(1, end);

    CXString readNotes, readMode;
    int flag = 0, x = 0, modeID = 0;
    double width = 0;
    unsigned date = 0;
    long long size = 0;
    CStdArray<unsigned char> readBytes;
    CInterfacePtr<CStringEnumFieldValue> modeRead;
    EXPECT_EQ(1, read->getStringValue(g_fidNotes, &readNotes));
    EXPECT_EQ(notes.getUTF8String(), readNotes.getUTF8String());
    EXPECT_EQ(1, read->getBooleanValue(g_fidCannotBeDeleted, &flag));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(1, read->getInt32Value(g_fidPixelX, &x));
    EXPECT_EQ(-640, x);
    EXPECT_EQ(1, read->getRealValue(g_fidWidth, &width));
    EXPECT_EQ(1234.5, width);
    EXPECT_EQ(1, read->getDateValue(g_fidAssetCreationDate, &date));
    EXPECT_EQ(3000000000u, date);
    EXPECT_EQ(1, read->getInt64Value(g_fidAssetDataSize64Bit, &size));
    EXPECT_EQ(1LL << 40, size);
    EXPECT_EQ(1, read->getBinaryValue(g_fidContainedAssets, &readBytes));
    ASSERT_EQ(3u, readBytes.count);
    EXPECT_EQ(0xFF, readBytes.elements[1]);
    EXPECT_EQ(1, read->getStringEnumValue(g_fidColorMode, &modeRead));
    EXPECT_EQ(1, modeRead->getID(&modeID));
    EXPECT_EQ(1, modeID);

    importer.m_version = 3;
    CInterfacePtr<CStringEnumFieldValue> untouched;
    ASSERT_EQ(1, read->getStringEnumValue(g_fidColorMode, &untouched));
    EXPECT_EQ(0, importer.setMultipleStringListField(g_fidColorMode, untouched, read, CXString("ABC")));
    EXPECT_EQ(kMalformed, takeError());
    EXPECT_EQ(1, untouched->getID(&modeID));
    EXPECT_EQ(1, modeID);
  });
}
