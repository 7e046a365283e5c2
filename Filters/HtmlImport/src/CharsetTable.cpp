/*
 * Turns a charset name into a code page and a code page into the code CXString takes for decoding,
 * by linear search of two constant tables. The steps chain: charsetCodePage gives the code page,
 * codePageMappingIndex finds its row in the second table, and codePageEncoding reads that row.
 * Many named code pages have no row there, so a name can be known and still give
 * kNoCodePageMapping. The functions keep no state, and a row index means something only for the
 * table as it stands.
 */
#include "CharsetTable.h"

#include <strings.h>

#include <cstring>
#include <iterator>

namespace {

// The code page is what callers get back and store; the name serves only for the comparison.
struct tCharsetName {
  const char* name;
  u32 codePage;
};

// The names in lower case, shortest first.
constexpr tCharsetName kCharsetNames[] = {
    {"big5", 950},
    {"cp866", 866},
    {"cp875", 875},
    {"johab", 1361},
    {"x-ia5", 20105},
    {"utf-7", 65000},
    {"utf-8", 65001},
    {"ibm037", 31},
    {"ibm437", 437},
    {"ibm500", 500},
    {"ibm737", 737},
    {"ibm775", 775},
    {"ibm850", 850},
    {"ibm852", 852},
    {"ibm855", 855},
    {"ibm857", 857},
    {"ibm860", 860},
    {"ibm861", 861},
    {"ibm863", 863},
    {"ibm864", 864},
    {"ibm865", 865},
    {"ibm869", 869},
    {"ibm870", 870},
    {"gb2312", 936},
    {"utf-16", 1200},
    {"utf-32", 12000},
    {"ibm273", 20273},
    {"ibm277", 20277},
    {"ibm278", 20278},
    {"ibm280", 20280},
    {"ibm284", 20284},
    {"ibm285", 20285},
    {"ibm290", 20290},
    {"ibm297", 20297},
    {"ibm420", 20420},
    {"ibm423", 20423},
    {"ibm424", 20424},
    {"koi8-r", 20866},
    {"ibm871", 20871},
    {"ibm880", 20880},
    {"ibm905", 20905},
    {"cp1025", 21025},
    {"koi8-u", 21866},
    {"euc-jp", 51932},
    {"euc-cn", 51936},
    {"euc-kr", 51949},
    {"dos-720", 720},
    {"dos-862", 862},
    {"ibm1026", 1026},
    {"gb18030", 54936},
    {"asmo-708", 708},
    {"ibm00858", 858},
    {"ibm01047", 1047},
    {"ibm01140", 1140},
    {"ibm01141", 1141},
    {"ibm01142", 1142},
    {"ibm01143", 1143},
    {"ibm01144", 1144},
    {"ibm01145", 1145},
    {"ibm01146", 1146},
    {"ibm01147", 1147},
    {"ibm01148", 1148},
    {"ibm01149", 1149},
    {"x-mac-ce", 10029},
    {"utf-32be", 12001},
    {"us-ascii", 20127},
    {"ibm-thai", 20838},
    {"ibm00924", 20924},
    {"x-europa", 29001},
    {"shift_jis", 932},
    {"macintosh", 10000},
    {"x-cp20001", 20001},
    {"x-cp20003", 20003},
    {"x-cp20004", 20004},
    {"x-cp20005", 20005},
    {"x-cp20261", 20261},
    {"x-cp20269", 20269},
    {"x-cp20936", 20936},
    {"x-cp20949", 20949},
    {"x-cp50227", 50227},
    {"x-mac-thai", 10021},
    {"iso-8859-1", 28591},
    {"iso-8859-2", 28592},
    {"iso-8859-3", 28593},
    {"iso-8859-4", 28594},
    {"iso-8859-5", 28595},
    {"iso-8859-6", 28596},
    {"iso-8859-7", 28597},
    {"iso-8859-8", 28598},
    {"iso-8859-9", 28599},
    {"hz-gb-2312", 52936},
    {"x-iscii-de", 57002},
    {"x-iscii-be", 57003},
    {"x-iscii-ta", 57004},
    {"x-iscii-te", 57005},
    {"x-iscii-as", 57006},
    {"x-iscii-or", 57007},
    {"x-iscii-ka", 57008},
    {"x-iscii-ma", 57009},
    {"x-iscii-gu", 57010},
    {"x-iscii-pa", 57011},
    {"windows-874", 874},
    {"unicodefffe", 1201},
    {"x-mac-greek", 10006},
    {"iso-8859-13", 28603},
    {"iso-8859-15", 28605},
    {"iso-2022-jp", 50220},
    {"csiso2022jp", 50221},
    {"iso-2022-kr", 50225},
    {"windows-1250", 1250},
    {"windows-1251", 1251},
    {"windows-1252", 1252},
    {"windows-1253", 1253},
    {"windows-1254", 1254},
    {"windows-1255", 1255},
    {"windows-1256", 1256},
    {"windows-1257", 1257},
    {"windows-1258", 1258},
    {"x-mac-korean", 10003},
    {"x-mac-arabic", 10004},
    {"x-mac-hebrew", 10005},
    {"x-ia5-german", 20106},
    {"iso-8859-8-i", 38598},
    {"x-mac-turkish", 10081},
    {"x-chinese_cns", 20000},
    {"x-ia5-swedish", 20107},
    {"ks_c_5601-1987", 949},
    {"x-mac-japanese", 10001},
    {"x-mac-cyrillic", 10007},
    {"x-mac-romanian", 10010},
    {"x-mac-croatian", 10082},
    {"x-chinese_eten", 20002},
    {"x-mac-ukrainian", 10017},
    {"x-mac-icelandic", 10079},
    {"x-mac-norwegian", 20108},
    {"x-mac-chinesetrad", 10002},
    {"x-mac-chinesesimp", 10008},
    {"x-ebcdic-koreanextended", 20833},
};

// The code pages with an encoding of their own, and CXString's code for it
// (CXString::getEncodingAlias).
struct tCodePageMapping {
  u32 codePage;
  // CXString's own code, which differs from the code page: 1252 goes with 11252, and 65001 with
  // 20100.
  tMultiByteEncoding encoding;
};

// ISO-8859-1 (28591) has no row, because CFileReader widens its bytes directly without CXString. A
// code page added here is decoded through CXString from then on; one without a row, such as 936,
// is copied byte by byte.
constexpr tCodePageMapping kCodePageMappings[] = {
    {65001, 20100},                                // UTF-8
    {437, 10437},   {850, 10850},   {852, 10852},  // DOS
    {866, 20866},   {874, 20874},   {932, 10932},  // cp866, cp874, Shift_JIS
    {1250, 11250},  {1251, 11251},  {1252, 11252},  {1253, 11253},  {1254, 11254},
    {1255, 11255},  {1256, 11256},  {1257, 11257},  {1258, 11258},   // Windows
    {28592, 20002}, {28605, 20015},                                  // ISO-8859-2, -15
    {28594, 48594}, {28595, 48595}, {28597, 48597}, {28599, 48599},  // ISO-8859-4, -5, -7, -9
    {20866, 40866},                                                  // KOI8-R, as cp878
};

}  // namespace

