// Elements and their attribute maps.

#include "CDOMElement.h"

#include <gtest/gtest.h>

#include "CDOMAttr.h"
#include "DOMTestSupport.h"
#include "IDOMAttr.h"
#include "IDOMCharacterData.h"

namespace {

// Checks how an element stores its attributes: their order, replacement by name, namespaces, and
// who owns an attribute node. The fixture takes one element and its attribute map up front, so
// changes made through the element are read back through the map by count(), through the element
// by value(), or as one string by describe(). The tests also pin what a failed call does to its
// output argument, since callers see a difference between "left alone" and "set to null".
// References must be dropped before the base TearDown, where the usage count is checked.
typedef CInterfacePtr<IDOMAttr> tAttrRef;

class DOMElements : public DOMTest {
 protected:
  void SetUp() override {
    document = newDocument();
    element = newElement("e");
    // The map is fetched while the element has no attributes, so later counts are right only if it
    // is a live view rather than a snapshot.
    ASSERT_EQ(kcomSuccess, element->getAttributes(&map));
  }
  void TearDown() override {
    // The fixture's own references go first, because one still held here would show up in the base
    // class as an object that was not freed.
    map = nullptr;
    element = nullptr;
    document = nullptr;
    DOMTest::TearDown();
  }

  // The leading :: is needed: inside the class the plain name finds this one-argument member and
  // hides the free function.
  tElementRef newElement(const char* name) { return ::newElement(document, name); }
  unsigned count() {
    // If getNumEntries wrote nothing, 99 would come back and fail the comparison, where a start of
    // 0 could pass for an empty map.
    unsigned entries = 99;
    map->getNumEntries(&entries);
    return entries;
  }
  std::string value(const char* name) {
    // The result code is dropped, so a failed lookup shows as the text "untouched", which differs
    // from an attribute that exists with an empty value.
    CXString text("untouched");
    element->getAttribute(name, &text);
    return utf8Of(text);
  }

