// The tree operations, names and release rule that every DOM node shares.

#include "CDOMNode.h"

#include <gtest/gtest.h>

#include "CDOMAttr.h"
#include "CDOMCharacterData.h"
#include "CDOMDocumentFragment.h"
#include "CDOMDocumentType.h"
#include "CDOMNamespace.h"
#include "DOMTestSupport.h"
#include "IDOMElement.h"

namespace {

// Exercises the child list shared by the node kinds: appending, inserting, replacing and removing,
// then name splitting, fragments and the way trees are freed. Trees are built from short named
// nodes, so their state can be compared as a string such as "A,B", with the count checked beside
// it. Ownership is tested by dropping references in a chosen order and then looking at what
// survives, through links that must now fail or through DllCanUnloadNow. For that reason a helper
// that kept a stray reference would change the results.
class DOMNodes : public DOMTest {
 protected:
  void SetUp() override { document = newStandInDocument(); }
  void TearDown() override {
    document = nullptr;
    DOMTest::TearDown();
  }

  tNodeRef named(const char* name) { return newNamedNode(document, name); }
  // A node holding children of these names.
  tNodeRef parentOf(const char* name, std::initializer_list<const char*> children) {
    tNodeRef parent = named(name);
    // EXPECT is used because ASSERT can only stand in a function returning void. Appending in list
    // order makes {"A", "B"} read as "A,B".
    for (const char* child : children) EXPECT_EQ(kcomSuccess, parent->appendChild(named(child)));
    return parent;
  }
  tNodeRef child(IDOMNode* parent, unsigned index) {
    tNodeRef out;
    CInterfacePtr<IDOMNodeList> list;
    parent->getChildNodes(&list);
    // An index out of range is recorded as a test failure, and the caller then gets the empty
    // pointer.
    EXPECT_EQ(kcomSuccess, list->item(index, &out));
    return out;
  }
  static tNodeRef parentOfNode(IDOMNode* node) {
    tNodeRef parent;
    // The result code is ignored: for a node without a parent the pointer stays empty, which the
    // callers test with EXPECT_FALSE.
    node->getParentNode(&parent);
    return parent;
  }

