// Documents, their document element and namespaces, and the implementation
// object reached through the component registry.

#include "CDOMDocument.h"

#include <gtest/gtest.h>

#include "CDOMDocumentType.h"
#include "COrvanCOM.h"
#include "DOMTestSupport.h"
#include "IDOMAttr.h"
#include "IDOMCharacterData.h"
#include "IDOMDocumentType.h"
#include "IDOMElement.h"
#include "IDOMProcessingInstruction.h"
#include "OrvanComponentsTestSupport.h"
#include "xmlRead.h"

namespace {

// Checks documents in two ways: the first fixture creates CDOMDocument and its type directly, the
// second gets the implementation object through the component framework and lets it or the XML
// reader make them. Most checks compare the string from describe, which shows a whole tree at
// once, or compare interface pointers to prove that two calls gave the same object. The document
// element is followed through append, remove and replace, because it depends on the name in the
// document type. References are released in a set order so that the base TearDown can see what is
// left.
typedef CInterfacePtr<IDOMDocumentType> tTypeRef;

class DOMDocuments : public DOMTest {
 protected:
  void SetUp() override {
    // The type is made without an owner document and names "root", which decides the elements that
    // can become the document element in these tests.
    type = handOut<IDOMDocumentType>(new CDOMDocumentType(nullptr, "root", "", ""), IID_IDOMDocumentType);
    document = newDocument(type);
  }
  void TearDown() override {
    // The document is released before the test's reference to its type, and both before the base
    // TearDown, which checks that nothing is left alive.
    document = nullptr;
    type = nullptr;
    DOMTest::TearDown();
  }

  // The leading :: is needed: the member has the same name as the support function and would
  // otherwise hide it.
  tElementRef newElement(const char* name) { return ::newElement(document, name); }
  // The document element's name, or "none".
  std::string documentElement() {
    tElementRef element;
    return document->getDocumentElement(&element) == kcomSuccess ? nameOf(element) : "none";
  }

