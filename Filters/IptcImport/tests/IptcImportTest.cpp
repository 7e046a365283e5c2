// The IPTC filter plug-in created by class ID from its built module, over
// records the tests build dataset by dataset: reading every mapped dataset,
// the date, time and enumeration forms, writing with its cuts, the record
// version and line ends, the 'ANPA' and 'TEXT' resources of a fork, and a
// read-write-read round trip in each encoding, away from UTC.

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "FailingStream.h"
#include "FieldIdentifiers.h"
#include "FilterPlugInTest.h"
#include "FormatTestSupport.h"
#include "ForkAsset.h"
#include "FourCharCode.h"
#include "IptcFilterOptions.h"
#include "IptcTestDoubles.h"
#include "JpegTestDoubles.h"
#include "MacResMgr.h"
#include "ResourceForkBuilder.h"
#include "SubFilterClassIDs.h"
#include "TestPaths.h"
#include "oiuTime.h"
#include "uStringUtils.h"
#include "ommMemory.h"

namespace {

// These values go into OID_IPTC_ENCODING and decide how the filter converts text bytes in both
// directions. Tests that switch encoding do so through useEncoding.
constexpr tMultiByteEncoding kUTF8 = 20200;
constexpr tMultiByteEncoding kLatin1 = 20001;
constexpr tMultiByteEncoding kMacRoman = 0;
// A zone east of UTC with daylight saving, where a zone conversion would
// show itself.
constexpr char kBerlinPosix[] = "CET-1CEST,M3.5.0,M10.5.0/3";
// The length is passed explicitly because the last byte is zero, and a plain C string would lose
// it. A record that starts with these four bytes is read as one from a resource fork, without a
// file format.
const std::string kHeader("\x1c\x01\x3c\x00", 4);
// Dataset 0 of record 2 with a two-byte value of 2, the same bytes that dataset(2, 0, ...) would
// build. The filter puts it in front of the record-2 datasets when it rewrites a record, so most
// expected results of a write start with it.
const std::string kVersion = std::string("\x1c\x02\x00\x00\x02\x00\x02", 7);

// Puts a five-byte head in front of the data: the 0x1C marker, record, number and a two-byte
// length, high byte first. 2000 bytes give the length bytes 07 D0. The two length bytes hold sizes
// up to 65535, so keep test data below that.
std::string dataset(int record, int number, const std::string& data) {
  return std::string{'\x1c', char(record), char(number), char(data.size() >> 8), char(data.size())} + data;
}

// Takes calendar values as people write them and shifts them to what struct tm wants: years from
// 1900, months from 0. The -1 leaves open whether daylight saving applies. The result depends on
// the zone in force at the call, so under a TimeZoneScope call it after the scope is set up.
unsigned localSeconds(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return oiuTMToTime(&local);
}

// Each test starts with a filter initialised for UTF-8. The helpers accept either a bare record,
// for which they make a temporary asset, or an asset the test keeps in order to look at its
// streams afterwards.
class IptcImportTest : public FilterPlugInTest {
 protected:
  IptcImportTest() : FilterPlugInTest(IPTC_IMPORT_MODULE, CLSID_IPTCFilter) {}

  // The base class has to run first, because useEncoding needs the filter and the options. The
  // ASSERT_NO_FATAL_FAILURE wrapper is needed since a failed ASSERT inside a helper leaves just
  // the helper, not its caller.
  void SetUp() override {
    FilterPlugInTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(useEncoding(kUTF8));
  }

  // Sets the option first and then initialises the plug-in with it; the option alone is not enough
  // for a filter already set up. Tests may call it repeatedly to change the encoding of the same
  // filter. It returns void because ASSERT macros require that.
  void useEncoding(tMultiByteEncoding encoding) {
    options.setInteger(OID_IPTC_ENCODING, encoding);
    CInterfacePtr<IPlugInModule> module;
    ASSERT_EQ(kcomSuccess, filter->QueryInterface(IID_IPlugInModule, reinterpret_cast<void**>(&module)));
    ASSERT_EQ(kcomSuccess, module->initialize(&host, &options));
  }

