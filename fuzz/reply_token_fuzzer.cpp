// Arbitrary bytes as reply text of FTP, HTTP and WebDAV servers, cut by the
// URL store's tokenizer into lines and tokens under the separator settings
// its readers use, every token read as a number, a time and each date
// form. The first byte picks the settings. Besides running clean, it checks
// that every line and token lies inside the text, that lines come in order,
// and that the date readers give months, days, hours, minutes and seconds
// in their ranges where the forms promise them.
//
// The tokenizer is compiled in (UrlStack).

#include <cstddef>
#include <cstdint>
#include <string>

#include "CStringParser.h"
#include "CToken.h"
#include "FuzzCheck.h"

namespace {

using P = CStringParser;

struct tSettings {
  unsigned lineFlags;
  const char* lineText;
  unsigned tokenFlags;
  const char* tokenText;
};

// What the readers of FTP listings, HTTP headers and parameter lists set.
const tSettings kSettings[] = {
    {P::kLineText | P::kLineLF, "\r\n", P::kTokenSpace | P::kTokenTab, nullptr},
    {P::kLineText, "\r\n", P::kTokenText | P::kTokenSpace | P::kTokenTab, ":"},
    {P::kLineCR | P::kLineLF, nullptr, P::kTokenText | P::kTokenLineEnd | P::kTokenLeadingBlanks, ";"},
    {P::kLineLF | P::kLineLastByte, nullptr, P::kTokenText | P::kTokenSpace | P::kTokenLineEnd, ","},
    {P::kLineLastByte, nullptr, P::kTokenLineEnd | P::kTokenLeadingBlanks | P::kTokenCR, nullptr},
};

void checkInside(const CToken& token, const std::string& text) {
  if (token.isEmpty()) return;
  fuzzCheck(token.getText() == text.data());
  fuzzCheck(u64(token.getStart()) + token.getLength() <= text.size());
}

void readValues(const CToken& token) {
  unsigned number = 0;
  token.isANumber(&number, 15);
  token.isHex(&number);
  double real = 0;
  token.isAFloat(&real);
  unsigned short year = 0;
  unsigned char month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (token.isATime(&hour, &minute, &second)) fuzzCheck(hour <= 59 && minute <= 59 && second <= 59);
  if (token.isADate(&year, &month, &day, &hour, &minute, &second))
    fuzzCheck(month >= 1 && month <= 12 && day >= 1 && day <= 31 && minute <= 59 && second <= 59);
  if (token.isRFC1036Date(&year, &month, &day)) fuzzCheck(month >= 1 && month <= 12 && day >= 1 && day <= 31);
  token.isISO8601Date(&year, &month, &day, &hour, &minute, &second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const tSettings& settings = kSettings[data[0] % (sizeof kSettings / sizeof kSettings[0])];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CStringParser parser(text.data(), unsigned(text.size()));
  fuzzCheck(parser.setLineSeparator(settings.lineFlags, settings.lineText) == 1);
  fuzzCheck(parser.setTokenSeparator(settings.tokenFlags, settings.tokenText) == 1);
  CToken line;
  unsigned lastLineStart = 0;
  while (parser.getNextLine(line)) {
    checkInside(line, text);
    if (!line.isEmpty()) {
      fuzzCheck(line.getStart() >= lastLineStart);
      lastLineStart = line.getStart();
      readValues(line);
    }
    CToken token;
    unsigned lastStart = CToken::kNotFound;
    // A token that runs to the line's end is answered again and again.
    while (parser.getNextToken(token) && !token.isEmpty() && token.getStart() != lastStart) {
      checkInside(token, text);
      lastStart = token.getStart();
      readValues(token);
      CStringParser inner(token);
      inner.setTokenSeparator(P::kTokenText | P::kTokenLineEnd, ":");
      CToken part;
      for (int i = 0; i < 4 && inner.getNextToken(part); ++i) checkInside(part, text);
    }
  }
  return 0;
}