// The name need not end in a NUL, since `length` alone bounds it. When the result is 0, *codePage
// keeps the value it had.
int charsetCodePage(const char* name, u32 length, u32* codePage) {
  static constexpr char kUserDefined[] = "x-user-defined";
  if (!name) return 0;
  // Handled apart from the table, as its result is the shared Latin-1 constant. The array's size
  // counts the closing NUL, so the length compared is 14.
  if (length == sizeof kUserDefined - 1 && strncasecmp(name, kUserDefined, length) == 0) {
    *codePage = kCodePageLatin1;
    return 1;
  }
  for (const tCharsetName& row : kCharsetNames) {
    // Equal lengths are required first, because strncasecmp alone would accept a prefix: "utf-1"
    // with length 5 would match "utf-16". With the lengths equal the whole name is compared.
    if (std::strlen(row.name) == length && strncasecmp(name, row.name, length) == 0) {
      *codePage = row.codePage;
      return 1;
    }
  }
  return 0;
}

// Row 0 is a valid result (UTF-8), so callers must test against kNoCodePageMapping and not against
// zero.
u32 codePageMappingIndex(u32 codePage) {
  for (u32 i = 0; i < std::size(kCodePageMappings); ++i) {
    if (kCodePageMappings[i].codePage == codePage) return i;
  }
  return kNoCodePageMapping;
}

// The index is not checked here; charsToUnicodeFromPos rules out kNoCodePageMapping before it
// calls.
tMultiByteEncoding codePageEncoding(u32 index) { return kCodePageMappings[index].encoding; }