  tDocumentRef document;
  tElementRef element;
  CInterfacePtr<IDOMNamedNodeMap> map;
};

TEST_F(DOMElements, SettingANameTwiceKeepsOneAttributeWithTheSecondValue) {
  ASSERT_EQ(kcomSuccess, element->setAttribute("a", "1"));
  tAttrRef first;
  ASSERT_EQ(kcomSuccess, element->getAttributeNode("a", &first));
  ASSERT_EQ(kcomSuccess, element->setAttribute("b", "2"));
  ASSERT_EQ(kcomSuccess, element->setAttribute("a", "3"));
  EXPECT_EQ(2u, count());
  EXPECT_EQ("3", value("a"));
  // Replacing does not reuse the old position: a=1,b=2 loses its first entry and the new a=3 joins
  // at the end.
  EXPECT_EQ("e[b=2,a=3]", describe(element));
  // The replaced node left the map.
  tNodeRef sibling;
  EXPECT_EQ(kcomFailure, first->getNextSibling(&sibling));
  EXPECT_EQ(kcomFailure, first->getPreviousSibling(&sibling));
  CXString old;
  // The replaced node still reads "1", so the second setAttribute put in a new node instead of
  // changing the one held here.
  first->getValue(&old);
  EXPECT_EQ("1", utf8Of(old));

  // The same for a name holding "#": it is found by its local name.
  ASSERT_EQ(kcomSuccess, element->setAttribute("p#x", "4"));
  ASSERT_EQ(kcomSuccess, element->setAttribute("p#x", "5"));
  // The entries are now b, a and x; a second x from the repeated call would make four.
  EXPECT_EQ(3u, count());
  EXPECT_EQ("5", value("x"));
  EXPECT_EQ("untouched", value("p#x"));
}

TEST_F(DOMElements, AttributesKeepTheirOrder) {
  for (const char* name : {"one", "two", "three"}) ASSERT_EQ(kcomSuccess, element->setAttribute(name, name));
  tNodeRef item;
  ASSERT_EQ(kcomSuccess, map->item(0, &item));
  EXPECT_EQ("one", nameOf(item));
  // With three entries this asks for index 2, the last valid one; index 3 below is the first that
  // is refused.
  ASSERT_EQ(kcomSuccess, map->item(count() - 1, &item));
  EXPECT_EQ("three", nameOf(item));
  EXPECT_EQ(kcomFailure, map->item(3, &item));

  // Removing the first makes the second the first.
  tAttrRef removed;
  ASSERT_EQ(kcomSuccess, element->removeAttribute("one", &removed));
  EXPECT_EQ("one", nameOf(removed));
  tNodeRef sibling;
  EXPECT_EQ(kcomFailure, removed->getNextSibling(&sibling));
  EXPECT_EQ(2u, count());
  ASSERT_EQ(kcomSuccess, map->item(0, &item));
  EXPECT_EQ("two", nameOf(item));
  // The new head must have lost its link back to the removed node, not just moved to index 0.
  EXPECT_EQ(kcomFailure, item->getPreviousSibling(&sibling));
  // And the middle one.
  ASSERT_EQ(kcomSuccess, element->setAttribute("four", "4"));
  // Here "three" sits between "two" and "four", so both neighbours have to be joined to each
  // other.
  ASSERT_EQ(kcomSuccess, element->removeAttribute("three", &removed));
  EXPECT_EQ("e[two=two,four=4]", describe(element));
}

TEST_F(DOMElements, MissingAttributes) {
  EXPECT_EQ("untouched", value("none"));
  CXString text("untouched");
  EXPECT_EQ(kcomFailure, element->getAttribute("none", &text));
  // 7 is neither answer, so the 0 below must have been written. Asking about a missing name
  // succeeds, while fetching it fails.
  int has = 7;
  EXPECT_EQ(kcomSuccess, element->hasAttribute("none", &has));
  EXPECT_EQ(0, has);
  // An address that is only compared and not followed. It shows that the failing calls leave the
  // caller's pointer alone instead of clearing it.
  IDOMAttr* untouched = reinterpret_cast<IDOMAttr*>(&has);
  IDOMAttr* attr = untouched;
  EXPECT_EQ(kcomFailure, element->removeAttribute("none", &attr));
  EXPECT_EQ(kcomFailure, element->getAttributeNode("none", &attr));
  EXPECT_EQ(untouched, attr);
  IDOMNode* node = nullptr;
  EXPECT_EQ(kcomFailure, map->getNamedItem("none", &node));
  EXPECT_EQ(kcomFailure, map->removeNamedItem("none", &node));
  EXPECT_EQ(kcomFailure, map->item(0, &node));
  EXPECT_EQ(nullptr, node);
}

TEST_F(DOMElements, PlainNamesSeeOnlyAttributesWithoutNamespace) {
  ASSERT_EQ(kcomSuccess, element->setAttributeNS("urn:a", "lang", "en"));
  EXPECT_EQ("untouched", value("lang"));
  CXString text;
  ASSERT_EQ(kcomSuccess, element->getAttributeNS("urn:a", "lang", &text));
  EXPECT_EQ("en", utf8Of(text));
  int has = 7;
  element->hasAttributeNS("urn:a", "lang", &has);
  EXPECT_EQ(1, has);

  // An attribute of the same local name without namespace is another one.
  ASSERT_EQ(kcomSuccess, element->setAttribute("lang", "fr"));
  // Both entries have the local name "lang"; the namespace is part of what tells them apart, so
  // setting one does not replace the other.
  EXPECT_EQ(2u, count());
  EXPECT_EQ("fr", value("lang"));
  tAttrRef removed;
  ASSERT_EQ(kcomSuccess, element->removeAttributeNS("urn:a", "lang", &removed));
  EXPECT_EQ("e[lang=fr]", describe(element));
}

TEST_F(DOMElements, AttributeNodes) {
  tAttrRef attribute;
  ASSERT_EQ(kcomSuccess, document->createAttribute("n", &attribute));
  ASSERT_EQ(kcomSuccess, attribute->setValue("v"));
  ASSERT_EQ(kcomSuccess, element->setAttributeNode(attribute));
  EXPECT_EQ("v", value("n"));
  tAttrRef found;
  ASSERT_EQ(kcomSuccess, element->getAttributeNode("n", &found));
  // Compares raw pointers: the map hands back the very node that was put in, not a copy.
  EXPECT_EQ(static_cast<IDOMAttr*>(attribute), static_cast<IDOMAttr*>(found));

  // A node is in one map at a time.
  const tElementRef other = newElement("o");
  EXPECT_EQ(kcomFailure, other->setAttributeNode(attribute));
  // A nameless one in none.
  tAttrRef nameless;
  ASSERT_EQ(kcomSuccess, document->createAttribute("", &nameless));
  EXPECT_EQ(kcomFailure, element->setAttributeNode(nameless));
  EXPECT_EQ(1u, count());

  // removeAttributeNode goes by the name.
  tAttrRef sameName;
  ASSERT_EQ(kcomSuccess, document->createAttribute("n", &sameName));
  // The node passed in was not in the map itself. It only supplies the name "n", and the node that
  // leaves is `attribute`.
  ASSERT_EQ(kcomSuccess, element->removeAttributeNode(sameName));
  EXPECT_EQ(0u, count());
  EXPECT_EQ(kcomFailure, element->removeAttributeNode(sameName));
  // Out of the map, it may join another.
  EXPECT_EQ(kcomSuccess, other->setAttributeNode(attribute));
}

TEST_F(DOMElements, AttributesOfElementsOnly) {
  int has = 7;
  EXPECT_EQ(kcomSuccess, element->hasAttributes(&has));
  EXPECT_EQ(0, has);
  ASSERT_EQ(kcomSuccess, element->setAttribute("a", "1"));
  EXPECT_EQ(kcomSuccess, element->hasAttributes(&has));
  EXPECT_EQ(1, has);

  CInterfacePtr<IDOMText> text;
  ASSERT_EQ(kcomSuccess, document->createTextNode("t", &text));
  // Starts as a valid pointer to show that this refusal clears it, unlike the kcomFailure cases
  // above. Being a raw copy it owns no reference, so clearing it loses none.
  IDOMNamedNodeMap* attributes = map;
  EXPECT_EQ(kcomNoInterface, text->getAttributes(&attributes));
  EXPECT_EQ(nullptr, attributes);

  CInterfacePtr<IDOMNodeList> list;
  EXPECT_EQ(kcomNotImplemented, element->getElementsByTagName("a", &list));
  EXPECT_EQ(kcomNotImplemented, element->getElementsByTagNameNS("", "a", &list));
  CXString tag;
  element->getTagName(&tag);
  EXPECT_EQ("e", utf8Of(tag));
}

TEST_F(DOMElements, ReleasingAnElementReleasesTheAttributesNobodyHolds) {
  for (const char* name : {"a", "b", "c"}) ASSERT_EQ(kcomSuccess, element->setAttribute(name, name));
  tAttrRef held;
  ASSERT_EQ(kcomSuccess, element->getAttributeNode("b", &held));
  // Both references go, so that this test no longer keeps the element alive and only `held`
  // remains.
  map = nullptr;
  element = nullptr;
  // The held attribute survives, out of any chain.
  tNodeRef sibling;
  EXPECT_EQ(kcomFailure, held->getNextSibling(&sibling));
  EXPECT_EQ(kcomFailure, held->getPreviousSibling(&sibling));
  EXPECT_EQ("b", nameOf(held));
}

TEST_F(DOMElements, AnAttributeGivesItsOwnerElementBackOnce) {
  // The constructor below is given a plain pointer and takes over this extra reference, leaving
  // the fixture's own one intact.
  element->AddRef();  // handed over to the attribute
  const tAttrRef attribute = handOut<IDOMAttr>(new CDOMAttr(nullptr, "a", "", nullptr, 0, element), IID_IDOMAttr);
  tElementRef owner;
  ASSERT_EQ(kcomSuccess, attribute->getOwnerElement(&owner));
  EXPECT_EQ(static_cast<IDOMElement*>(element), static_cast<IDOMElement*>(owner));
  // The usage count at TearDown shows that the element went.
}

}  // namespace