  tResultCode read(IAssetAccess* asset, FieldValues* values) { return filter->readAssetInformation(asset, 0, values); }
  tResultCode read(const std::string& record, FieldValues* values) {
    IptcAsset asset(record);
    return read(&asset, values);
  }
  // Writing goes through IFilter3, which has to be asked for, while reading works on the filter
  // pointer itself. EXPECT is used because an ASSERT cannot stand in a function that returns a
  // value.
  tResultCode write(FieldValues* values, IAssetAccess* asset) {
    CInterfacePtr<IFilter3> writer;
    EXPECT_EQ(kcomSuccess, filter->QueryInterface(IID_IFilter3, reinterpret_cast<void**>(&writer)));
    return writer->writeAssetInformation(values, 0, asset);
  }
  // The record `record` becomes after writing `values`.
  std::string written(const std::string& record, FieldValues* values, tResultCode expected = kcomSuccess) {
    // The bytes are returned whatever the result code was, so a test can also pass kcomFailure as
    // `expected` and check that the record stayed as it was.
    IptcAsset asset(record);
    EXPECT_EQ(expected, write(values, &asset));
    return asset.bytes();
  }
};

TEST_F(IptcImportTest, DeclaresItsFieldsAndTheIPTCFileFormat) {
  const tExpectedField rows[] = {
      {&g_fidFileFormat, 0, 0x2A, 0},
      {&g_fidFormatIdentifier, 0, 0x2A, 0},
      {&g_fidThumbnail, 6, 0x29, 0},
      {&g_fidServiceID, 0, 0x29, 0},
      {&g_fidSupplementalCategories, 0, 0x51, 0},
      {&g_fidKeywords, 0, 0x51, 0},
      {&g_fidIPTCCategory, 0, 0x51, 0},
      {&g_fidIPTCDateCreated, 4, 0x29, 0},
      {&g_fidIPTCTimeCreated, 0, 0x29, 0},
      {&g_fidDateSent, 4, 0x29, 0},
      {&g_fidTimeSent, 0, 0x29, 0},
      {&g_fidOriginalTransmissionReference, 0, 0x29, 0},
      {&g_fidCountry, 0, 0x29, 0},
      {&g_fidCity, 0, 0x29, 0},
      {&g_fidProvinceState, 0, 0x29, 0},
      {&g_fidOriginalObjectName, 0, 0x29, 0},
      {&g_fidCredits, 0, 0x29, 0},
      {&g_fidSource, 0, 0x29, 0},
      {&g_fidByline, 0, 0x29, 0},
      {&g_fidBylineTitle, 0, 0x29, 0},
      {&g_fidUrgency, 7, 0x29, 8},
      {&g_fidSpecialInstructions, 0, 0x29, 0},
      {&g_fidHeadline, 0, 0x29, 0},
      {&g_fidCaption, 0, 0x29, 0},
      {&g_fidCaptionWriter, 0, 0x29, 0},
      {&g_fidCopyright, 0, 0x29, 0},
      {&g_fidOriginatingProgram, 0, 0x29, 0},
      {&g_fidFixtureID, 0, 0x29, 0},
      {&g_fidCountryCode, 0, 0x29, 0},
      {&g_fidObjectCycle, 7, 0x29, 3},
      {&g_fidEditStatus, 0, 0x29, 0},
      {&g_fidReleaseDate, 4, 0x29, 0},
      {&g_fidReleaseTime, 0, 0x29, 0},
      {&g_fidReferenceService, 0, 0x29, 0},
      {&g_fidReferenceDate, 4, 0x29, 0},
      {&g_fidReferenceNumber, 0, 0x29, 0},
      {&g_fidProgramVersion, 0, 0x29, 0},
  };
  expectFieldTable(filter, rows);
  // The filter hands out a string that the caller must release. The same pointer is reused for the
  // second call, so the first string has to be disposed of before that.
  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacType(0, &text));
  EXPECT_EQ("IPTC", CXString(text).getUTF8String());
  uStringDispose(text);
  ASSERT_EQ(kcomSuccess, filter->getIndDefaultMacSignature(0, &text));
  EXPECT_EQ("CRXv", CXString(text).getUTF8String());
  uStringDispose(text);
  EXPECT_EQ(1, filter->hasSetup(0)) << "no user interface can be shown";
}