  tTypeRef type;
  tDocumentRef document;
};

TEST_F(DOMDocuments, TheDocumentElementIsTheFirstChildElementOfTheTypesName) {
  EXPECT_EQ("none", documentElement());
  ASSERT_EQ(kcomSuccess, document->appendChild(newElement("other")));
  EXPECT_EQ("none", documentElement());
  const tElementRef root = newElement("root");
  ASSERT_EQ(kcomSuccess, document->appendChild(root));
  EXPECT_EQ("root", documentElement());
  // A second child of the right name does not displace the first, which stays the document
  // element.
  ASSERT_EQ(kcomSuccess, document->appendChild(newElement("root")));
  tElementRef found;
  ASSERT_EQ(kcomSuccess, document->getDocumentElement(&found));
  EXPECT_EQ(static_cast<IDOMElement*>(root), static_cast<IDOMElement*>(found));

  // Removing it clears it; the next one of the name takes its place.
  ASSERT_EQ(kcomSuccess, document->removeChild(root));
  // The "root" appended second is still a child, yet it does not move up. Only an element appended
  // after the removal takes the place, which is why the next lines expect the newly made one.
  EXPECT_EQ("none", documentElement());
  const tElementRef second = newElement("root");
  ASSERT_EQ(kcomSuccess, document->appendChild(second));
  ASSERT_EQ(kcomSuccess, document->getDocumentElement(&found));
  EXPECT_EQ(static_cast<IDOMElement*>(second), static_cast<IDOMElement*>(found));
}

TEST_F(DOMDocuments, ReplacingTheDocumentElementKeepsTheNewOne) {
  const tElementRef root = newElement("root");
  ASSERT_EQ(kcomSuccess, document->appendChild(root));
  const tElementRef replacement = newElement("root");
  // A replacement both adds the new element and removes the old one. Removing the old document
  // element clears the entry, so this checks that the new one is recorded all the same.
  ASSERT_EQ(kcomSuccess, document->replaceChild(replacement, root));
  tElementRef found;
  ASSERT_EQ(kcomSuccess, document->getDocumentElement(&found));
  EXPECT_EQ(static_cast<IDOMElement*>(replacement), static_cast<IDOMElement*>(found));
  EXPECT_EQ("root", describe(document));
}

// Without a type there is no name to match, so even an element called "root" is only an ordinary
// child. The type and the implementation were not given either, and asking for them fails.
TEST_F(DOMDocuments, WithoutATypeThereIsNoDocumentElement) {
  const tDocumentRef untyped = newDocument();
  tElementRef root;
  ASSERT_EQ(kcomSuccess, untyped->createElement("root", &root));
  ASSERT_EQ(kcomSuccess, untyped->appendChild(root));
  tElementRef found;
  EXPECT_EQ(kcomFailure, untyped->getDocumentElement(&found));
  tTypeRef noType;
  EXPECT_EQ(kcomFailure, untyped->getDocType(&noType));
  CInterfacePtr<IDOMImplementation> implementation;
  EXPECT_EQ(kcomFailure, untyped->getImplementation(&implementation));
  EXPECT_EQ("root", describe(untyped));
}

TEST_F(DOMDocuments, NamespacesAreSharedPerURI) {
  tElementRef a, b, plain;
  ASSERT_EQ(kcomSuccess, document->createElementNS("urn:x", "a", &a));
  // The character # separates prefix and local name here, so "p#b" gives "b". A colon does not:
  // "c:d" stays whole as the local name.
  ASSERT_EQ(kcomSuccess, document->createElementNS("urn:x", "p#b", &b));
  ASSERT_EQ(kcomSuccess, document->createElementNS("", "c:d", &plain));
  CXString uri("?"), local;
  plain->getNamespaceURI(&uri);
  plain->getLocalName(&local);
  EXPECT_EQ("", utf8Of(uri));
  EXPECT_EQ("c:d", utf8Of(local));
  b->getNamespaceURI(&uri);
  b->getLocalName(&local);
  EXPECT_EQ("urn:x", utf8Of(uri));
  EXPECT_EQ("b", utf8Of(local));
}

TEST_F(DOMDocuments, OneNamespaceObjectPerURI) {
  // getNamespace is called on the class itself, so the test keeps the raw pointer. It stays valid
  // only as long as the reference in owned, which holds the document.
  CDOMDocument* const own = new CDOMDocument(nullptr, nullptr);
  const tDocumentRef owned = handOut<IDOMDocument>(own, IID_IDOMDocument);
  CInterfacePtr<IDOMNamespace> first, again, other;
  ASSERT_EQ(kcomSuccess, own->getNamespace("urn:x", &first));
  ASSERT_EQ(kcomSuccess, own->getNamespace("urn:x", &again));
  // URIs are compared with regard to case, so this one gets a namespace object of its own, with
  // its spelling kept.
  ASSERT_EQ(kcomSuccess, own->getNamespace("URN:X", &other));
  EXPECT_EQ(static_cast<IDOMNamespace*>(first), static_cast<IDOMNamespace*>(again));
  EXPECT_NE(static_cast<IDOMNamespace*>(first), static_cast<IDOMNamespace*>(other));
  CXString uri;
  other->getNamespaceURI(&uri);
  EXPECT_EQ("URN:X", utf8Of(uri));
}

TEST_F(DOMDocuments, FactoriesAndLeftOutOperations) {
  CInterfacePtr<IDOMAttr> attribute;
  ASSERT_EQ(kcomSuccess, document->createAttribute("a", &attribute));
  tDocumentRef owner;
  // An attribute created by the document reports no owner document, while the document reports
  // itself as its own owner.
  EXPECT_EQ(kcomFailure, attribute->getOwnerDocument(&owner));
  ASSERT_EQ(kcomSuccess, document->getOwnerDocument(&owner));
  EXPECT_EQ(static_cast<IDOMDocument*>(document), static_cast<IDOMDocument*>(owner));

  CInterfacePtr<IDOMProcessingInstruction> instruction;
  CInterfacePtr<IDOMEntityReference> reference;
  CInterfacePtr<IDOMDocumentFragment> fragment;
  CInterfacePtr<IDOMComment> comment;
  ASSERT_EQ(kcomSuccess, document->createProcessingInstruction("t", "d", &instruction));
  ASSERT_EQ(kcomSuccess, document->createEntityReference("ref", &reference));
  ASSERT_EQ(kcomSuccess, document->createDocumentFragment(&fragment));
  ASSERT_EQ(kcomSuccess, document->createComment("c", &comment));
  for (IDOMNode* node : std::initializer_list<IDOMNode*>{instruction, reference, fragment, comment}) {
    ASSERT_EQ(kcomSuccess, document->appendChild(node));
  }
  // The fragment was appended too, but it is empty and adds nothing to the description.
  EXPECT_EQ("<?t d?> ref <!--c-->", describe(document));

  // Puts an element in place that a search for "root" could find. The calls below still answer
  // that they are not implemented, and they leave their out-parameters null.
  document->appendChild(newElement("root"));
  CInterfacePtr<IDOMNodeList> list;
  tElementRef element;
  EXPECT_EQ(kcomNotImplemented, document->getElementsByTagName("root", &list));
  EXPECT_EQ(kcomNotImplemented, document->getElementsByTagNameNS("", "root", &list));
  EXPECT_EQ(kcomNotImplemented, document->getElementById("root", &element));
  EXPECT_EQ(kcomNotImplemented, document->importNode(document, 1));
  EXPECT_FALSE(list);
  EXPECT_FALSE(element);
}

TEST_F(DOMDocuments, AHeldElementKeepsItsDocument) {
  const tElementRef root = newElement("root");
  ASSERT_EQ(kcomSuccess, root->appendChild(newElement("child")));
  ASSERT_EQ(kcomSuccess, document->appendChild(root));
  // Kept only to compare addresses later. It holds no reference and must not be used for calls
  // once document is cleared.
  IDOMDocument* const documentPointer = document;
  document = nullptr;
  // In COM a result of 1 is S_FALSE: objects of the module are still alive, although the test now
  // holds only the element.
  EXPECT_EQ(1, DllCanUnloadNow());
  tNodeRef parent;
  // The element has lost its parent link but can still reach its document, and its own child is
  // untouched. Code that keeps an element past its document must not count on getParentNode.
  EXPECT_EQ(kcomFailure, root->getParentNode(&parent));
  tDocumentRef owner;
  ASSERT_EQ(kcomSuccess, root->getOwnerDocument(&owner));
  EXPECT_EQ(documentPointer, static_cast<IDOMDocument*>(owner));
  EXPECT_EQ("root(child)", describe(root));
}

// The nodes carry attributes, texts and namespaces, so a reference cycle between any of these and
// the document would keep objects alive. The local references end with the test body, before
// TearDown runs.
TEST_F(DOMDocuments, ReleasingAnIntactDocumentFreesEveryNode) {
  const tElementRef root = newElement("root");
  ASSERT_EQ(kcomSuccess, root->setAttributeNS("urn:a", "p#lang", "en"));
  ASSERT_EQ(kcomSuccess, root->setAttribute("id", "1"));
  for (const char* name : {"a", "b", "c"}) {
    tElementRef child;
    ASSERT_EQ(kcomSuccess, document->createElementNS("urn:b", name, &child));
    ASSERT_EQ(kcomSuccess, child->setAttribute("n", name));
    CInterfacePtr<IDOMText> text;
    ASSERT_EQ(kcomSuccess, document->createTextNode(name, &text));
    ASSERT_EQ(kcomSuccess, child->appendChild(text));
    ASSERT_EQ(kcomSuccess, root->appendChild(child));
  }
  ASSERT_EQ(kcomSuccess, document->appendChild(root));
  // A namespace URI stands in braces before the name, attributes in brackets in the order they
  // were set, children in parentheses and text in quotes. Elements created with a URI show it,
  // while root has none.
  EXPECT_EQ("root[{urn:a}p#lang=en,id=1]({urn:b}a[n=a]('a') {urn:b}b[n=b]('b') {urn:b}c[n=c]('c'))",
            describe(document));
  // TearDown checks that releasing the document freed every object.
}

// The rule holds for an element and for another document as the parent. The counts show that the
// refused calls did not add the child before failing.
TEST_F(DOMDocuments, ADocumentIsNoChild) {
  const tElementRef element = newElement("e");
  EXPECT_EQ(kcomFailure, element->appendChild(document));
  const tDocumentRef other = newDocument();
  EXPECT_EQ(kcomFailure, document->appendChild(other));
  EXPECT_EQ(0u, childCount(element));
  EXPECT_EQ(0u, childCount(document));
}

// ---- Through the registry: the module's implementation object

class DOMImplementation : public OrvanComponentsTest {
 protected:
  void SetUp() override {
    // The base SetUp has to run before the framework is asked for the class. If the ASSERT fails,
    // GoogleTest does not run the test body, so the tests need not check the pointer.
    OrvanComponentsTest::SetUp();
    ASSERT_EQ(kcomSuccess, comGetFramework()->CoCreateInstance(CLSID_CDOMImplementation, IID_IDOMImplementation,
                                                               reinterpret_cast<void**>(&implementation)));
  }

