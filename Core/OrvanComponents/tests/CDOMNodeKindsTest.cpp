// The node kinds other than elements and documents: the interfaces each
// answers, attributes, document types, entity references, entities,
// notations and processing instructions.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CDOMAttr.h"
#include "CDOMCharacterData.h"
#include "CDOMDocument.h"
#include "CDOMDocumentFragment.h"
#include "CDOMDocumentType.h"
#include "CDOMElement.h"
#include "CDOMProcessingInstruction.h"
#include "DOMTestSupport.h"
#include "IDOMAttr.h"
#include "IDOMElement.h"

namespace {

// Creates the node kinds directly from their classes and checks which interfaces they answer and
// how their properties read and write. interfacesOf() walks the table of interface ids and turns
// the accepted ones into one string, so a kind's whole set is compared at once. textOf() folds a
// result code and a text into one value, which lets a test tell an empty string from a failed
// call. The nodes go through handOut, and the references it returns have to be gone before the
// base TearDown.
struct tInterface {
  const char* name;
  const _GUID* iid;
};

// The order here is the order of names in the expected strings of
// EachKindAnswersExactlyItsInterfaces, so moving a row changes those too. An interface added to a
// node class is noticed by that test only once it has a row here.
const tInterface kDOMInterfaces[] = {
    {"Node", &IID_IDOMNode},
    {"NodePrivate", &IID_IDOMNodePrivate},
    {"NodeList", &IID_IDOMNodeList},
    {"NamedNodeMap", &IID_IDOMNamedNodeMap},
    {"Element", &IID_IDOMElement},
    {"Attr", &IID_IDOMAttr},
    {"CharacterData", &IID_IDOMCharacterData},
    {"Text", &IID_IDOMText},
    {"CDATASection", &IID_IDOMCDATASection},
    {"Comment", &IID_IDOMComment},
    {"Document", &IID_IDOMDocument},
    {"DocumentPrivate", &IID_IDOMDocumentPrivate},
    {"DocumentType", &IID_IDOMDocumentType},
    {"DocumentTypePrivate", &IID_IDOMDocumentTypePrivate},
    {"EntityReference", &IID_IDOMEntityReference},
    {"Entity", &IID_IDOMEntity},
    {"Notation", &IID_IDOMNotation},
    {"ProcessingInstruction", &IID_IDOMProcessingInstruction},
    {"DocumentFragment", &IID_IDOMDocumentFragment},
    {"Namespace", &IID_IDOMNamespace},
    {"Implementation", &IID_IDOMImplementation},
};

// The names of the DOM interfaces that `node` answers, in the order above;
// an interface it refuses must come back null with kcomNoInterface.
std::string interfacesOf(IUnknown* node) {
  std::string names;
  for (const tInterface& i : kDOMInterfaces) {
    // Starts non-null on purpose: a refusal that forgot to clear the pointer would leave this
    // address behind and fail the null check below.
    void* out = &names;
    const tResultCode code = node->QueryInterface(*i.iid, &out);
    if (code == kcomSuccess) {
      // The blank goes in only between names: "Node" first, then "Node NodePrivate", with none at
      // either end.
      names += names.empty() ? i.name : std::string(" ") + i.name;
      // A successful query hands over a reference; without this release the node would outlive the
      // test.
      static_cast<IUnknown*>(out)->Release();
    } else {
      EXPECT_EQ(kcomNoInterface, code) << i.name;
      EXPECT_EQ(nullptr, out) << i.name;
    }
  }
  return names;
}

// The text comes by reference because callers write textOf(x->getName(&text), text): it is read in
// here, after the call has filled it, whichever argument is evaluated first.
std::string textOf(tResultCode code, const CXString& text) { return code == kcomSuccess ? utf8Of(text) : "failed"; }

class DOMNodeKinds : public DOMTest {
 protected:
  void SetUp() override { document = newStandInDocument(); }
  void TearDown() override {
    // The document is dropped before the base class runs, so that it does not count as still in
    // use.
    document = nullptr;
    DOMTest::TearDown();
  }
  tDocumentRef document;
};

TEST_F(DOMNodeKinds, EachKindAnswersExactlyItsInterfaces) {
  // These three are common to all the kinds below and come first in the table, so each expectation
  // only adds its own names.
  const std::string node = "Node NodePrivate NodeList";
  // Each case holds a factory rather than a node, so a node is made only when its turn comes and
  // is gone before the next one.
  struct tCase {
    std::function<CDOMNode*(IDOMDocument*)> make;
    std::string expected;
  };
  // The character data rows show the layering: a CDATA section also answers Text, whereas a
  // comment answers CharacterData but not Text. An element is the only kind that answers
  // NamedNodeMap.
  const tCase cases[] = {
      {[](IDOMDocument* d) { return new CDOMElement(d, "e", nullptr); }, node + " NamedNodeMap Element"},
      {[](IDOMDocument*) { return new CDOMDocument(nullptr, nullptr); }, node + " Document DocumentPrivate"},
      {[](IDOMDocument* d) { return new CDOMAttr(d, "a", "v", nullptr, 0, nullptr); }, node + " Attr"},
      {[](IDOMDocument* d) { return new CDOMText(d, "t"); }, node + " CharacterData Text"},
      {[](IDOMDocument* d) { return new CDOMCDATASection(d, "t"); }, node + " CharacterData Text CDATASection"},
      {[](IDOMDocument* d) { return new CDOMComment(d, "t"); }, node + " CharacterData Comment"},
      {[](IDOMDocument*) { return new CDOMDocumentType(nullptr, "d", "p", "s"); },
       node + " DocumentType DocumentTypePrivate"},
      {[](IDOMDocument* d) { return new CDOMEntityReference(d, "e"); }, node + " EntityReference"},
      {[](IDOMDocument* d) { return new CDOMEntity(d, "p", "s", "n"); }, node + " Entity"},
      {[](IDOMDocument* d) { return new CDOMNotation(d, "p", "s"); }, node + " Notation"},
      {[](IDOMDocument* d) { return new CDOMProcessingInstruction(d, "t", "d"); }, node + " ProcessingInstruction"},
      {[](IDOMDocument* d) { return new CDOMDocumentFragment(d); }, node + " DocumentFragment"},
  };
  for (const tCase& c : cases) {
    const tNodeRef node = handOut<IDOMNode>(c.make(document), IID_IDOMNode);
    EXPECT_EQ(c.expected, interfacesOf(node));
    // Every part answers IUnknown with the node part.
    void* unknown = nullptr;
    // COM identity rests on this: clients compare IUnknown pointers to learn whether two
    // interfaces belong to one object.
    ASSERT_EQ(kcomSuccess, node->QueryInterface(IID_IUnknown, &unknown));
    // Both sides are compared as void*, so it is the plain addresses that must match.
    EXPECT_EQ(static_cast<void*>(static_cast<IDOMNode*>(node)), unknown);
    static_cast<IUnknown*>(unknown)->Release();
  }
}

TEST_F(DOMNodeKinds, Attributes) {
  const CInterfacePtr<IDOMAttr> attribute =
      handOut<IDOMAttr>(new CDOMAttr(nullptr, "name", CXString(), nullptr, 0, nullptr), IID_IDOMAttr);
  CXString text;
  EXPECT_EQ("name", textOf(attribute->getName(&text), text));
  EXPECT_EQ("name", textOf(attribute->getNodeName(&text), text));
  // An empty value is a successful answer; a failure would read "failed" here.
  EXPECT_EQ("", textOf(attribute->getValue(&text), text));
  int specified = 7;
  attribute->isSpecified(&specified);
  EXPECT_EQ(0, specified);
  // A marker address that is only compared, showing that a missing owner element leaves the output
  // argument alone.
  IDOMElement* untouched = reinterpret_cast<IDOMElement*>(&specified);
  IDOMElement* element = untouched;
  EXPECT_EQ(kcomFailure, attribute->getOwnerElement(&element));
  EXPECT_EQ(untouched, element);

  ASSERT_EQ(kcomSuccess, attribute->setValue("one"));
  // Value and node value are one piece of data: what either setter stores, the other getter
  // returns.
  EXPECT_EQ("one", textOf(attribute->getNodeValue(&text), text));
  ASSERT_EQ(kcomSuccess, attribute->setNodeValue("two"));
  EXPECT_EQ("two", textOf(attribute->getValue(&text), text));

  tDocumentRef owner;
  // The attribute was made with a null document, and this is reported as a failure rather than as
  // success with a null pointer.
  EXPECT_EQ(kcomFailure, attribute->getOwnerDocument(&owner));
  tNodeRef parent;
  EXPECT_EQ(kcomFailure, attribute->getParentNode(&parent));
}

TEST_F(DOMNodeKinds, DocumentTypes) {
  const CInterfacePtr<IDOMDocumentType> type =
      handOut<IDOMDocumentType>(new CDOMDocumentType(nullptr, "html", "", ""), IID_IDOMDocumentType);
  CXString text;
  // Starts as a different kind, so the check fails if getNodeType writes nothing.
  tDOMNodeType nodeType = kDOMElementNode;
  type->getNodeType(&nodeType);
  EXPECT_EQ(kDOMDocumentTypeNode, nodeType);
  EXPECT_EQ("html", textOf(type->getName(&text), text));
  EXPECT_EQ("html", textOf(type->getNodeName(&text), text));
  EXPECT_EQ("", textOf(type->getNodeValue(&text), text));
  EXPECT_EQ("", textOf(type->getPublicId(&text), text));
  EXPECT_EQ("", textOf(type->getSystemId(&text), text));
  EXPECT_EQ("", textOf(type->getInternalSubset(&text), text));
  IDOMNamedNodeMap* untouched = reinterpret_cast<IDOMNamedNodeMap*>(&text);
  IDOMNamedNodeMap* map = untouched;
  // Neither map is available, and both calls must leave the pointer as it was; one comparison
  // after them covers the two.
  EXPECT_EQ(kcomFailure, type->getEntities(&map));
  EXPECT_EQ(kcomFailure, type->getNotations(&map));
  EXPECT_EQ(untouched, map);
  tDocumentRef owner;
  EXPECT_EQ(kcomFailure, type->getOwnerDocument(&owner));

  // The setters live on a separate interface of the same object, so the changes made through it
  // are read back through `type`.
  CInterfacePtr<IDOMDocumentTypePrivate> setters;
  ASSERT_EQ(kcomSuccess, type->QueryInterface(IID_IDOMDocumentTypePrivate, reinterpret_cast<void**>(&setters)));
  setters->setName("svg");
  setters->setPublicId("-//public");
  setters->setSystemId("system.dtd");
  setters->setInternalSubset("<!ENTITY x 'y'>");
  EXPECT_EQ("svg", textOf(type->getName(&text), text));
  // The node name follows setName, since both getters report the same name.
  EXPECT_EQ("svg", textOf(type->getNodeName(&text), text));
  EXPECT_EQ("-//public", textOf(type->getPublicId(&text), text));
  EXPECT_EQ("system.dtd", textOf(type->getSystemId(&text), text));
  EXPECT_EQ("<!ENTITY x 'y'>", textOf(type->getInternalSubset(&text), text));
  // The node value is storage of its own: it is empty until set, and none of the setters above is
  // needed for it.
  ASSERT_EQ(kcomSuccess, type->setNodeValue("kept"));
  EXPECT_EQ("kept", textOf(type->getNodeValue(&text), text));
}

TEST_F(DOMNodeKinds, EntityReferencesEntitiesAndNotations) {
  const tNodeRef reference = newNamedNode(document, "pre#ref:x");
  CXString text;
  // The name comes back whole, "#" and ":" included, and the local name stays empty: this kind
  // does not split its name.
  EXPECT_EQ("pre#ref:x", textOf(reference->getNodeName(&text), text));
  EXPECT_EQ("", textOf(reference->getNodeValue(&text), text));
  EXPECT_EQ("", textOf(reference->getLocalName(&text), text));
  const tNodeRef child = handOut<IDOMNode>(new CDOMText(document, "t"), IID_IDOMNode);
  // Unlike an attribute, an entity reference accepts children.
  EXPECT_EQ(kcomSuccess, reference->appendChild(child));
  EXPECT_EQ(1u, childCount(reference));

  const CInterfacePtr<IDOMEntity> entity =
      handOut<IDOMEntity>(new CDOMEntity(document, "pub", "sys", "gif"), IID_IDOMEntity);
  // The three getters read distinct texts, so swapped constructor arguments would be noticed.
  EXPECT_EQ("pub", textOf(entity->getPublicId(&text), text));
  EXPECT_EQ("sys", textOf(entity->getSystemId(&text), text));
  EXPECT_EQ("gif", textOf(entity->getNotationName(&text), text));
  const CInterfacePtr<IDOMNotation> notation =
      handOut<IDOMNotation>(new CDOMNotation(document, "pub", "sys"), IID_IDOMNotation);
  // A notation is built from its two identifiers alone, so its node name is empty, yet the call
  // succeeds.
  EXPECT_EQ("", textOf(notation->getNodeName(&text), text));
  EXPECT_EQ("sys", textOf(notation->getSystemId(&text), text));
}

TEST_F(DOMNodeKinds, ProcessingInstructions) {
  const CInterfacePtr<IDOMProcessingInstruction> instruction = handOut<IDOMProcessingInstruction>(
      new CDOMProcessingInstruction(document, "xml-stylesheet", "href=\"a.css\""), IID_IDOMProcessingInstruction);
  CXString text;
  EXPECT_EQ("xml-stylesheet", textOf(instruction->getTarget(&text), text));
  EXPECT_EQ("xml-stylesheet", textOf(instruction->getNodeName(&text), text));
  EXPECT_EQ("href=\"a.css\"", textOf(instruction->getNodeValue(&text), text));
  EXPECT_EQ("", textOf(instruction->getLocalName(&text), text));
  CXString data("new data");
  ASSERT_EQ(kcomSuccess, instruction->setData(data));
  // Data and node value are the same text under two names; the next lines check the opposite
  // direction.
  EXPECT_EQ("new data", textOf(instruction->getNodeValue(&text), text));
  ASSERT_EQ(kcomSuccess, instruction->setNodeValue("other"));
  EXPECT_EQ("other", textOf(instruction->getData(&text), text));

  // Empty strings are accepted at construction and read back as empty, not as failures.
  const CInterfacePtr<IDOMProcessingInstruction> empty = handOut<IDOMProcessingInstruction>(
      new CDOMProcessingInstruction(document, "", ""), IID_IDOMProcessingInstruction);
  EXPECT_EQ("", textOf(empty->getTarget(&text), text));
  EXPECT_EQ("", textOf(empty->getData(&text), text));
}

}  // namespace