TEST_F(IptcImportTest, ReadsEveryMappedTextDataset) {
  // Record and dataset number are packed into one integer as record * 256 + number and taken apart
  // again with a shift and a mask. The number is also the test value: the caption, 2 * 256 + 120,
  // must read "v632". As no two rows share a value, datasets mapped to each other's fields would
  // show.
  const std::pair<int, const _GUID*> texts[] = {
      {1 * 256 + 30, &g_fidServiceID},         {2 * 256 + 5, &g_fidOriginalObjectName},
      {2 * 256 + 7, &g_fidEditStatus},         {2 * 256 + 15, &g_fidIPTCCategory},
      {2 * 256 + 22, &g_fidFixtureID},         {2 * 256 + 40, &g_fidSpecialInstructions},
      {2 * 256 + 45, &g_fidReferenceService},  {2 * 256 + 50, &g_fidReferenceNumber},
      {2 * 256 + 65, &g_fidOriginatingProgram}, {2 * 256 + 70, &g_fidProgramVersion},
      {2 * 256 + 80, &g_fidByline},            {2 * 256 + 85, &g_fidBylineTitle},
      {2 * 256 + 90, &g_fidCity},              {2 * 256 + 95, &g_fidProvinceState},
      {2 * 256 + 100, &g_fidCountryCode},      {2 * 256 + 101, &g_fidCountry},
      {2 * 256 + 103, &g_fidOriginalTransmissionReference}, {2 * 256 + 105, &g_fidHeadline},
      {2 * 256 + 110, &g_fidCredits},          {2 * 256 + 115, &g_fidSource},
      {2 * 256 + 116, &g_fidCopyright},        {2 * 256 + 120, &g_fidCaption},
      {2 * 256 + 122, &g_fidCaptionWriter},
  };
  std::string record = dataset(2, 0, std::string("\x00\x02", 2));
  for (const auto& [number, field] : texts) record += dataset(number >> 8, number & 0xFF, "v" + std::to_string(number));
  // Adds the cases the table cannot hold: datasets that repeat, a number without a field, and an
  // empty headline after the filled one. The headline must still read "v617", so an empty dataset
  // does not replace an earlier value.
  record += dataset(2, 25, "a") + dataset(2, 25, "b") + dataset(2, 25, "c") + dataset(2, 20, "s1") +
            dataset(2, 20, "s2") + dataset(2, 218, "unmapped") + dataset(2, 105, "");
  FieldValues values;
  // canSetFieldValue now answers 0 for the city, so the filter has to leave it out although its
  // dataset is present, and the loop below expects an empty text for it.
  values.refused.insert(FieldValues::key(g_fidCity));
  ASSERT_EQ(kcomSuccess, read(record, &values));
  for (const auto& [number, field] : texts) {
    EXPECT_EQ(*field == g_fidCity ? "" : "v" + std::to_string(number), values.text(*field)) << number;
  }
  EXPECT_EQ("a\rb\rc", values.text(g_fidKeywords));
  EXPECT_EQ("s1\rs2", values.text(g_fidSupplementalCategories));
  EXPECT_EQ("IPTC Record", values.text(g_fidFileFormat)) << "a stand-alone record";

  FieldValues embedded;
  // The same kind of record behind the four header bytes: its datasets are read as before, but no
  // file format may be reported.
  ASSERT_EQ(kcomSuccess, read(kHeader + dataset(2, 120, "caption"), &embedded));
  EXPECT_EQ("caption", embedded.text(g_fidCaption));
  EXPECT_FALSE(embedded.has(g_fidFileFormat)) << "a record of a resource fork";

  FieldValues none;
  // Both an empty stream and bytes that do not begin a record must fail, and must do so before any
  // text reaches the field store.
  EXPECT_EQ(kcomFailure, read("", &none));
  EXPECT_EQ(kcomFailure, read("not a record", &none));
  EXPECT_TRUE(none.texts.empty());
}

TEST_F(IptcImportTest, ReadsDatesAsNoonOfTheDayAndSkipsWhatIsNoDate) {
  const struct {
    std::string data;
    unsigned expected;  // 0: skipped
  } cases[] = {
      {"20070315", localSeconds(2007, 3, 15, 12)},
      {"2007 315", localSeconds(2007, 3, 15, 12)},
      {"20071315", 0},
      {"20070300", 0},
      {"2007 03 15", 0},
      {"2007031", 0},
      {"2007-315", 0},
      {"18500315", 0},
      {"21070101", 0},
  };
  for (const auto& test : cases) {
    FieldValues values;
    // The same data goes into the created date (2:55) and the sent date (1:70), so one pass checks
    // both fields. A malformed date is left out, yet the read as a whole still succeeds.
    ASSERT_EQ(kcomSuccess, read(dataset(2, 55, test.data) + dataset(1, 70, test.data), &values)) << test.data;
    EXPECT_EQ(test.expected != 0, values.has(g_fidIPTCDateCreated)) << test.data;
    // date() gives 0 for a field that is not set, which matches the 0 that marks a skipped case in
    // the table.
    EXPECT_EQ(test.expected, values.date(g_fidIPTCDateCreated)) << test.data;
    EXPECT_EQ(test.expected, values.date(g_fidDateSent)) << test.data;
  }
}

