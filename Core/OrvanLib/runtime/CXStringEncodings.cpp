// Encoding codes and ICU converters of CXString (CXStringEncodings.h).
//
// The codes are stored and passed between subsystems, so the table keeps its
// rows and their order: several codes share a converter (10852 selects
// cp1250, not cp852; 11251 selects cp866, not cp1251), and a name looked up
// in reverse gives the first row that carries it.

#include "CXStringEncodings.h"

#include <strings.h>

#include <cassert>
#include <cstring>
#include <iterator>

namespace {

struct EncodingRow {
  tMultiByteEncoding code;
  const char* name;
};

constexpr EncodingRow kEncodings[] = {
    {20200, ""},           {20100, "UTF-8"},         {0, "MacRoman"},       {1, "Shift_JIS"},
    {7, "mac-cyrillic"},   {29, "maccentraleurope"}, {10437, "cp437"},      {10850, "cp850"},
    {10852, "cp1250"},     {11250, "cp1250"},        {11251, "cp866"},      {11252, "cp1252"},
    {11253, "cp1253"},     {11254, "cp1254"},        {11255, "cp1255"},     {11256, "cp1256"},
    {11257, "cp1257"},     {11258, "cp1258"},        {10932, "Shift_JIS"},  {20001, "ISO-8859-1"},
    {20002, "ISO-8859-2"}, {20015, "ISO-8859-15"},   {20866, "cp866"},      {20874, "cp874"},
    {40866, "cp878"},      {48594, "ISO-8859-4"},    {48595, "ISO-8859-5"}, {48597, "ISO-8859-7"},
    {48599, "ISO-8859-9"},
};
static_assert(std::size(kEncodings) == 29);

constexpr char16_t kSubstitute[] = u"_";

}  // namespace

const char* cxsEncodingName(tMultiByteEncoding code) {
  for (const EncodingRow& row : kEncodings) {
    if (row.code == code) return row.name;
  }
  return nullptr;
}

bool cxsIsUTF8Name(const char* name) { return !name || !*name || strcasecmp(name, "UTF-8") == 0; }

cxsConverter cxsOpenConverter(const char* name, bool underscore) {
  assert(!cxsIsUTF8Name(name));
  UErrorCode status = U_ZERO_ERROR;
  cxsConverter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  if (!underscore) return converter;
  status = U_ZERO_ERROR;
  ucnv_setSubstString(converter.get(), kSubstitute, 1, &status);
  if (U_FAILURE(status)) {
    status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "_", 1, &status);
    if (U_FAILURE(status)) return nullptr;
  }
  return converter;
}

int CXString::getEncodingAlias(tMultiByteEncoding code, char* buffer, u32 size) {
  const char* name = cxsEncodingName(code);
  if (!name) return 0;
  if (buffer && size > 0) {
    std::strncpy(buffer, name, size);
    buffer[size - 1] = 0;
  }
  return 1;
}

int CXString::getMultiByteEncodingForAlias(const char* name, tMultiByteEncoding* code) {
  if (!name) return 0;
  for (const EncodingRow& row : kEncodings) {
    if (strcasecmp(row.name, name) == 0) {
      if (code) *code = row.code;
      return 1;
    }
  }
  return 0;
}