  tDocumentRef document;
};

TEST_F(DOMNodes, AppendingMovesANodeAndKeepsTheLastChildInPlace) {
  const tNodeRef first = parentOf("P", {"A", "B"});
  const tNodeRef second = parentOf("Q", {"C"});
  const tNodeRef a = child(first, 0);

  // The node still hangs below the first parent. Appending must unlink it there before linking it
  // here, or both lists would claim it.
  EXPECT_EQ(kcomSuccess, second->appendChild(a));
  EXPECT_EQ("B", childNames(first));
  EXPECT_EQ(1u, childCount(first));
  EXPECT_EQ("C,A", childNames(second));
  EXPECT_EQ(static_cast<IDOMNode*>(second), static_cast<IDOMNode*>(parentOfNode(a)));

  // Appending the last child again changes nothing.
  EXPECT_EQ(kcomSuccess, second->appendChild(a));
  EXPECT_EQ("C,A", childNames(second));
  EXPECT_EQ(2u, childCount(second));
  // A middle child moved to the end.
  const tNodeRef c = child(second, 0);
  // C is the first of two here, so the move has to change the first link as well as the last one.
  EXPECT_EQ(kcomSuccess, second->appendChild(c));
  EXPECT_EQ("A,C", childNames(second));
  tNodeRef last;
  ASSERT_EQ(kcomSuccess, second->getLastChild(&last));
  EXPECT_EQ(static_cast<IDOMNode*>(c), static_cast<IDOMNode*>(last));
}

TEST_F(DOMNodes, InsertBeforeAReferenceThatIsNoChildAppends) {
  const tNodeRef parent = parentOf("P", {"A", "B"});
  const tNodeRef b = child(parent, 1);
  EXPECT_EQ(kcomSuccess, parent->insertBefore(named("X"), b));
  // Inserting before the first child must replace the parent's first link: A,X,B becomes Y,A,X,B.
  EXPECT_EQ(kcomSuccess, parent->insertBefore(named("Y"), child(parent, 0)));
  EXPECT_EQ("Y,A,X,B", childNames(parent));

  const tNodeRef stranger = named("S");
  // The reference belongs to no list of this parent, yet the call succeeds and the new node goes
  // to the end.
  EXPECT_EQ(kcomSuccess, parent->insertBefore(named("Z"), stranger));
  EXPECT_EQ("Y,A,X,B,Z", childNames(parent));
  EXPECT_EQ(5u, childCount(parent));

  // A node cannot be its own reference, and there must be a node to insert. Both are refused
  // before the list changes, as the unchanged order shows.
  EXPECT_EQ(kcomFailure, parent->insertBefore(b, b));
  EXPECT_EQ(kcomFailure, parent->insertBefore(nullptr, b));
  EXPECT_EQ("Y,A,X,B,Z", childNames(parent));
}

TEST_F(DOMNodes, ReplaceChild) {
  const tNodeRef parent = parentOf("P", {"A", "B", "C"});
  const tNodeRef b = child(parent, 1);
  EXPECT_EQ(kcomSuccess, parent->replaceChild(named("X"), b));
  EXPECT_EQ("A,X,C", childNames(parent));
  EXPECT_EQ(3u, childCount(parent));
  // The replaced node is detached.
  EXPECT_FALSE(parentOfNode(b));

  // An old child that is no child: the new one is appended.
  EXPECT_EQ(kcomSuccess, parent->replaceChild(named("Y"), b));
  // By now `b` has been replaced and is a stranger, so there is nothing to take out and the list
  // grows from three to four.
  EXPECT_EQ("A,X,C,Y", childNames(parent));
  // A null or identical new child changes nothing.
  EXPECT_EQ(kcomSuccess, parent->replaceChild(nullptr, child(parent, 0)));
  const tNodeRef a = child(parent, 0);
  // Replacing a node by itself succeeds, whereas insertBefore with the same node twice fails.
  EXPECT_EQ(kcomSuccess, parent->replaceChild(a, a));
  EXPECT_EQ("A,X,C,Y", childNames(parent));
}

TEST_F(DOMNodes, RemovingTheOnlyChildClearsBothLinks) {
  const tNodeRef parent = parentOf("P", {"A"});
  const tNodeRef a = child(parent, 0);
  EXPECT_EQ(kcomSuccess, parent->removeChild(a));
  // A real node serves as the marker. `out` is a raw copy without a reference, so it can be
  // compared safely after the failing calls.
  tNodeRef untouched = named("U");
  IDOMNode* out = untouched;
  // Both ends are checked, because removing the sole child has to clear the first link and the
  // last link alike.
  EXPECT_EQ(kcomFailure, parent->getFirstChild(&out));
  EXPECT_EQ(kcomFailure, parent->getLastChild(&out));
  EXPECT_EQ(static_cast<IDOMNode*>(untouched), out);
  int has = 7;
  EXPECT_EQ(kcomSuccess, parent->hasChildNodes(&has));
  EXPECT_EQ(0, has);
  EXPECT_EQ(0u, childCount(parent));
  // Not a child any more.
  EXPECT_EQ(kcomFailure, parent->removeChild(a));
  EXPECT_EQ(kcomFailure, parent->removeChild(nullptr));
}

TEST_F(DOMNodes, RemovingFromADetachedParentKeepsItsOtherChildren) {
  // The parent is held once, by this test, and by its children's links.
  const tNodeRef parent = parentOf("P", {"A", "B", "C"});
  // The only outside reference to B is the temporary from child(), gone at the end of this
  // statement. The parent must neither go with it nor lose A and C.
  EXPECT_EQ(kcomSuccess, parent->removeChild(child(parent, 1)));
  EXPECT_EQ("A,C", childNames(parent));
  EXPECT_EQ(2u, childCount(parent));
}

TEST_F(DOMNodes, ItemStaysWithinTheChildren) {
  const tNodeRef parent = parentOf("P", {"A", "B"});
  CInterfacePtr<IDOMNodeList> list;
  ASSERT_EQ(kcomSuccess, parent->getChildNodes(&list));
  tNodeRef item;
  EXPECT_EQ(kcomSuccess, list->item(1, &item));
  EXPECT_EQ("B", nameOf(item));
  // Two children give valid indexes 0 and 1, so 2 is the first one refused.
  EXPECT_EQ(kcomFailure, list->item(2, &item));
  // The largest unsigned value: a bounds test written as index + 1 would wrap to 0 and let it
  // through.
  EXPECT_EQ(kcomFailure, list->item(0xFFFFFFFFu, &item));
  // The list is live.
  EXPECT_EQ(kcomSuccess, parent->appendChild(named("C")));
  EXPECT_EQ(kcomSuccess, list->item(2, &item));

  const tNodeRef empty = named("E");
  CInterfacePtr<IDOMNodeList> emptyList;
  ASSERT_EQ(kcomSuccess, empty->getChildNodes(&emptyList));
  // An empty parent still hands out a list; it is the item lookup that fails, already at index 0.
  EXPECT_EQ(kcomFailure, emptyList->item(0, &item));
}

TEST_F(DOMNodes, RefusedChildren) {
  const tNodeRef parent = parentOf("P", {"A"});
  const tNodeRef a = child(parent, 0);
  // An attribute has no document and takes no children.
  const tNodeRef attribute =
      handOut<IDOMNode>(new CDOMAttr(nullptr, "name", CXString(), nullptr, 0, nullptr), IID_IDOMNode);
  EXPECT_EQ(kcomFailure, parent->appendChild(attribute));
  const tNodeRef attributeOfDocument =
      handOut<IDOMNode>(new CDOMAttr(document, "name", "value", nullptr, 0, nullptr), IID_IDOMNode);
  // This attribute does have a document, the same as the child's, so the refusal comes from the
  // attribute kind itself.
  EXPECT_EQ(kcomFailure, attributeOfDocument->appendChild(named("X")));
  int has = 7;
  attributeOfDocument->hasChildNodes(&has);
  EXPECT_EQ(0, has);
  // A document type belongs to no document.
  const tNodeRef type = handOut<IDOMNode>(new CDOMDocumentType(nullptr, "doc", "", ""), IID_IDOMNode);
  EXPECT_EQ(kcomFailure, parent->appendChild(type));
  // The refusal holds in both directions: a document type is neither accepted as a child here nor
  // takes one.
  EXPECT_EQ(kcomFailure, type->appendChild(named("X")));
  // A node of another document.
  const tDocumentRef other = newStandInDocument();
  EXPECT_EQ(kcomFailure, parent->appendChild(newNamedNode(other, "O")));
  // A node cannot go below itself.
  EXPECT_EQ(kcomFailure, a->appendChild(parent));
  EXPECT_EQ(kcomFailure, parent->appendChild(parent));
  // After all these refusals the tree is as it was, so a failed call must not have unlinked or
  // linked anything first.
  EXPECT_EQ("A", childNames(parent));
  EXPECT_EQ(0u, childCount(a));
}

// A namespace object for `uri`, holding the only reference.
CInterfacePtr<IDOMNamespace> newNamespace(const char* uri) {
  // The new object starts with a reference of its own. The query adds the caller's, and only then
  // is the first one released; the other order would free the object before it was handed out.
  CDOMNamespace* const ns = new CDOMNamespace(uri);
  CInterfacePtr<IDOMNamespace> out;
  ns->ExternalQueryInterface(IID_IDOMNamespace, reinterpret_cast<void**>(&out));
  ns->ExternalRelease();
  return out;
}

struct tNames {
  std::string uri, prefix, localName;
};

tNames namesOf(IDOMNode* node) {
  // The "?" marks show whether a getter wrote at all: a node without names must succeed and
  // replace them with empty strings.
  CXString uri("?"), prefix("?"), localName("?");
  EXPECT_EQ(kcomSuccess, node->getNamespaceURI(&uri));
  EXPECT_EQ(kcomSuccess, node->getPrefix(&prefix));
  EXPECT_EQ(kcomSuccess, node->getLocalName(&localName));
  return {utf8Of(uri), utf8Of(prefix), utf8Of(localName)};
}

TEST_F(DOMNodes, NamesSplitAtTheNumberSignOnly) {
  const auto ns = newNamespace("urn:example");
  const tNodeRef hashed =
      handOut<IDOMNode>(new CDOMAttr(nullptr, "pre#local#more", CXString(), ns, 0, nullptr), IID_IDOMNode);
  // Only the first "#" separates: "pre" comes before it and "local#more", with its second "#",
  // stays whole.
  const tNames split = namesOf(hashed);
  EXPECT_EQ("urn:example", split.uri);
  EXPECT_EQ("pre", split.prefix);
  EXPECT_EQ("local#more", split.localName);

  const tNodeRef colon =
      handOut<IDOMNode>(new CDOMAttr(nullptr, "pre:local", CXString(), nullptr, 0, nullptr), IID_IDOMNode);
  const tNames whole = namesOf(colon);
  EXPECT_EQ("", whole.uri);
  EXPECT_EQ("", whole.prefix);
  // A colon is an ordinary character here, so the complete name becomes the local name and the
  // prefix is empty.
  EXPECT_EQ("pre:local", whole.localName);
  CXString name;
  colon->getNodeName(&name);
  EXPECT_EQ("pre:local", utf8Of(name));

  // Only elements and attributes answer names.
  const tNodeRef reference = named("a#b");
  // The name holds a "#", but this kind does not answer names, so prefix and local name are empty
  // all the same.
  const tNames none = namesOf(reference);
  EXPECT_EQ("", none.prefix);
  EXPECT_EQ("", none.localName);
  const tNodeRef text = handOut<IDOMNode>(new CDOMText(document, "words"), IID_IDOMNode);
  EXPECT_EQ("", namesOf(text).localName);
}

TEST_F(DOMNodes, OperationsLeftOut) {
  const tNodeRef node = named("N");
  tNodeRef untouched = named("U");
  IDOMNode* out = untouched;
  // An operation that is left out reports so and does not touch the output argument.
  EXPECT_EQ(kcomNotImplemented, node->cloneNode(1, &out));
  EXPECT_EQ(static_cast<IDOMNode*>(untouched), out);
  // This one reports success, so a caller cannot tell from the code that it is among the
  // operations left out.
  EXPECT_EQ(kcomSuccess, node->normalize());
  int supported = 7;
  EXPECT_EQ(kcomSuccess, node->isSupported("Core", "2.0", &supported));
  EXPECT_EQ(0, supported);

  // Attributes belong to elements only.
  IDOMNamedNodeMap* attributes = reinterpret_cast<IDOMNamedNodeMap*>(&out);
  // Here the pointer is cleared, unlike with cloneNode above, while hasAttributes below leaves its
  // flag at 7.
  EXPECT_EQ(kcomNoInterface, node->getAttributes(&attributes));
  EXPECT_EQ(nullptr, attributes);
  int has = 7;
  EXPECT_EQ(kcomNoInterface, node->hasAttributes(&has));
  EXPECT_EQ(7, has);
}

// The node's owner document, without a reference (null when it fails).
IDOMDocument* ownerOf(IDOMNode* node) {
  // The reference ends with this function, so the returned pointer is good for comparing while the
  // caller keeps the document alive.
  tDocumentRef owner;
  node->getOwnerDocument(&owner);
  return owner;
}

TEST_F(DOMNodes, OwnerDocuments) {
  // A document names itself as its owner document.
  EXPECT_EQ(static_cast<IDOMDocument*>(document), ownerOf(document));
  const tNodeRef parent = parentOf("P", {"A"});
  const tNodeRef a = child(parent, 0);
  ASSERT_EQ(kcomSuccess, document->appendChild(parent));
  EXPECT_EQ(static_cast<IDOMDocument*>(document), ownerOf(a));
  EXPECT_EQ(kcomSuccess, parent->removeChild(a));
  // Leaving the tree does not change which document a node belongs to.
  EXPECT_EQ(static_cast<IDOMDocument*>(document), ownerOf(a));
}

// ---- Document fragments

class DOMFragments : public DOMNodes {
 protected:
  void SetUp() override {
    // The base goes first, since the fragment and the named nodes are created for its document.
    DOMNodes::SetUp();
    fragment = handOut<IDOMNode>(new CDOMDocumentFragment(document), IID_IDOMNode);
    for (const char* name : {"A", "B", "C"}) EXPECT_EQ(kcomSuccess, fragment->appendChild(named(name)));
    target = parentOf("E", {"X"});
  }
  void TearDown() override {
    // These references are released before the base drops the document and the usage count is
    // looked at.
    fragment = nullptr;
    target = nullptr;
    DOMNodes::TearDown();
  }

