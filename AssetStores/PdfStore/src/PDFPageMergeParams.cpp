// The page merge run's parameter text (PDFPageMergeParams.h).

#include "PDFPageMergeParams.h"

#include "CInterfacePtr.h"
#include "IPack.h"
#include "IPackSDK.h"
#include "uerErrors.h"

namespace {

constexpr unsigned short kBlank = ' ';
constexpr unsigned short kTab = '\t';
constexpr unsigned short kQuote = '"';
constexpr unsigned short kSlash = '/';
constexpr unsigned short kNul = 0;

bool isSeparator(unsigned short unit) { return unit == kBlank || unit == kTab; }

// The first index at or after `from` whose unit `stops` accepts;
// text.length() when there is none.
template <class Stop>
u32 findFrom(const CXString& text, u32 from, Stop stops) {
  const u32 length = text.length();
  while (from < length && !stops(text.charAt(from))) ++from;
  return from;
}

bool leavesContainer(const CXString& name) {
  const u32 length = name.length();
  if (findFrom(name, 0, [](unsigned short unit) { return unit == kSlash || unit == kNul; }) < length) return true;
  return name == CXString(".") || name == CXString("..");
}

}  // namespace

CPDFPageMergeParams::CPDFPageMergeParams(const unsigned short* text) { parseParameterString(CXString(text)); }

CPDFPageMergeParams::CPDFPageMergeParams(IPackSDK* options) {
  CInterfacePtr<IPack> pack;
  if (!options || comFailed(options->QueryInterface(IID_IPack, reinterpret_cast<void**>(&pack))) || !pack) return;
  CXString text;
  CuerSilentScope silent;
  if (!comFailed(pack->getString(kpdfMergeParametersKey, &text))) parseParameterString(text);
}

int CPDFPageMergeParams::parseParameterString(const CXString& text) {
  reset();
  const u32 length = text.length();
  u32 at = 0;
  for (;;) {
    at = findFrom(text, at, [](unsigned short unit) { return !isSeparator(unit); });
    const u32 equals = findFrom(text, at, [](unsigned short unit) { return unit == '='; });
    if (equals >= length) return 1;
    const CXString key = text.substring(at, equals - at);
    u32 start = equals + 1;
    u32 end;
    if (start < length && text.charAt(start) == kQuote) {
      ++start;
      end = findFrom(text, start, [](unsigned short unit) { return unit == kQuote; });
    } else {
      end = findFrom(text, start, isSeparator);
    }
    if (key.equals(CXString("PDFFile"), kStringCompareIgnoreCase)) m_fileName = text.substring(start, end - start);
    at = end < length ? end + 1 : length;
  }
}

void CPDFPageMergeParams::createParametersString(CXString* out) const {
  *out = CXString();
  if (m_fileName.isEmpty()) return;
  const bool quoted = m_fileName.countUChar(kQuote) == 0;
  *out = CXString(quoted ? "PDFFile=\"" : "PDFFile=");
  out->append(m_fileName);
  if (quoted) out->append(CXString("\""));
}

int CPDFPageMergeParams::putToPack(IPackSDK* pack) const {
  CInterfacePtr<IPack> writable;
  if (!pack || comFailed(pack->QueryInterface(IID_IPack, reinterpret_cast<void**>(&writable))) || !writable) return 0;
  CXString text;
  createParametersString(&text);
  return !comFailed(writable->putString(kpdfMergeParametersKey, text));
}

int CPDFPageMergeParams::outputName(CXString* out) const {
  *out = CXString();
  if (m_fileName.isEmpty()) return 0;
  if (leavesContainer(m_fileName)) return uerNoError(kpdfErrBadFileName);
  *out = m_fileName;
  if (!out->endsWith(CXString(".pdf"), kStringCompareIgnoreCase))
    out->append(CXString(out->endsWith(CXString("."), kStringCompareExact) ? "pdf" : ".pdf"));
  return 1;
}
