// Character data: the editing operations on a six-unit text, the length
// and the node value as one text, and the kinds' interfaces.

#include "CDOMCharacterData.h"

#include <gtest/gtest.h>

#include "DOMTestSupport.h"

namespace {

// Runs the editing calls of IDOMCharacterData on a CDOMText and checks the text after each one.
// SetUp makes a document and a text node in it, and text() reads the data back and compares its
// length with getLength on the way. The main test is a table of offsets and counts around the end
// of the text; the others cover the node value, UTF-16 units and what text, CDATA and comment
// nodes share.
typedef CInterfacePtr<IDOMCharacterData> tDataRef;

class DOMCharacterData : public DOMTest {
 protected:
  void SetUp() override {
    document = newStandInDocument();
    data = handOut<IDOMCharacterData>(new CDOMText(document, "abcdef"), IID_IDOMCharacterData);
  }
  // The references are cleared by hand because the fixture's members would otherwise live until
  // after TearDown. The node goes first, then its document, and the base class runs last, when
  // both are released.
  void TearDown() override {
    data = nullptr;
    document = nullptr;
    DOMTest::TearDown();
  }

  std::string text() {
    CXString value;
    data->getData(&value);
    // Starts at a length that no text here has, so a getLength that writes nothing is noticed.
    unsigned length = 99;
    data->getLength(&length);
    EXPECT_EQ(value.length(), length);
    return utf8Of(value);
  }

  tDocumentRef document;
  tDataRef data;
};

// Added to an offset in 32 bits, this wraps around: 1 + 0xFFFFFFFF is 0. The cases that use it
// show that such a sum is not taken for a small, valid end.
constexpr unsigned kLargest = 0xFFFFFFFFu;

TEST_F(DOMCharacterData, Editing) {
  enum tOperation { kSubstring, kInsert, kDelete, kReplace };
  struct tCase {
    tOperation operation;
    unsigned offset;
    unsigned count;
    tResultCode code;
    const char* expected;  // the data afterwards, or the substring
  };
  // An offset may equal the length, 6, but not exceed it. substringData also refuses a count that
  // runs past the end: 4 + 3 is 7. deleteData and replaceData cut the count short instead, so
  // deleting 10 units at 4 removes "ef" and leaves "abcd". At offset 7 even a count of 0 fails.
  const tCase cases[] = {
      {kSubstring, 2, 3, kcomSuccess, "cde"},
      {kSubstring, 4, 3, kcomFailure, "unchanged"},
      {kSubstring, 6, 0, kcomSuccess, ""},
      {kSubstring, 1, kLargest, kcomFailure, "unchanged"},
      {kSubstring, kLargest, 2, kcomFailure, "unchanged"},
      {kInsert, 0, 0, kcomSuccess, "XYabcdef"},
      {kInsert, 3, 0, kcomSuccess, "abcXYdef"},
      {kInsert, 6, 0, kcomSuccess, "abcdefXY"},
      {kInsert, 7, 0, kcomFailure, "abcdef"},
      {kDelete, 1, 2, kcomSuccess, "adef"},
      {kDelete, 4, 10, kcomSuccess, "abcd"},
      {kDelete, 0, 6, kcomSuccess, ""},
      {kDelete, 6, 1, kcomSuccess, "abcdef"},
      {kDelete, 7, 0, kcomFailure, "abcdef"},
      {kDelete, 1, kLargest, kcomSuccess, "a"},
      {kReplace, 1, 2, kcomSuccess, "aXYdef"},
      {kReplace, 4, kLargest, kcomSuccess, "abcdXY"},
      {kReplace, 7, 1, kcomFailure, "abcdef"},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "operation " << c.operation << " at " << c.offset << ", " << c.count);
    CXString setTo("abcdef");
    // Sets the text anew for each case, so no case depends on the edits of the one before.
    ASSERT_EQ(kcomSuccess, data->setData(setTo));
    switch (c.operation) {
      case kSubstring: {
        // A failed call must leave this value alone, which the table expects as "unchanged".
        CXString out("unchanged");
        EXPECT_EQ(c.code, data->substringData(c.offset, c.count, &out));
        EXPECT_EQ(c.expected, utf8Of(out));
        EXPECT_EQ("abcdef", text());
        break;
      }
      case kInsert:
        EXPECT_EQ(c.code, data->insertData(c.offset, "XY"));
        EXPECT_EQ(c.expected, text());
        break;
      case kDelete:
        EXPECT_EQ(c.code, data->deleteData(c.offset, c.count));
        EXPECT_EQ(c.expected, text());
        break;
      case kReplace:
        EXPECT_EQ(c.code, data->replaceData(c.offset, c.count, "XY"));
        EXPECT_EQ(c.expected, text());
        break;
    }
  }
}