  tNodeRef fragment;
  tNodeRef target;
};

TEST_F(DOMFragments, InsertingMovesTheChildrenInOrder) {
  struct tCase {
    const char* operation;
    const char* expected;
  };
  for (const tCase& c : {tCase{"append", "X,A,B,C"}, tCase{"insert", "A,B,C,X"}, tCase{"replace", "A,B,C"}}) {
    // The framework has already run SetUp once; running it again gives each case fresh trees,
    // because the previous case emptied the fragment. Assigning the members lets go of the old
    // trees.
    SetUp();
    const tNodeRef x = child(target, 0);
    // Held as a std::string so that == compares characters; two const char* would compare
    // addresses.
    const std::string operation = c.operation;
    const tResultCode code = operation == "append"   ? target->appendChild(fragment)
                             : operation == "insert" ? target->insertBefore(fragment, x)
                                                     : target->replaceChild(fragment, x);
    EXPECT_EQ(kcomSuccess, code) << operation;
    EXPECT_EQ(c.expected, childNames(target)) << operation;
    // Names are single letters with commas between them: "X,A,B,C" has 7 characters, 7 / 2 + 1 =
    // 4, and "A,B,C" gives 5 / 2 + 1 = 3.
    EXPECT_EQ(std::string(c.expected).size() / 2 + 1, childCount(target)) << operation;
    EXPECT_EQ("", childNames(fragment)) << operation;
    EXPECT_EQ(0u, childCount(fragment)) << operation;
    tNodeRef moved;
    ASSERT_EQ(kcomSuccess, target->getFirstChild(&moved));
    // The moved node must name its new parent, not the fragment it came from.
    EXPECT_EQ(static_cast<IDOMNode*>(target), static_cast<IDOMNode*>(parentOfNode(moved)));
  }
}

TEST_F(DOMFragments, EmptyAndForeignFragments) {
  ASSERT_EQ(kcomSuccess, target->appendChild(fragment));
  // Empty now: inserting it again changes nothing.
  EXPECT_EQ(kcomSuccess, target->appendChild(fragment));
  EXPECT_EQ("X,A,B,C", childNames(target));

  const tDocumentRef other = newStandInDocument();
  const tNodeRef foreign = handOut<IDOMNode>(new CDOMDocumentFragment(other), IID_IDOMNode);
  EXPECT_EQ(kcomSuccess, foreign->appendChild(newNamedNode(other, "F")));
  // A fragment of another document is refused as a whole: the target gains nothing and the
  // fragment keeps F.
  EXPECT_EQ(kcomFailure, target->appendChild(foreign));
  EXPECT_EQ("X,A,B,C", childNames(target));
  EXPECT_EQ("F", childNames(foreign));
}

// ---- Release

TEST_F(DOMNodes, ReleasingAnIntactTreeFreesEveryNode) {
  const tNodeRef top = parentOf("T", {"A", "B"});
  // C with its own children goes below A, so the tree to be freed has siblings as well as depth.
  ASSERT_EQ(kcomSuccess, child(top, 0)->appendChild(parentOf("C", {"D", "E"})));
  ASSERT_EQ(kcomSuccess, document->appendChild(top));
  ASSERT_EQ(kcomSuccess, document->appendChild(handOut<IDOMNode>(new CDOMText(document, "tail"), IID_IDOMNode)));
  // Everything is released at TearDown: the usage count must return to 0.
}

TEST_F(DOMNodes, AHeldNodeKeepsItsSubtreeAndItsDocument) {
  // Not const, because the test drops it halfway while `held` lives on.
  tNodeRef top = parentOf("T", {"A", "B"});
  const tNodeRef held = parentOf("C", {"D", "E"});
  ASSERT_EQ(kcomSuccess, child(top, 1)->appendChild(held));
  ASSERT_EQ(kcomSuccess, document->appendChild(top));
  // A plain pointer without a reference, kept only to recognise the document later.
  IDOMDocument* const documentPointer = document;
  document = nullptr;
  // Releasing the document's last outside reference does not free it yet.
  EXPECT_EQ(1, DllCanUnloadNow());
  // This drops the last outside hold on the upper part. T, A and B can go, and `held` becomes a
  // root with its children D and E intact.
  top = nullptr;

  EXPECT_EQ("D,E", childNames(held));
  EXPECT_FALSE(parentOfNode(held));
  tDocumentRef owner;
  ASSERT_EQ(kcomSuccess, held->getOwnerDocument(&owner));
  // The document is still the same object, so a held node keeps it alive without any other client
  // reference.
  EXPECT_EQ(documentPointer, static_cast<IDOMDocument*>(owner));
}

// A chain of `depth` nested nodes under a new top node, built from the
// bottom so that each insertion is cheap; `deepest` receives the innermost.
tNodeRef deepChain(IDOMDocument* document, int depth, tNodeRef& deepest) {
  tNodeRef top = newNamedNode(document, "leaf");
  // The leaf is the first node made and stays the innermost, as later nodes are put above it. A
  // depth of 3 gives three "level" nodes over one leaf.
  deepest = top;
  for (int level = 0; level < depth; ++level) {
    tNodeRef parent = newNamedNode(document, "level");
    // A failed append yields an empty pointer, which the callers catch with ASSERT_TRUE.
    if (parent->appendChild(top) != kcomSuccess) return tNodeRef();
    top = parent;
  }
  return top;
}

TEST_F(DOMNodes, DeepTreesComeApartOnAFixedStack) {
  // Deep enough to rule out freeing by recursion: even 32 bytes of stack per level would come to
  // about 9.6 MB.
  constexpr int kDepth = 300000;
  tNodeRef deepest;
  tNodeRef top = deepChain(document, kDepth, deepest);
  ASSERT_TRUE(top);
  ASSERT_EQ(kcomSuccess, document->appendChild(top));
  top = nullptr;
  deepest = nullptr;
  // The two node references went first, so the document's is the last one, and releasing it has to
  // take the whole chain along.
  document = nullptr;
  // 0 means that no object of the library is in use any more, so no node of the chain was missed.
  EXPECT_EQ(0, DllCanUnloadNow());

  // The innermost node held by a client survives the rest.
  document = newStandInDocument();
  top = deepChain(document, kDepth, deepest);
  ASSERT_TRUE(top);
  ASSERT_EQ(kcomSuccess, document->appendChild(top));
  // This time `deepest` is kept, so everything above it must be freed while the leaf is cut loose,
  // as its missing parent shows.
  top = nullptr;
  document = nullptr;
  EXPECT_FALSE(parentOfNode(deepest));
  tDocumentRef owner;
  // The document is still reachable although the 300000 levels between it and the leaf are gone.
  EXPECT_EQ(kcomSuccess, deepest->getOwnerDocument(&owner));
}

}  // namespace
