// The XML form of asset references (CAssetReference.h).

#include <new>

#include "CAssetReference.h"
#include "CCthLockGuard.h"
#include "CVelmoraSession.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "IPack.h"
#include "VelmoraNamespaces.h"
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

int CAssetReference::getAsXML(CXString* xml) {
  tGuard guard(m_lock);
  CInterfacePtr<IPack> pack;
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> root;
  CInterfacePtr<IDOMNode> packNode;
  CXString text;
  if (!getAsPack(&pack) || !xmlCreateNewDocumentOfType(CXString(kRootName), CXString(), CXString(), &document) ||
      !succeeded(document->createElementNS(CXString(kAssetReferenceNamespace), CXString(kRootName), &root)) ||
      !succeeded(document->appendChild(root)) || !succeeded(pack->saveToDOMNode(document, &packNode)) ||
      !succeeded(root->appendChild(packNode)) || !xmlBeautifyNode(document) || !documentText(document, &text))
    return 0;
  if (text.length() > 1 && text.charAt(0) == kByteOrderMark) text = text.substring(1, text.length() - 1);
  *xml = text;
  return 1;
}

int CAssetReference::readXML(const CXString& text) {
  const int32 end = text.indexOf(CXString(kDeclarationEnd));
  if (end < 0) return uerNoError(kMalformed);
  const u32 rest = u32(end) + 2;
  CXString declared(kUTF16Declaration);
  declared.append(text.substring(rest, text.length() - rest));
  CInterfacePtr<IDOMDocument> document;
  CInterfacePtr<IDOMElement> element;
  CInterfacePtr<IPack> pack;
  if (!xmlBufferToDocument(declared.getUCharPtrReadOnlyTerminated(), declared.length() * 2, &document) ||
      !packElementOf(document, &element) || !succeeded(createListPackInstance(&pack)))
    return 0;
  // The pack reader fails on a foreign element without saying why.
  if (!succeeded(pack->loadFromDOMNode(element))) return uerNoError(kMalformed);
  return initializeFromPack(pack);
}

int CAssetReference::newObject(CVelmoraSession* session, const CXString& text, const CXString& setName,
                               CAssetReference** out) {
  *out = nullptr;
  // Making a reference from a path comes with the resolution of
  // references.
  if (!text.startsWith(CXString(kDeclarationStart), kStringCompareExact)) return uerNoError(int(kcomNotImplemented));
  CXString resolved;
  if (!session || !session->getAppEnv(setName, CXString(), 0, 0, &resolved, nullptr)) return 0;
  return handOutValue(
      new (std::nothrow) CAssetReference(),
      [&](CAssetReference* made) { return made->initialize(session, session, resolved) && made->readXML(text); }, out);
}
