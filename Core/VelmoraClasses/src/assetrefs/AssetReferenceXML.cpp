// The XML form of asset references (CAssetReference.h) and the documents
// that carry references as text (AssetReferenceDocuments.h).

#include <new>

#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IPack.h"
#include "VelmoraNamespaces.h"
#include "assetrefs/AssetReferenceDocuments.h"
#include "comsComponentsFactory.h"
#include "session/ComponentResult.h"
#include "session/DocumentText.h"
#include "uerErrors.h"
#include "xmlDOMUtils.h"
#include "xmlRead.h"

namespace {

constexpr char kRootName[] = "ASSET_REFERENCE";
constexpr char kDeclarationStart[] = "<?xml";
constexpr char kDeclarationEnd[] = "?>";
// Whatever encoding a text declares, it is held as UTF-16 here.
constexpr char kUTF16Declaration[] = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>";
constexpr unsigned short kByteOrderMark = 0xFEFF;
constexpr int kMalformed = 1003;

typedef CCthLockGuard<CCthRecursiveLock> tGuard;

// The pack element: the first element inside the document element, or
// inside the document when it has none; 1003 when there is none.
int packElementOf(IDOMDocument* document, IDOMElement** element) {
  CInterfacePtr<IDOMElement> root;
  int found = 0;
  {
    CuerSilentScope silent;
    if (comFailed(document->getDocumentElement(&root))) root = nullptr;
    found = root ? xmlGetFirstElement(root, element) : xmlGetFirstElement(document, element);
  }
  return found && *element ? 1 : uerNoError(kMalformed);
}

}  // namespace

bool isReferenceDocumentText(const CXString& text) {
  return text.startsWith(CXString(kDeclarationStart), kStringCompareExact);
}

int newReferenceDocument(IDOMDocument** document, IDOMElement** root) {
  CInterfacePtr<IDOMDocument> made;
  CInterfacePtr<IDOMElement> element;
  if (!xmlCreateNewDocumentOfType(CXString(kRootName), CXString(), CXString(), &made) ||
      !succeeded(made->createElementNS(CXString(kAssetReferenceNamespace), CXString(kRootName), &element)) ||
      !succeeded(made->appendChild(element)))
    return 0;
  *document = made.detach();
  *root = element.detach();
  return 1;
}

int appendPackElement(IDOMDocument* document, IDOMElement* root, IPack* pack) {
  CInterfacePtr<IDOMNode> packNode;
  return succeeded(pack->saveToDOMNode(document, &packNode)) && succeeded(root->appendChild(packNode));
}

int referenceDocumentText(IDOMDocument* document, CXString* text) {
  CXString written;
  if (!xmlBeautifyNode(document) || !documentText(document, &written)) return 0;
  if (written.length() > 1 && written.charAt(0) == kByteOrderMark) written = written.substring(1, written.length() - 1);
  *text = written;
  return 1;
}

int parseReferenceDocument(const CXString& text, IDOMDocument** document) {
  const int32 end = text.indexOf(CXString(kDeclarationEnd));
  if (end < 0) return uerNoError(kMalformed);
  const u32 rest = u32(end) + 2;
  CXString declared(kUTF16Declaration);
  declared.append(text.substring(rest, text.length() - rest));
  return xmlBufferToDocument(declared.getUCharPtrReadOnlyTerminated(), declared.length() * 2, document);
}

int packOfElement(IDOMElement* element, IPack** pack) {
  CInterfacePtr<IPack> made;
  if (!succeeded(createListPackInstance(&made))) return 0;
  // The pack reader fails on a foreign element without saying why.
  if (!succeeded(made->loadFromDOMNode(element))) return uerNoError(kMalformed);
  *pack = made.detach();
  return 1;
}

int CAssetReference::getAsXML(CXString* xml) {
  tGuard guard(m_lock);
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  return getAsPack(&pack) && newReferenceDocument(&document, &root) && appendPackElement(document, root, pack) &&
         referenceDocumentText(document, xml);
}

int CAssetReference::newObject(CVelmoraSession* session, const CXString& text, const CXString& setName,
                               CAssetReference** out) {
  *out = nullptr;
  if (!isReferenceDocumentText(text))
    return handOutValue(
        new (std::nothrow) CAssetReference(),
        [&](CAssetReference* made) { return made->initializeFromPath(session, text, setName); }, out);
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> element;
  CInterfacePtr<IPack> pack;
  return parseReferenceDocument(text, &document) && packElementOf(document, &element) &&
         packOfElement(element, &pack) && newObject(session, pack, setName, out);
}

int CAssetReference::newObject(CVelmoraSession* session, IPack* pack, const CXString& setName, CAssetReference** out) {
  *out = nullptr;
  CXString resolved;
  if (!session || !session->getAppEnv(setName, CXString(), 0, 0, &resolved, nullptr)) return 0;
  return handOutValue(
      new (std::nothrow) CAssetReference(),
      [&](CAssetReference* made) { return made->initialize(session, session, resolved) && made->initializeFromPack(pack); },
      out);
}
