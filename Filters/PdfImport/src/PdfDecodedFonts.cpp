// Font streams decoded once a document (PdfDecodedFonts.h).

#include "PdfDecodedFonts.h"

#include <poppler/Catalog.h>
#include <poppler/Dict.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/Stream.h>
#include <poppler/XRef.h>

#include <algorithm>
#include <new>

#include "PopplerMessages.h"

namespace {

// Forms within forms whose fonts are decoded ahead.
constexpr int kFormDepth = 2;
// The entries of a font descriptor and a font that name streams poppler
// reads whenever it makes the font.
constexpr const char* kFontFiles[] = {"FontFile", "FontFile2", "FontFile3"};

}  // namespace

bool CPdfDecodedFonts::firstSight(const Object& ref) {
  return !ref.isRef() || m_seen.insert(ref.getRef()).second;
}

void CPdfDecodedFonts::decodePage(PDFDoc& document, int number) {
  m_document = &document;
  XRef* const xref = document.getXRef();
  if (!xref || xref->isEncrypted() || m_bytes >= kPdfMostDecodedFontBytes) return;
  Page* const page = document.getCatalog()->getPage(number);
  if (page) decodeResources(page->getResourceDict(), kFormDepth);
}

void CPdfDecodedFonts::decodeResources(Dict* resources, int depth) {
  if (!resources) return;
  XRef* const xref = m_document->getXRef();
  const Object fonts = resources->lookup("Font");
  if (fonts.isDict()) {
    for (int i = 0; i < fonts.dictGetLength(); ++i) {
      const Object& font = fonts.dictGetValNF(i);
      if (firstSight(font)) decodeFont(font.fetch(xref), 1);
    }
  }
  if (depth == 0) return;
  const Object forms = resources->lookup("XObject");
  if (!forms.isDict()) return;
  for (int i = 0; i < forms.dictGetLength(); ++i) {
    const Object& form = forms.dictGetValNF(i);
    if (!form.isRef() || !firstSight(form)) continue;
    const Object object = form.fetch(xref);
    if (!object.isStream() || !object.streamGetDict()->lookup("Subtype").isName("Form")) continue;
    Object inner = object.streamGetDict()->lookup("Resources");
    if (inner.isDict()) decodeResources(inner.getDict(), depth - 1);
  }
}

void CPdfDecodedFonts::decodeFont(const Object& font, int depth) {
  if (!font.isDict()) return;
  decodeStream(font.dictLookupNF("ToUnicode"));
  const Object descriptor = font.dictLookup("FontDescriptor");
  if (descriptor.isDict()) {
    for (const char* key : kFontFiles) decodeStream(descriptor.dictLookupNF(key));
  }
  // A composite font's glyphs are its one descendant's.
  if (depth == 0) return;
  const Object descendants = font.dictLookup("DescendantFonts");
  if (descendants.isArray() && descendants.arrayGetLength() >= 1) {
    const Object& descendant = descendants.arrayGetNF(0);
    if (firstSight(descendant)) decodeFont(descendant.fetch(m_document->getXRef()), depth - 1);
  }
}

void CPdfDecodedFonts::decodeStream(const Object& ref) {
  if (!ref.isRef() || !firstSight(ref) || m_bytes >= kPdfMostDecodedFontBytes) return;
  XRef* const xref = m_document->getXRef();
  Object stream = ref.fetch(xref);
  if (!stream.isStream()) return;
  // A damaged stream stays as it is: each reading reports it then, as it
  // did before.
  CPopplerMessages messages;
  std::vector<unsigned char> bytes;
  try {
    bytes = stream.getStream()->toUnsignedChars();
  } catch (const std::bad_alloc&) {
    return;
  }
  stream.streamClose();
  if (messages.count() != 0 || m_bytes + bytes.size() > kPdfMostDecodedFontBytes) return;
  std::unique_ptr<char[]> decoded(new (std::nothrow) char[std::max<size_t>(bytes.size(), 1)]);
  if (!decoded) return;
  std::copy(bytes.begin(), bytes.end(), decoded.get());
  Dict* const plain = stream.streamGetDict()->copy(xref);
  plain->remove("Filter");
  plain->remove("DecodeParms");
  plain->set("Length", Object(int(bytes.size())));
  Stream* const plainStream = new MemStream(decoded.get(), 0, Goffset(bytes.size()), Object(plain));
  const Object replaced(plainStream);
  xref->setModifiedObject(&replaced, ref.getRef());
  m_bytes += bytes.size();
  m_decoded.push_back(std::move(decoded));
}