TEST_F(IptcImportTest, ReadsTimesWithTheirZoneAndEnumerationBytes) {
  CXString expected;
  // The reference text comes from CXString itself, so the comparison follows the date and time
  // format in force. The offset counts as an addition: 14:30:00 with +0100 must read as 15:30,
  // that is 3:30:00 on the twelve-hour clock.
  ASSERT_EQ(1, expected.setDate(localSeconds(1970, 1, 10, 15, 30), 0));
  const std::string full = expected.getUTF8String();
  FieldValues values;
  // The three times show an offset that is added, a time without a zone, which is skipped, and a
  // space read as zero with a negative offset: 14:30:00 less 0:30 gives 2:00:00.
  ASSERT_EQ(kcomSuccess, read(dataset(2, 60, "143000+0100") + dataset(2, 35, "143000") + dataset(1, 80, "1430 0-0030"),
                              &values));
  const std::string created = values.text(g_fidIPTCTimeCreated);
  // Without this check an empty text would pass the next comparison, since the last zero
  // characters of any string are equal to it.
  ASSERT_FALSE(created.empty());
  // Compares just the tail of the full date and time text, because the field holds a time without
  // a day.
  EXPECT_EQ(full.substr(full.size() - created.size()), created) << "the time part of " << full;
  EXPECT_NE(std::string::npos, created.find("3:30:00")) << created;
  EXPECT_FALSE(values.has(g_fidReleaseTime)) << "no zone";
  EXPECT_NE(std::string::npos, values.text(g_fidTimeSent).find("2:00:00")) << values.text(g_fidTimeSent);

  // Urgency takes one digit from 1 to 8; "0", "9" and the two-digit "11" are skipped. For the
  // object cycle both "p" and "e" give 2, and as 2 is written as "p", an "e" does not survive a
  // read followed by a write.
  const struct {
    const _GUID* field;
    int number;
    std::string data;
    int expected;  // 0: skipped
  } enums[] = {
      {&g_fidUrgency, 10, "1", 1}, {&g_fidUrgency, 10, "8", 8}, {&g_fidUrgency, 10, "9", 0},
      {&g_fidUrgency, 10, "0", 0}, {&g_fidUrgency, 10, "11", 0}, {&g_fidObjectCycle, 75, "a", 1},
      {&g_fidObjectCycle, 75, "p", 2}, {&g_fidObjectCycle, 75, "e", 2}, {&g_fidObjectCycle, 75, "b", 3},
      {&g_fidObjectCycle, 75, "x", 0},
  };
  for (const auto& test : enums) {
    // The trailing underscore keeps the variable from hiding the fixture's read(), which the next
    // line calls.
    FieldValues read_;
    ASSERT_EQ(kcomSuccess, read(dataset(2, test.number, test.data), &read_));
    EXPECT_EQ(test.expected != 0, read_.has(*test.field)) << test.data;
    EXPECT_EQ(test.expected, read_.enumValue(*test.field)) << test.data;
  }
}

TEST_F(IptcImportTest, DecodesTextsInTheConfiguredEncoding) {
  const struct {
    tMultiByteEncoding encoding;
    std::string bytes;
  } cases[] = {
      {kUTF8, "M\xc3\xbcller \xe2\x80\x93 Caf\xc3\xa9"},
      {kLatin1, "M\xfcller \x96 Caf\xe9"},
      {kMacRoman, "M\x9fller \xd0 Caf\x8e"},
  };
  for (const auto& test : cases) {
    ASSERT_NO_FATAL_FAILURE(useEncoding(test.encoding));
    FieldValues values;
    // The caption is a single text and the keywords are a list, so both ways of building a field's
    // value are decoded.
    ASSERT_EQ(kcomSuccess, read(dataset(2, 120, test.bytes) + dataset(2, 25, test.bytes), &values));
    const std::string expected =
        test.encoding == kLatin1 ? "M\xc3\xbcller \xc2\x96 Caf\xc3\xa9" : "M\xc3\xbcller \xe2\x80\x93 Caf\xc3\xa9";
    EXPECT_EQ(expected, values.text(g_fidCaption)) << test.encoding;
    EXPECT_EQ(expected, values.text(g_fidKeywords)) << test.encoding;
  }
}