TEST_F(DOMCharacterData, DataAndNodeValueAreOneText) {
  CXString longer("abcdefgh");
  ASSERT_EQ(kcomSuccess, data->setData(longer));
  EXPECT_EQ("abcdefgh", utf8Of(longer));  // the argument is not changed
  CXString value;
  data->getNodeValue(&value);
  EXPECT_EQ("abcdefgh", utf8Of(value));
  EXPECT_EQ("abcdefgh", text());

  // Changes made through the node value and through the data calls must be visible to each other,
  // so the two are mixed here: "xy" set as node value and "z" appended as data read back as "xyz".
  ASSERT_EQ(kcomSuccess, data->setNodeValue("xy"));
  EXPECT_EQ("xy", text());
  ASSERT_EQ(kcomSuccess, data->appendData("z"));
  data->getNodeValue(&value);
  EXPECT_EQ("xyz", utf8Of(value));
}

TEST_F(DOMCharacterData, OffsetsCountUTF16UnitsAndMaySplitASurrogatePair) {
  // "a", U+1F600 as two units, "b".
  CXString pair = textOf(u"a\U0001F600b");
  ASSERT_EQ(kcomSuccess, data->setData(pair));
  unsigned length = 0;
  data->getLength(&length);
  EXPECT_EQ(4u, length);
  // Offset 2 lies between 0xD83D and 0xDE00, the two units of the one character. The insertion is
  // not refused or moved, so callers must keep pairs together themselves.
  ASSERT_EQ(kcomSuccess, data->insertData(2, "|"));
  CXString value;
  data->getData(&value);
  // The literal is split before the b because b is a hexadecimal digit and would otherwise be read
  // as part of the escape \xDE00.
  EXPECT_EQ(
      u"a\xD83D|\xDE00"
      u"b",
      unitsOf(value));
  CXString half;
  ASSERT_EQ(kcomSuccess, data->substringData(0, 2, &half));
  EXPECT_EQ(u"a\xD83D", unitsOf(half));
}

TEST_F(DOMCharacterData, SplitTextIsNotProvided) {
  const CInterfacePtr<IDOMText> text = handOut<IDOMText>(new CDOMText(document, "abc"), IID_IDOMText);
  const CInterfacePtr<IDOMText> cdata = handOut<IDOMText>(new CDOMCDATASection(document, "abc"), IID_IDOMText);
  for (IDOMText* node : {static_cast<IDOMText*>(text), static_cast<IDOMText*>(cdata)}) {
    // Starts as the node itself, so the comparison after the call shows that splitText leaves the
    // out-parameter untouched rather than clearing it.
    IDOMText* out = node;
    EXPECT_EQ(kcomNotImplemented, node->splitText(1, &out));
    EXPECT_EQ(node, out);
    CXString value;
    node->getData(&value);
    EXPECT_EQ("abc", utf8Of(value));
    int has = 7;
    node->hasChildNodes(&has);
    EXPECT_EQ(0, has);
  }
}

TEST_F(DOMCharacterData, KindsNamesAndTypes) {
  struct tCase {
    CDOMNode* node;
    tDOMNodeType type;
  };
  for (const tCase& c : {tCase{new CDOMText(document, "t"), kDOMTextNode},
                         tCase{new CDOMCDATASection(document, "t"), kDOMCDATASectionNode},
                         tCase{new CDOMComment(document, "t"), kDOMCommentNode}}) {
    // All three nodes are created with the list, before the first round; each is then handed to a
    // reference that releases it at the end of its round.
    const tNodeRef node = handOut<IDOMNode>(c.node, IID_IDOMNode);
    CXString name("?");
    node->getNodeName(&name);
    EXPECT_EQ("", utf8Of(name));
    // An element is none of the expected types, so a getNodeType that writes nothing fails for all
    // three kinds.
    tDOMNodeType type = kDOMElementNode;
    node->getNodeType(&type);
    EXPECT_EQ(c.type, type);
  }
}

}  // namespace
