// Font streams decoded once a document (PdfDecodedFonts.h).

#include "PdfDecodedFonts.h"

#include <poppler/Catalog.h>
#include <poppler/Dict.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
#include <poppler/Stream.h>
#include <poppler/XRef.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "PopplerMessages.h"

namespace {

// Forms within forms whose fonts are decoded ahead.
constexpr int kFormDepth = 2;
// The entries of a font that may name streams poppler reads whenever it
// makes the font: its map to Unicode, an embedded CMap as its encoding, a
// composite font's map of glyphs (an entry that names no stream is left).
constexpr const char* kFontStreams[] = {"ToUnicode", "Encoding", "CIDToGIDMap"};
// The entries of a font descriptor that name its embedded font file.
constexpr const char* kFontFiles[] = {"FontFile", "FontFile2", "FontFile3"};

// The decoded bytes all objects hold.
std::atomic<u64> g_heldBytes{0};

}  // namespace

CPdfDecodedFonts::~CPdfDecodedFonts() { g_heldBytes -= m_bytes; }

u64 CPdfDecodedFonts::heldBytes() { return g_heldBytes; }

bool CPdfDecodedFonts::reserve(u64 size) {
  if (m_bytes + size > kPdfMostDecodedFontBytes) return false;
  u64 held = g_heldBytes.load();
  do {
    if (held + size > kPdfMostHeldDecodedFontBytes) return false;
  } while (!g_heldBytes.compare_exchange_weak(held, held + size));
  m_bytes += size;
  return true;
}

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
  for (const char* key : kFontStreams) decodeStream(font.dictLookupNF(key));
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
  if (messages.count() != 0) return;
  std::unique_ptr<char[]> decoded(new (std::nothrow) char[std::max<size_t>(bytes.size(), 1)]);
  if (!decoded || !reserve(bytes.size())) return;
  std::copy(bytes.begin(), bytes.end(), decoded.get());
  Dict* const plain = stream.streamGetDict()->copy(xref);
  plain->remove("Filter");
  plain->remove("DecodeParms");
  plain->set("Length", Object(int(bytes.size())));
  Stream* const plainStream = new MemStream(decoded.get(), 0, Goffset(bytes.size()), Object(plain));
  const Object replaced(plainStream);
  xref->setModifiedObject(&replaced, ref.getRef());
  m_decoded.push_back(std::move(decoded));
}