TEST_F(IptcImportTest, WritesCutsLineEndsAndTheRecordVersion) {
  FieldValues values;
  // A caption is cut at 2000 bytes, so of these 2500 the last 500 are dropped and the length bytes
  // become 07 D0.
  values.setText(g_fidCaption, std::string(2500, 'c'));
  // The record has no version dataset. One must be inserted between the records, and the datasets
  // that no value touches must come through byte for byte.
  std::string record = written(dataset(1, 90, "\x1b%G") + dataset(2, 5, "name"), &values);
  EXPECT_EQ(dataset(1, 90, "\x1b%G") + kVersion + dataset(2, 5, "name") +
                std::string("\x1c\x02\x78\x07\xd0", 5) + std::string(2000, 'c'),
            record)
      << "the version after record 1, in front of the other record-2 datasets";

  FieldValues lines;
  // CR, LF and CR LF all become one CR, and a run of line ends shrinks to one as well: the three
  // characters after "one" leave a single CR.
  lines.setText(g_fidCaption, "one\r\n\ntwo\nthree");
  EXPECT_EQ(kVersion + dataset(2, 120, "one\rtwo\rthree"), written(kVersion, &lines));

  FieldValues keywords;
  std::string umlauts;
  // Each umlaut takes two bytes, so 35 of them are 70 bytes, and the limit of 64 leaves 32 whole
  // characters.
  for (int i = 0; i < 35; ++i) umlauts += "\xc3\xbc";
  // The text is split at CR and LF into one dataset per keyword. The empty piece between the two
  // CRs yields none, and the datasets already in the record are replaced rather than added to.
  keywords.setText(g_fidKeywords, "first\r\rsecond\n" + umlauts + "x");
  EXPECT_EQ(kVersion + dataset(2, 25, "first") + dataset(2, 25, "second") + dataset(2, 25, umlauts.substr(0, 64)),
            written(kVersion + dataset(2, 25, "old") + dataset(2, 25, "older"), &keywords))
      << "70 bytes are cut at the last whole character within 64";
}

TEST_F(IptcImportTest, WritesTimesDatesAndEnumerations) {
  // With this zone in force, a time that went through a zone conversion would come out an hour or
  // two off. The expected values keep the clock time as typed and carry +0000.
  const TimeZoneScope zone(kBerlinPosix, "Europe/Berlin");
  const struct {
    std::string text;
    std::string expected;  // empty: nothing written
  } times[] = {
      {"12:30:00 PM", "123000+0000"}, {"1:05:00 pm", "130500+0000"}, {" 23:59:58 ", "235958+0000"},
      {"12:10:00 AM", "001000+0000"}, {"noon", ""},                  {"25:00:00", ""},
  };
  for (const auto& test : times) {
    FieldValues values;
    values.setText(g_fidIPTCTimeCreated, test.text);
    // The record already holds a time. When the new text cannot be parsed the old dataset still
    // goes, so just the version remains.
    const std::string after = test.expected.empty() ? "" : dataset(2, 60, test.expected);
    EXPECT_EQ(kVersion + after, written(kVersion + dataset(2, 60, "000000+0000"), &values)) << test.text;
  }
  FieldValues values;
  // Half past midnight in Berlin is 23:30 of the day before in UTC, so writing the UTC day would
  // give 20070314 instead of 20070315.
  values.setDate(g_fidIPTCDateCreated, localSeconds(2007, 3, 15, 0, 30));
  values.setEnum(g_fidObjectCycle, 2);
  values.setEnum(g_fidUrgency, 5);
  // The datasets appear in ascending number, 10, 55, 75, not in the order in which the values were
  // set.
  EXPECT_EQ(kVersion + dataset(2, 10, "5") + dataset(2, 55, "20070315") + dataset(2, 75, "p"),
            written(kVersion, &values));
}

