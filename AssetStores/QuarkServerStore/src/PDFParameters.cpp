// The PDF settings of a QuarkXPress output request: their record pack and
// the query text the document server reads them from.

#include "PDFParameters.h"

#include <string>

#include "CInterfacePtr.h"
#include "FourCharCode.h"
#include "IPack.h"
#include "QuarkDDSQuery.h"
#include "comsComponentsFactory.h"

namespace {

// Carries the PDF settings of an output request between the fields of CPDFParameters, a record
// pack and the query text of a PDF request. The table kSaveOrder ties pack keys to fields; saving,
// copying and, through kReadOrder, loading loop over it and so cover the same fields.
// getHTMLParameters builds the query text field by field instead, with CHTMLItems joining the
// items. A text given to setHTMLParameters replaces the built one until a reset, an empty text or
// an assignment from another object clears it.
enum class tItemKind { kText, kLong, kBool };

// One of the two member pointers is set: text for kText, number for the other kinds. operator=
// chooses by the pointer and the pack functions by the kind, so both must agree.
struct tPDFItem {
  u32 key;
  tItemKind kind;
  CXString CPDFParameters::*text;
  u32 CPDFParameters::*number;
};

constexpr tPDFItem text(u32 key, CXString CPDFParameters::*field) { return {key, tItemKind::kText, field, nullptr}; }
constexpr tPDFItem number(u32 key, u32 CPDFParameters::*field, tItemKind kind = tItemKind::kLong) {
  return {key, kind, nullptr, field};
}

// The order items are written in; texts go only when not empty.
const tPDFItem kSaveOrder[] = {
    text("Titl"_4cc, &CPDFParameters::m_title),
    text("Subj"_4cc, &CPDFParameters::m_subject),
    text("Auth"_4cc, &CPDFParameters::m_author),
    text("KeyW"_4cc, &CPDFParameters::m_keywords),
    number("HypL"_4cc, &CPDFParameters::m_hyperlinks),
    number("EAFn"_4cc, &CPDFParameters::m_embedAllFonts, tItemKind::kBool),
    number("SFnB"_4cc, &CPDFParameters::m_subsetFonts, tItemKind::kBool),
    number("SFBV"_4cc, &CPDFParameters::m_subsetThreshold),
    number("OPIS"_4cc, &CPDFParameters::m_opi),
    number("ClOu"_4cc, &CPDFParameters::m_outputType),
    number("PrCl"_4cc, &CPDFParameters::m_compositeColors),
    number("Plat"_4cc, &CPDFParameters::m_plates),
    number("Regi"_4cc, &CPDFParameters::m_registration),
    number("Bled"_4cc, &CPDFParameters::m_bleed),
};

// The order items are read in, which decides what a failing read keeps.
const tPDFItem kReadOrder[] = {
    kSaveOrder[0], kSaveOrder[1], kSaveOrder[2], kSaveOrder[3], kSaveOrder[4],  kSaveOrder[8], kSaveOrder[5],
    kSaveOrder[6], kSaveOrder[7], kSaveOrder[9], kSaveOrder[10], kSaveOrder[11], kSaveOrder[12], kSaveOrder[13],
};

// An empty text counts as put, so its key is absent from the pack; readItem accepts that and
// leaves the empty text that reset() set.
bool putItem(const CPDFParameters& settings, const tPDFItem& item, IPack* pack) {
  switch (item.kind) {
    case tItemKind::kText: {
      const CXString& value = settings.*item.text;
      return value.isEmpty() || pack->putString(item.key, value) == kcomSuccess;
    }
    case tItemKind::kBool:
      return pack->putBool(item.key, settings.*item.number != 0) == kcomSuccess;
    case tItemKind::kLong:
      break;
  }
  // The cast keeps all 32 bits, so the flag in bit 31 survives: 0x80000003 is stored as
  // -2147483645, and the u32 cast in readItem restores it.
  return pack->putLong(item.key, int(settings.*item.number)) == kcomSuccess;
}

bool readItem(CPDFParameters* settings, const tPDFItem& item, IPack* pack) {
  int has = 0;
  if (pack->hasKey(item.key, &has) != kcomSuccess) return false;
  if (!has) return true;
  // Numbers are read into a local first, so a failing read leaves the field as it was.
  int value = 0;
  switch (item.kind) {
    case tItemKind::kText:
      return pack->getString(item.key, &(settings->*item.text)) == kcomSuccess;
    case tItemKind::kBool:
      if (pack->getBool(item.key, &value) != kcomSuccess) return false;
      break;
    case tItemKind::kLong:
      if (pack->getLong(item.key, &value) != kcomSuccess) return false;
      break;
  }
  settings->*item.number = u32(value);
  return true;
}

const char* yesNo(bool yes) { return yes ? "yes" : "no"; }

// The word of a value, or the last word for any value the list does not
// name (values count from 1).
template <std::size_t N>
const char* wordFor(u32 value, const char* const (&words)[N]) {
  // N is the array length, so the last word serves both value N and the fallback. With the six
  // colour words, 3 gives "rgb", while 6, 0 and 7 all give "asis".
  return value >= 1 && value < N ? words[value - 1] : words[N - 1];
}

class CHTMLItems {
 public:
  void add(const std::string& item) {
    if (!text_.empty()) text_ += '&';
    text_ += item;
  }
  // A text of the user's is one value, whatever characters it holds.
  void add(const char* name, const CXString& value) {
    // Names are passed with their "=", which must stay as it is, so just the value is encoded.
    if (!value.isEmpty()) add(std::string(name) + encodedQueryValue(value.getUTF8String()));
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Type 0 is composite and type 1 separations. Any other type adds none of these items, and the
// rest of the query is still built.
void addOutputItems(const CPDFParameters& settings, CHTMLItems* items) {
  if (settings.m_outputType == 0) {
    static const char* const kColors[] = {"blackandwhite", "grayscale", "rgb", "cmyk", "devicen", "asis"};
    items->add("type=composite");
    items->add("mode=composite");
    items->add(std::string("produceblankpages=") + yesNo(settings.m_compositeColors & CPDFParameters::kBlankPages));
    // The blank pages bit must be masked out before the lookup: 0x80000003 taken whole would be
    // out of range and give "asis" instead of "rgb".
    items->add(std::string("printcolors=") + wordFor(settings.m_compositeColors & ~CPDFParameters::kBlankPages, kColors));
  } else if (settings.m_outputType == 1) {
    static const char* const kPlates[] = {"converttoprocess", "allprocessandspot", "usedprocessandspot"};
    items->add("type=separations");
    items->add("mode=separations");
    items->add(std::string("produceblankplates=") + yesNo(settings.m_plates & CPDFParameters::kBlankPages));
    items->add(std::string("plates=") + wordFor(settings.m_plates & ~CPDFParameters::kBlankPages, kPlates));
  }
}

}  // namespace

// The numbers have no value yet, so the assignment has to cover them all. A field missing from
// kSaveOrder would stay uninitialised in the copy.
CPDFParameters::CPDFParameters(const CPDFParameters& other) { *this = other; }

CPDFParameters& CPDFParameters::operator=(const CPDFParameters& other) {
  // Without this exit, assigning an object to itself would clear its explicit text below.
  if (this == &other) return *this;
  for (const tPDFItem& item : kSaveOrder) {
    if (item.text) this->*item.text = other.*item.text;
    else this->*item.number = other.*item.number;
  }
  m_explicitHTML = CXString();
  return *this;
}

void CPDFParameters::reset() {
  m_title = m_author = m_subject = m_keywords = m_explicitHTML = CXString();
  m_hyperlinks = m_embedAllFonts = m_subsetFonts = m_opi = 0;
  m_outputType = m_compositeColors = m_plates = m_registration = m_bleed = 0;
  m_subsetThreshold = 100;
}

bool CPDFParameters::equals(const CPDFParameters& other) const {
  return m_title == other.m_title && m_author == other.m_author && m_subject == other.m_subject &&
         m_keywords == other.m_keywords && m_hyperlinks == other.m_hyperlinks &&
         m_embedAllFonts == other.m_embedAllFonts && m_subsetFonts == other.m_subsetFonts &&
         m_subsetThreshold == other.m_subsetThreshold && m_opi == other.m_opi;
}

bool CPDFParameters::getHTMLParameters(CXString* text) const {
  if (!m_explicitHTML.isEmpty()) {
    *text = m_explicitHTML;
    return true;
  }
  CHTMLItems items;
  items.add("title=", m_title);
  items.add("author=", m_author);
  items.add("subject=", m_subject);
  items.add("keywords=", m_keywords);
  items.add(std::string("includehyperlinks=") + yesNo(m_hyperlinks & kIncludeHyperlinks));
  // The export items depend on the first bit: 0x8 alone yields just includehyperlinks=no, while
  // 0x9 also yields exportlistsasbookmarks=yes and "no" for the other two.
  if (m_hyperlinks & kIncludeHyperlinks) {
    items.add(std::string("exportlistsashyperlinks=") + yesNo(m_hyperlinks & kListsAsHyperlinks));
    items.add(std::string("exportindexesashyperlinks=") + yesNo(m_hyperlinks & kIndexesAsHyperlinks));
    items.add(std::string("exportlistsasbookmarks=") + yesNo(m_hyperlinks & kListsAsBookmarks));
  }
  items.add(std::string("embedallfonts=") + yesNo(m_embedAllFonts != 0));
  if (m_subsetFonts) items.add("subsetfontsbelow=" + std::to_string(int(m_subsetThreshold)));
  addOutputItems(*this, &items);
  static const char* const kBleed[] = {"symmetric", "asymmetric", "pageitemsonly"};
  static const char* const kRegistration[] = {"centered", "offcenter", "off"};
  items.add(std::string("bleed=") + wordFor(m_bleed, kBleed));
  items.add(std::string("registration=") + wordFor(m_registration, kRegistration));
  items.add(std::string("useopi=") + yesNo(m_opi & kUseOPI));
  if (m_opi & kUseOPI) {
    // kOmitTIFFAndEPS counts only together with kOmitTIFF: 0x3 gives "omittiff", 0x7
    // "omittiffandeps", but 0x5 "includeimages".
    const char* images = !(m_opi & kOmitTIFF) ? "includeimages" : !(m_opi & kOmitTIFFAndEPS) ? "omittiff" : "omittiffandeps";
    items.add(std::string("images=") + images);
  }
  *text = CXString(items.text().c_str());
  return true;
}

bool CPDFParameters::setHTMLParameters(const CXString& text) {
  m_explicitHTML = text;
  return true;
}

bool CPDFParameters::saveToPack(IPack** out) const {
  *out = nullptr;
  CInterfacePtr<IPack> pack;
  if (createRecPackInstance(&pack) != kcomSuccess) return false;
  for (const tPDFItem& item : kSaveOrder) {
    // The smart pointer still owns the pack here, so a partly filled pack is released and *out
    // stays null.
    if (!putItem(*this, item, pack)) return false;
  }
  *out = pack.detach();
  return true;
}

// A null pack is valid and yields the defaults. The reset must come first, because readItem leaves
// the field of an absent key alone and older values would otherwise show through.
bool CPDFParameters::initFromPack(IPack* pack) {
  reset();
  if (!pack) return true;
  for (const tPDFItem& item : kReadOrder) {
    if (!readItem(this, item, pack)) return false;
  }
  return true;
}