  CInterfacePtr<IDOMImplementation> implementation;
};

TEST_F(DOMImplementation, MakesDocumentsAndTypes) {
  int has = 7;
  // The call itself succeeds; the answer is in has, and it is 0 for both features asked about.
  // Callers must not read the result code as a yes.
  EXPECT_EQ(kcomSuccess, implementation->hasFeature("Core", "2.0", &has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(kcomSuccess, implementation->hasFeature("XML", "1.0", &has));
  EXPECT_EQ(0, has);

  tDocumentRef document;
  // The URI and the name given here create no root element: the new document has no children and
  // no document element until the caller appends one.
  ASSERT_EQ(kcomSuccess, implementation->createDocument("urn:x", "root", nullptr, &document));
  int children = 7;
  document->hasChildNodes(&children);
  EXPECT_EQ(0, children);
  tElementRef element;
  EXPECT_EQ(kcomFailure, document->getDocumentElement(&element));
  CInterfacePtr<IDOMImplementation> maker;
  ASSERT_EQ(kcomSuccess, document->getImplementation(&maker));
  void* same = nullptr;
  // Both pointers are asked for under the same interface, so equal addresses mean the same object.
  // The result is a raw pointer, and its reference has to be released by hand.
  ASSERT_EQ(kcomSuccess, maker->QueryInterface(IID_IDOMImplementation, &same));
  EXPECT_EQ(static_cast<void*>(implementation), same);
  static_cast<IUnknown*>(same)->Release();

  tTypeRef type;
  ASSERT_EQ(kcomSuccess, implementation->createDocumentType("root", "pub", "sys", &type));
  tDocumentRef typed;
  // The document gets its type from the third argument. The element is then found by the type's
  // name, "root", although the name passed here is empty.
  ASSERT_EQ(kcomSuccess, implementation->createDocument("", "", type, &typed));
  ASSERT_EQ(kcomSuccess, typed->createElement("root", &element));
  ASSERT_EQ(kcomSuccess, typed->appendChild(element));
  tElementRef documentElement;
  EXPECT_EQ(kcomSuccess, typed->getDocumentElement(&documentElement));
  // The type is not a child and belongs to no document.
  EXPECT_EQ("root", describe(typed));
  tDocumentRef owner;
  EXPECT_EQ(kcomFailure, type->getOwnerDocument(&owner));
}

TEST_F(DOMImplementation, TheXMLReaderBuildsTheExpectedTree) {
  // Each piece of the input tests one rule of the reader: the two xmlns declarations do not appear
  // as attributes, &amp; becomes &, CDATA stays a node of its own, and the comment before the root
  // element is a child of the document. The DOCTYPE is not a child and is read through getDocType
  // instead.
  const std::string xml =
      "<?xml version=\"1.0\"?>"
      "<!DOCTYPE doc PUBLIC \"-//pub\" \"doc.dtd\">"
      "<!-- before -->"
      "<doc xmlns=\"urn:d\" xmlns:m=\"urn:m\" id=\"1\" m:kind=\"k\">"
      "<m:item>one &amp; two</m:item>"
      "<![CDATA[<raw>]]>"
      "<!-- inside -->"
      "<empty/>"
      "</doc>";
  tDocumentRef document;
  ASSERT_EQ(1, xmlBufferToDocument(xml.data(), u32(xml.size()), &document));
  EXPECT_EQ(
      "<!-- before --> {urn:d}doc[id=1,{urn:m}kind=k]({urn:m}item('one & two') <![CDATA[<raw>]]> "
      "<!-- inside --> {urn:d}empty)",
      describe(document));
  tTypeRef type;
  ASSERT_EQ(kcomSuccess, document->getDocType(&type));
  CXString text;
  type->getName(&text);
  EXPECT_EQ("doc", utf8Of(text));
  type->getPublicId(&text);
  EXPECT_EQ("-//pub", utf8Of(text));
  type->getSystemId(&text);
  EXPECT_EQ("doc.dtd", utf8Of(text));
  // Elements carry their local names, so the type's name finds the root.
  tElementRef root;
  ASSERT_EQ(kcomSuccess, document->getDocumentElement(&root));
  CXString value;
  // The attribute is found by URI and local name. The prefix m from the input is not needed and
  // does not show in the description above either.
  ASSERT_EQ(kcomSuccess, root->getAttributeNS("urn:m", "kind", &value));
  EXPECT_EQ("k", utf8Of(value));
}

}  // namespace