TEST_F(IptcImportTest, EmptyKnownFieldsRemoveTheirDatasetsAndNothingToDoChangesNothing) {
  // The five zero bytes at the end belong to no dataset. They stand for padding and must still
  // follow the last dataset after a write.
  const std::string record = dataset(2, 5, "name") + dataset(2, 25, "a") + dataset(2, 25, "b") + std::string(5, '\0');
  // This store has no values and does not offer IAssetInformation2, so a missing field means
  // unknown, not empty. Nothing may be removed, and the write reports failure with the record
  // untouched.
  FieldValues unknowing;
  EXPECT_EQ(record, written(record, &unknowing, kcomFailure)) << "nothing to change";

  // Now every field is known, so each one without a value is empty on purpose. The two keywords
  // disappear, while the name stays because it is set.
  FieldValues known;
  known.knowsEveryField = true;
  known.setText(g_fidOriginalObjectName, "name");
  EXPECT_EQ(kVersion + dataset(2, 5, "name") + std::string(5, '\0'), written(record, &known));

  // Bytes that are no record are refused and left alone, even though the store has a value to
  // write.
  IptcAsset notARecord("plain text");
  EXPECT_EQ(kcomFailure, write(&known, &notARecord));
  EXPECT_EQ("plain text", notARecord.bytes());
}

TEST_F(IptcImportTest, AFailedWriteLeavesTheStreamAsItWas) {
  const std::string record = dataset(2, 5, "name") + dataset(2, 120, "caption");
  // The first pass lets no byte be written. The second lets every write through and fails at the
  // flush, when new bytes may already be in the stream and the old ones have to be put back.
  for (const bool failWrite : {true, false}) {
    const char* const failing = failWrite ? "write" : "flush";
    CFailingStream stream(record);
    IptcAsset asset("");
    asset.data = &stream;
    stream.writableBytes = failWrite ? 0 : UINT64_MAX;
    stream.failFlush = !failWrite;
    FieldValues values;
    // Even after the cut at 2000 bytes this is far longer than the old record, so a write left
    // half undone would show in the size as well as in the content.
    values.setText(g_fidCaption, std::string(3000, 'x'));
    EXPECT_EQ(kcomFailure, write(&values, &asset)) << failing;
    EXPECT_EQ(record, stream.bytes) << failing;
    asset.data = nullptr;
  }
}

TEST_F(IptcImportTest, CopiesTheRecordAndCaptionIntoExistingResources) {
  using namespace rsrc_builder;
  const std::string fork =
      forkBytes({{"ANPA", 10000, "", "old record"}, {"TEXT", 128, "", "old caption"}, {"icns", 1, "", "icon"}});
  FieldValues values;
  values.setText(g_fidCaption, "Caf\xc3\xa9");
  CountedStream stream(fork);
  IptcAsset asset(kHeader + dataset(2, 120, "x"), &stream);
  ASSERT_EQ(kcomSuccess, write(&values, &asset));
  const std::string record = kVersion + dataset(2, 120, "Caf\xc3\xa9");
  EXPECT_EQ(kHeader + record, asset.bytes());
  CMacResFile file;
  // Opens the changed fork anew from the stream, so the checks see what was stored there.
  ASSERT_EQ(1, file.use(&stream, 0));
  unsigned char** data = nullptr;
  ASSERT_EQ(1, file.get1Resource("ANPA"_4cc, 10000, &data));
  // The size comes from the handle, since resource data has no terminating zero. The data stream
  // keeps its four header bytes, but the ANPA resource gets the record without them.
  EXPECT_EQ(record, std::string(reinterpret_cast<char*>(*data), ommGetHdlSize(data))) << "without the header";
  ASSERT_EQ(1, file.get1Resource("TEXT"_4cc, 128, &data));
  // The TEXT resource is MacRoman whatever the filter's encoding is: the é that takes two bytes in
  // the record is the single byte 0x8E here.
  EXPECT_EQ("Caf\x8e", std::string(reinterpret_cast<char*>(*data), ommGetHdlSize(data))) << "in MacRoman";
  ASSERT_EQ(1, file.get1Resource("icns"_4cc, 1, &data));
  EXPECT_EQ("icon", std::string(reinterpret_cast<char*>(*data), ommGetHdlSize(data)));
  file.close();

  FieldValues keywordsOnly;
  keywordsOnly.setText(g_fidKeywords, "k");
  CountedStream untouched(fork);
  IptcAsset keyworded(dataset(2, 120, "x"), &untouched);
  ASSERT_EQ(kcomSuccess, write(&keywordsOnly, &keyworded));
  ASSERT_EQ(1, file.use(&untouched, 0));
  ASSERT_EQ(1, file.get1Resource("TEXT"_4cc, 128, &data));
  EXPECT_EQ("old caption", std::string(reinterpret_cast<char*>(*data), ommGetHdlSize(data)))
      << "a write without the caption leaves the text";
  file.close();

  // Without an ANPA or TEXT resource to replace, the fork must stay equal byte for byte.
  const std::string other = forkBytes({{"icns", 1, "", "icon"}});
  CountedStream without(other);
  IptcAsset plain(dataset(2, 120, "x"), &without);
  ASSERT_EQ(kcomSuccess, write(&values, &plain));
  EXPECT_EQ(other, without.bytes) << "no resource is created";
  // This asset answers the request for its resource fork with a failure, which must not make the
  // write fail.
  IptcAsset noFork(dataset(2, 120, "x"));
  ASSERT_EQ(kcomSuccess, write(&values, &noFork));
  EXPECT_EQ(plain.bytes(), noFork.bytes()) << "the fork does not change the write";
}

