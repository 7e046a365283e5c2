// Reading hand-written record and map files (UserRecordUtils.h).

#include "UserRecordUtils.h"

#include <cctype>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FieldIdentifiers.h"
#include "IAssetAccess.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IDOMNode.h"
#include "IDataStream.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

// Recognizes an XML user record and gives access to its parts: a cheap look at the first bytes
// comes before the parse, then the root element's name is checked. From the root, callers can map
// element names to field GUIDs and collect the text of a node. Functions returning int give 1 for
// success and 0 for failure, and set their output only on success.
constexpr char kRootName[] = "VelmoraUserRecord";

// Holds the GUID's address, so the table does not depend on when the GUID itself is initialized.
struct tRecordElement {
  const char* name;
  const _GUID* field;
};

// Compared ignoring case; the first match wins.
const tRecordElement kElements[] = {
    {"LoginName", &g_fidLoginName},
    {"FirstName", &g_fidFirstName},
    {"MiddleName", &g_fidMiddleName},
    {"LastName", &g_fidLastName},
    {"JobTitle", &g_fidJobTitle},
    {"Company", &g_fidCompany},
    {"Street", &g_fidStreet},
    {"City", &g_fidCity},
    {"ZipCode", &g_fidZIPCode},
    {"Country", &g_fidCountry},
    {"OfficePhone", &g_fidOfficePhone},
    {"OfficeFAX", &g_fidOfficeFax},
    {"HomePhone", &g_fidHomePhone},
    {"HomeFAX", &g_fidHomeFax},
    {"MobilePhone", &g_fidMobilePhone},
    {"E-MailAddress", &g_fidEmailAddress},
    {"ShippingAddress", &g_fidShippingAddress},
    {"BillingAddress", &g_fidBillingAddress},
    {"Group", &g_fidGroup},
    {"Description", &g_fidDescription},
};

}  // namespace

// The declaration must start at byte 0, so leading blanks or a byte order mark fail. More than 5
// bytes are required: a stream holding just "<?xml" is refused. The read position is moved and not
// restored.
int xusrQuickTest(IDataStream* stream) {
  u64 size = 0;
  char head[5];
  if (!stream || stream->getSize(&size) != kcomSuccess || size <= sizeof head || stream->setPos(0) != kcomSuccess ||
      stream->read(head, sizeof head) != kcomSuccess) {
    return 0;
  }
  // The cast matters because tolower is undefined for negative values, which a plain char above
  // 0x7F can have.
  const auto is = [](char c, char lower) { return std::tolower(static_cast<unsigned char>(c)) == lower; };
  return head[0] == '<' && head[1] == '?' && is(head[2], 'x') && is(head[3], 'm') && is(head[4], 'l');
}

// Joins the values of the direct children in order, so "Smith " followed by a CDATA section "& Co"
// gives "Smith & Co". A node without children gives an empty text and success.
int xusrGetChildText(IDOMNode* node, CXString* text) {
  CXString joined;
  CInterfacePtr<IDOMNode> child;
  if (node->getFirstChild(&child) != kcomSuccess) child = nullptr;
  while (child) {
    CXString value;
    if (child->getNodeValue(&value) != kcomSuccess) return 0;
    joined = joined + value;
    CInterfacePtr<IDOMNode> next;
    // A failure here counts as the end of the list, while an unreadable value above fails the
    // whole call.
    if (child->getNextSibling(&next) != kcomSuccess) next = nullptr;
    child = next;
  }
  *text = joined;
  return 1;
}

int xusrGetRecordRoot(IAssetAccess* asset, int compact, IDOMElement** root) {
  CInterfacePtr<IDataStream> stream;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> element;
  CXString name;
  // Each step relies on the one before it, and the quick test spares other files the parse. The
  // caller receives its own reference to the root and must release it.
  if (!asset || asset->getDataStream(0, &stream) != kcomSuccess || !stream || !xusrQuickTest(stream) ||
      !xmlStreamToDocument(stream, &document) || (compact && !xmlCompactNode(document)) ||
      !xmlGetFirstElement(document, &element) || element->getTagName(&name) != kcomSuccess ||
      !name.equals(CXString(kRootName), kStringCompareIgnoreCase)) {
    return 0;
  }
  *root = element.detach();
  return 1;
}

// The whole name has to match: "homefax" finds g_fidHomeFax, "Phone" finds nothing and gives null.
// The result points at a shared global and is not the caller's to free.
const _GUID* xusrFieldOfElement(const CXString& name) {
  for (const tRecordElement& element : kElements)
    if (name.equals(CXString(element.name), kStringCompareIgnoreCase)) return element.field;
  return nullptr;
}
