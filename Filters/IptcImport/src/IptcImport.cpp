// The IPTC filter (IptcImport.h): registration, the field, format and
// dataset tables, the quick test and the encoding setting. Reading is in
// IptcImportRead.cpp, writing in IptcImportWrite.cpp.

#include "IptcImport.h"

#include <iterator>

#include "ComponentCategories.h"
#include "FieldIdentifiers.h"
#include "IDataStream.h"
#include "IptcFilterOptions.h"
#include "SubFilterClassIDs.h"
#include "intf_IOptions.h"

namespace {

// Without an encoding setting the records' texts are UTF-8.
constexpr tMultiByteEncoding kDefaultEncoding = 20200;
// Each IIM dataset begins with this byte, and so does the framework header put in front of an
// 'ANPA' record, so quickTest accepts stand-alone and embedded records alike.
constexpr u8 kTagMarker = 0x1C;

const u32 kUrgencyValues[] = {1, 2, 3, 4, 5, 6, 7, 8};
// 1 is written as 'a', 2 as 'p' and 3 as 'b'. A further value also needs the switch of enumValueOf
// and the letters of writeEnumRow.
const u32 kObjectCycleValues[] = {1, 2, 3};

// The second column is the field type by which reading and writing choose a conversion: 4 is a
// date, 7 an enumeration with its value list, as in kTypeDate and kTypeStringEnum of the two other
// sources. Time fields have type 0 and are told apart by identifier in isTimeField; with type 4
// their eleven bytes would go to iptcDateValue, which takes only eight digits.
const tFieldEntry3 kFields[] = {
    {g_fidFileFormat, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFormatIdentifier, 0, 0x2A, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidThumbnail, 6, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidServiceID, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSupplementalCategories, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidKeywords, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIPTCCategory, 0, 0x51, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIPTCDateCreated, 4, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidIPTCTimeCreated, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidDateSent, 4, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidTimeSent, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalTransmissionReference, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCountry, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCity, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProvinceState, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginalObjectName, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCredits, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidSource, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidByline, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidBylineTitle, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidUrgency, 7, 0x29, 0, 0, std::size(kUrgencyValues), kUrgencyValues, 0, nullptr},
    {g_fidSpecialInstructions, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidHeadline, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCaption, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCaptionWriter, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCopyright, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidOriginatingProgram, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidFixtureID, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidCountryCode, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidObjectCycle, 7, 0x29, 0, 0, std::size(kObjectCycleValues), kObjectCycleValues, 0, nullptr},
    {g_fidEditStatus, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidReleaseDate, 4, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidReleaseTime, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidReferenceService, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidReferenceDate, 4, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidReferenceNumber, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
    {g_fidProgramVersion, 0, 0x29, 0, 0, 0, nullptr, 0, nullptr},
};
// The 34 fields of anpaVelmoraMap plus the file format, the format identifier and the thumbnail,
// which have no dataset there. A new dataset needs a row in both tables, and both counts change
// with it.
static_assert(std::size(kFields) == 37);

const tFilterFormatEntry kFormats[] = {
    {"", 1000, "IPTC", "CRXv", nullptr},
};

const _GUID kFilterCategories[] = {CATID_FilterModule};

}  // namespace

// Columns are field, record number, dataset number and greatest length. The length cuts texts and
// list items only: dates, times and enumerations get their 8, 11 or 1 bytes from their
// conversions. Writing visits the rows in this order, reading searches them for a matching pair of
// numbers. Keep kAnpaMapSize equal to the number of rows: a larger size compiles, but fills the
// rest with null field pointers, which writeRow dereferences.
const tAnpaMapEntry anpaVelmoraMap[kAnpaMapSize] = {
    {&g_fidServiceID, 1, 30, 10},
    {&g_fidDateSent, 1, 70, 8},
    {&g_fidTimeSent, 1, 80, 11},
    {&g_fidOriginalObjectName, 2, 5, 64},
    {&g_fidEditStatus, 2, 7, 64},
    {&g_fidUrgency, 2, 10, 1},
    {&g_fidIPTCCategory, 2, 15, 3},
    {&g_fidSupplementalCategories, 2, 20, 32},
    {&g_fidFixtureID, 2, 22, 32},
    {&g_fidKeywords, 2, 25, 64},
    {&g_fidReleaseDate, 2, 30, 8},
    {&g_fidReleaseTime, 2, 35, 11},
    {&g_fidSpecialInstructions, 2, 40, 256},
    {&g_fidReferenceService, 2, 45, 10},
    {&g_fidReferenceDate, 2, 47, 8},
    {&g_fidReferenceNumber, 2, 50, 8},
    {&g_fidIPTCDateCreated, 2, 55, 8},
    {&g_fidIPTCTimeCreated, 2, 60, 11},
    {&g_fidOriginatingProgram, 2, 65, 32},
    {&g_fidProgramVersion, 2, 70, 10},
    {&g_fidObjectCycle, 2, 75, 1},
    {&g_fidByline, 2, 80, 32},
    {&g_fidBylineTitle, 2, 85, 32},
    {&g_fidCity, 2, 90, 32},
    {&g_fidProvinceState, 2, 95, 32},
    {&g_fidCountryCode, 2, 100, 3},
    {&g_fidCountry, 2, 101, 64},
    {&g_fidOriginalTransmissionReference, 2, 103, 32},
    {&g_fidHeadline, 2, 105, 256},
    {&g_fidCredits, 2, 110, 32},
    {&g_fidSource, 2, 115, 32},
    {&g_fidCopyright, 2, 116, 128},
    {&g_fidCaption, 2, 120, 2000},
    {&g_fidCaptionWriter, 2, 122, 32},
};

ORVAN_BEGIN_INTERFACE_MAP(CIptcImport, COrvanTarget)
ORVAN_INTERFACE_PART(CIptcImport, IID_IPlugInModule, IPlugInModule)
ORVAN_INTERFACE_PART(CIptcImport, IID_IFieldSupport, IFieldSupport)
ORVAN_INTERFACE_PART(CIptcImport, IID_IFieldSupport2, IFieldSupport2)
ORVAN_INTERFACE_PART(CIptcImport, IID_IFieldSupport4, IFieldSupport4)
ORVAN_INTERFACE_PART(CIptcImport, IID_IFilter1, IFilter1)
ORVAN_INTERFACE_PART(CIptcImport, IID_IFilter2, IFilter2)
ORVAN_INTERFACE_PART(CIptcImport, IID_IFilter3, IFilter3)
ORVAN_INTERFACE_PART(CIptcImport, IID_IFilter4, IFilter4)
ORVAN_END_INTERFACE_MAP()

CIptcImport::CIptcImport() : CFilterModule(1, std::size(kFields), kFields, std::size(kFormats), kFormats) {}

// Reading and writing both call this before they build a record editor, so a null or empty stream,
// or one that starts with another byte, ends there as kcomFailure.
int CIptcImport::quickTest(IDataStream* stream) {
  u64 size = 0;
  u8 first = 0;
  // The order matters, as the chain stops at the first failure: the pointer is tested before its
  // use, and the size before the read, so an empty stream is not read.
  const int isRecord = stream && stream->getSize(&size) == kcomSuccess && size > 0 &&
                       stream->setPos(0) == kcomSuccess && stream->read(&first, 1) == kcomSuccess &&
                       first == kTagMarker;
  // The rewind belongs to the answer: a stream that cannot go back to 0 is refused even if its
  // first byte fits.
  return isRecord && stream->setPos(0) == kcomSuccess;
}

// Runs anew for each read and write, so a changed option takes effect with the next call. The name
// is handed to the text conversions as it is.
std::string CIptcImport::loadSettings() {
  tMultiByteEncoding encoding = kDefaultEncoding;
  int hasValue = 0;
  int value = 0;
  // Without an options object, without a value, or when the value cannot be read, the default set
  // above stays.
  if (options() && options()->optionHasValue(OID_IPTC_ENCODING, &hasValue) == kcomSuccess && hasValue &&
      options()->getOptionIntegerValue(OID_IPTC_ENCODING, &value) == kcomSuccess) {
    encoding = value;
  }
  char name[64] = "";
  // A code the base library does not list falls back to UTF-8.
  if (!CXString::getEncodingAlias(encoding, name, sizeof name)) name[0] = '\0';
  return name;
}

tResultCode CIptcImport::getUIName(unsigned language, unsigned short** name) {
  return CFilterModule::getUIName(language, 100, name);
}

// Shows nothing and still reports success.
tResultCode CIptcImport::showAboutDialog() { return kcomSuccess; }

tResultCode CIptcImport::hasSetup(unsigned) { return canShowUI() ? 0 : 1; }

// `changed` may be null. It is cleared before the refusal, so a caller that looks only at the flag
// sees no change.
tResultCode CIptcImport::showSetupDialog(unsigned, int* changed) {
  if (changed) *changed = 0;
  return kcomNotImplemented;
}

ORVAN_IMPLEMENT_CREATABLE(CIptcImport, CLSID_IPTCFilter, "Orvan.Filter.IPTC.1", "Orvan IPTC Filter", 1,
                          kFilterCategories)