TEST_F(IptcImportTest, ReadWriteReadGivesTheSameValuesInEveryEncoding) {
  const TimeZoneScope zone(kBerlinPosix, "Europe/Berlin");
  std::string record = dataset(1, 30, "service") + dataset(1, 70, "20070315") + dataset(1, 80, "101500+0000") +
                       dataset(2, 5, "Objekt") + dataset(2, 7, "status") + dataset(2, 10, "3") +
                       dataset(2, 15, "SPO") + dataset(2, 20, "Fu\xc3\x9f" "ball") + dataset(2, 20, "Sport") +
                       dataset(2, 22, "fixture") + dataset(2, 25, "M\xc3\xbcller") + dataset(2, 25, "Caf\xc3\xa9") +
                       dataset(2, 30, "20071231") + dataset(2, 35, "235959+0000") + dataset(2, 40, "instructions") +
                       dataset(2, 45, "ref") + dataset(2, 47, "19991231") + dataset(2, 50, "42") +
                       dataset(2, 55, "20070704") + dataset(2, 60, "000100+0000") + dataset(2, 65, "program") +
                       dataset(2, 70, "1.0") + dataset(2, 75, "b") + dataset(2, 80, "By\xc3\xa9") +
                       dataset(2, 85, "title") + dataset(2, 90, "K\xc3\xb6ln") + dataset(2, 95, "NRW") +
                       dataset(2, 100, "DEU") + dataset(2, 101, "Deutschland") + dataset(2, 103, "otr") +
                       dataset(2, 105, "Headline") + dataset(2, 110, "credit") + dataset(2, 115, "source") +
                       dataset(2, 116, "\xc2\xa9 2007") + dataset(2, 120, "Caption\rline") + dataset(2, 122, "writer");
  for (const tMultiByteEncoding encoding : {kUTF8, kLatin1, kMacRoman}) {
    SCOPED_TRACE(encoding);
    // The source record is UTF-8, so it is always read with that setting; the encoding under test
    // is used for the write and the second read.
    ASSERT_NO_FATAL_FAILURE(useEncoding(kUTF8));
    FieldValues first;
    ASSERT_EQ(kcomSuccess, read(record, &first));
    // Subtracting one removes the file format, which is set for a stand-alone record without a
    // dataset of its own.
    EXPECT_EQ(34u, first.texts.size() + first.dates.size() + first.enums.size() - 1) << "every mapped field and the format";
    ASSERT_NO_FATAL_FAILURE(useEncoding(encoding));
    first.knowsEveryField = true;
    // The target starts with nothing but a version dataset, so every field found in the second
    // read must come from the write.
    IptcAsset asset(dataset(2, 0, std::string("\x00\x04", 2)));
    ASSERT_EQ(kcomSuccess, write(&first, &asset));
    FieldValues second;
    ASSERT_EQ(kcomSuccess, read(&asset, &second));
    second.knowsEveryField = true;
    // Comparing the three maps one by one tells in a failure which kind of value differs.
    EXPECT_EQ(first.texts, second.texts);
    EXPECT_EQ(first.dates, second.dates);
    EXPECT_EQ(first.enums, second.enums);
  }
}

}  // namespace
