/*
 * Checks the helpers that walk, search, compact and indent a DOM tree. Each test parses a small
 * document, calls the helpers on it and compares the nodes found, or the whole tree, in the text
 * form that describe gives. In that form text nodes stand in single quotes, which makes added or
 * removed white space visible.
 */
#include "xmlDOMUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "XMLTestSupport.h"

namespace {

using XMLDOMUtils = XMLTest;

std::string nameOf(IDOMNode* node) {
  CXString name;
  node->getNodeName(&name);
  return utf8(name);
}

TEST_F(XMLDOMUtils, ElementWalksSkipEveryOtherKindOfNode) {
  CInterfacePtr<IDOMDocument> document = parsed("<r>t<!--c--><a/>u<![CDATA[d]]><b/>v</r>");
  CInterfacePtr<IDOMElement> root, first, second, none;
  ASSERT_EQ(1, xmlGetFirstElement(document, &root));
  ASSERT_EQ(1, xmlGetFirstElement(root, &first));
  EXPECT_EQ("a", nameOf(first));
  ASSERT_EQ(1, xmlGetNextElement(first, &second));
  EXPECT_EQ("b", nameOf(second));
  EXPECT_EQ(0, xmlGetNextElement(second, &none));
  EXPECT_EQ(0, xmlGetFirstElement(second, &none));
  // A walk that finds nothing returns 0 and leaves the result pointer null, here after both failed
  // calls.
  EXPECT_FALSE(none);
}

TEST_F(XMLDOMUtils, ChildElementsAreFoundByExactNameAndNamespace) {
  CInterfacePtr<IDOMDocument> document =
      parsed("<r xmlns:a='urn:a'><B/><b>first</b><a:b>second</a:b><text>only text</text></r>");
  CInterfacePtr<IDOMElement> root, found;
  ASSERT_EQ(1, xmlGetFirstElement(document, &root));
  // <B/> stands first and is passed over, so case counts here, unlike in the search by attributes
  // further down.
  ASSERT_EQ(1, xmlGetElementByName(root, CXString("b"), &found));
  EXPECT_EQ("<b>'first'</b>", describe(found));
  ASSERT_EQ(1, xmlGetElementByNameNS(root, CXString("urn:a"), CXString("b"), &found));
  EXPECT_EQ("<b{urn:a}>'second'</b>", describe(found));
  EXPECT_EQ(0, xmlGetElementByNameNS(root, CXString("urn:x"), CXString("b"), &found));
  EXPECT_EQ(0, xmlGetElementByName(root, CXString("missing"), &found));
  // The element is itself named "text" and holds nothing but text, so the search inside it has
  // text to pass over and no element to return.
  ASSERT_EQ(1, xmlGetElementByName(root, CXString("text"), &found));
  CInterfacePtr<IDOMElement> untouched;
  EXPECT_EQ(0, xmlGetElementByName(found, CXString("anything"), &untouched));  // no child elements
  EXPECT_FALSE(untouched);
}

TEST_F(XMLDOMUtils, NamedChildNodesMatchNameAndAttributeValuesIgnoringCase) {
  CInterfacePtr<IDOMDocument> document = parsed(
      "<r><pattern id='X'/><pattern id='Y' kind='k'/>"
      "<Name id='y'/><name id='x' other='1'/><NAME id='X'/></r>");
  CInterfacePtr<IDOMElement> root, x, y;
  ASSERT_EQ(1, xmlGetFirstElement(document, &root));
  ASSERT_EQ(1, xmlGetFirstElement(root, &x));
  ASSERT_EQ(1, xmlGetNextElement(x, &y));
  // The two pattern elements serve only as sources of attribute maps. Their own name differs from
  // "NAME", so the search cannot return them.
  CInterfacePtr<IDOMNamedNodeMap> idX, idYKind;
  ASSERT_EQ(kcomSuccess, x->getAttributes(&idX));
  ASSERT_EQ(kcomSuccess, y->getAttributes(&idYKind));

  // A null map asks for the name alone, so the first of the three wins. With id='X' and no exact
  // count, the lower-case 'x' matches although that element has a second attribute. With the exact
  // count that element drops out and the last one is found. The map of id and kind finds nothing,
  // since <Name id='y'/> lacks kind.
  const auto found = [&](IDOMNamedNodeMap* attributes, int exactCount) {
    CInterfacePtr<IDOMNode> node;
    return xmlGetNamedChildNode(CXString("NAME"), attributes, exactCount, root, &node) ? describe(node) : "none";
  };
  EXPECT_EQ("<Name id=\"y\"></Name>", found(nullptr, 0));
  EXPECT_EQ("<name id=\"x\" other=\"1\"></name>", found(idX, 0));
  EXPECT_EQ("<NAME id=\"X\"></NAME>", found(idX, 1));
  EXPECT_EQ("none", found(idYKind, 0));
}

TEST_F(XMLDOMUtils, ChildTextJoinsTheTextChildrenUpToOneThatCannotBeRead) {
  CInterfacePtr<IDOMDocument> document = parsed(
      "<r><all>a<!--note-->b<![CDATA[<c>]]><x>inner</x>d</all><stop>a<!--note-->b<x/>gone<x/>c</stop>"
      "<empty/><blank></blank></r>");
  CInterfacePtr<IDOMElement> root;
  ASSERT_EQ(1, xmlGetFirstElement(document, &root));
  // Makes the text node "gone" fail to give its value. In <stop> the result is then "ab" and still
  // 1: what was joined before the failure is kept, and the later "c" is not reached.
  fakeDOMProbe()->refuseNodeValue("gone");
  const struct {
    const char* element;
    int result;
    const char* text;
  } cases[] = {
      {"all", 1, "ab<c>d"},
      {"stop", 1, "ab"},
      {"empty", 0, ""},
      {"blank", 0, ""},
  };
  for (const auto& c : cases) {
    CInterfacePtr<IDOMElement> element;
    ASSERT_EQ(1, xmlGetElementByName(root, CXString(c.element), &element)) << c.element;
    // Starts out filled, so the cases with result 0 also show that the output is emptied and not
    // left as it was.
    CXString text("left over");
    EXPECT_EQ(c.result, getChildNodeText(element, &text)) << c.element;
    EXPECT_EQ(c.text, utf8(text)) << c.element;
  }
  // The probe is switched back before the null element is tried, so the refusal does not last
  // beyond the cases above.
  fakeDOMProbe()->refuseNodeValue(nullptr);
  CXString text("left over");
  EXPECT_EQ(0, getChildNodeText(nullptr, &text));
  EXPECT_EQ("", utf8(text));
}

TEST_F(XMLDOMUtils, CompactingRemovesTextOnlyBesideElements) {
  CInterfacePtr<IDOMDocument> document = parsed("<r> <a> x </a>\n <b><c/> <!--k--> </b> tail </r>");
  ASSERT_EQ(1, xmlCompactNode(document));
  // Text goes wherever an element is among its siblings, even when it is not blank, as " tail "
  // shows. The blanks of " x " stay, because <a> holds no element.
  EXPECT_EQ("<r><a>' x '</a><b><c></c><!--k--></b></r>", describe(document));
}

TEST_F(XMLDOMUtils, BeautifyingTwiceGivesWhatBeautifyingOnceGives) {
  CInterfacePtr<IDOMDocument> document = parsed("<r><a>t</a><!--k--><b><c><d/></c></b>x</r>");
  ASSERT_EQ(1, xmlBeautifyNode(document));
  const std::string once = describe(document);
  // \x1E is the line-break marker, followed by one tab for each level. The "x" beside elements is
  // gone, the comment gets no line of its own, and an empty text node follows the root. The second
  // run must replace these nodes, or the indentation would double.
  EXPECT_EQ(
      "'\x1E'<r>'\x1E\t'<a>'t'</a><!--k-->'\x1E\t'<b>'\x1E\t\t'<c>'\x1E\t\t\t'<d></d>'\x1E\t\t'</c>'\x1E\t'</b>"
      "'\x1E'</r>''",
      once);
  ASSERT_EQ(1, xmlBeautifyNode(document));
  EXPECT_EQ(once, describe(document));
}

}  // namespace
