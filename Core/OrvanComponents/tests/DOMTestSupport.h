// What the DOM tests share: node objects made by their constructors (the
// DOM classes are compiled into the test program), a stand-in document to
// own them, short descriptions of a node's children, and a fixture that
// checks that every node a test made is gone again.

#ifndef ORVANCOMPONENTS_TESTS_DOM_TEST_SUPPORT_H
#define ORVANCOMPONENTS_TESTS_DOM_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

#include "CDOMNode.h"
#include "CInterfacePtr.h"
#include "IDOMDocument.h"
#include "IDOMElement.h"
#include "OrvanModule.h"
#include "TestStrings.h"

typedef CInterfacePtr<IDOMNode> tNodeRef;
typedef CInterfacePtr<IDOMDocument> tDocumentRef;
typedef CInterfacePtr<IDOMElement> tElementRef;

// `node`, just constructed with its creation reference, as its interface
// `iid`, holding the only reference.
template <class Interface>
CInterfacePtr<Interface> handOut(CDOMNode* node, const _GUID& iid) {
  CInterfacePtr<Interface> out;
  EXPECT_EQ(kcomSuccess, CDOMNode::handOut(node, iid, reinterpret_cast<void**>(&out)));
  return out;
}

// A document that only owns nodes: its factories are not provided.
tDocumentRef newStandInDocument();

// A document constructed directly, with `type` (may be null) and no
// implementation object.
tDocumentRef newDocument(IDOMDocumentType* type = nullptr);

// A new element of `document` named `name`.
tElementRef newElement(IDOMDocument* document, const char* name);

// An entity reference of `document` named `name`: a plain node that takes
// children, as IDOMNode.
tNodeRef newNamedNode(IDOMDocument* document, const char* name);

// The names of the node's children in order, joined by ",", walked by the
// sibling links; "!" marks a child whose previous-sibling link is wrong.
std::string childNames(IDOMNode* node);

// The node's child count through its child list.
unsigned childCount(IDOMNode* node);

// The node's name (its value for nodes without a name).
std::string nameOf(IDOMNode* node);

// A compact form of the tree under `node`: an element as its name, with
// "{uri}" before it when it has a namespace, its attributes in brackets and
// its children in parentheses; text as "'text'", CDATA as "<![CDATA[...]]>",
// comments as "<!--...-->", processing instructions as "<?target data?>",
// other kinds as their name. A document is its children.
std::string describe(IDOMNode* node);

// The DOM objects of the test program are all gone when a test ends: its
// module usage count is back to 0.
class DOMTest : public ::testing::Test {
 protected:
  void TearDown() override { EXPECT_EQ(0, DllCanUnloadNow()) << "DOM objects left alive"; }
};

#endif  // ORVANCOMPONENTS_TESTS_DOM_TEST_SUPPORT_H
