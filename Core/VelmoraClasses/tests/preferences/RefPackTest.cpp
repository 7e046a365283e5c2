// The change-tracking pack (RefPack.h): its change state, its bytes after
// changes made through handed-out children (compared with a plain pack of
// the components factory given the same changes), the pointer rule, linking
// and the refused operations.

#include "RefPack.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "CInterfacePtr.h"
#include "CXString.h"
#include "FourCharCode.h"
#include "support/PackBytes.h"
#include "comsComponentsFactory.h"
#include "uStringUtils.h"

namespace {

// The handed-out IRefPack belongs to the CInterfacePtr, which releases it on return. EXPECT is
// used rather than ASSERT because gtest's fatal checks compile only in functions returning void.
int changedState(IPack* pack) {
  CInterfacePtr<IRefPack> refPack;
  EXPECT_EQ(kcomSuccess, pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&refPack)));
  // Starts at -1 so that a getter that writes nothing is not mistaken for an unchanged pack, which
  // is 0.
  int changed = -1;
  EXPECT_EQ(kcomSuccess, refPack->getChangedState(&changed));
  return changed;
}

// A failed ASSERT here leaves only this helper; the calling test goes on with the state it had.
void setChangedState(IPack* pack, int state) {
  CInterfacePtr<IRefPack> refPack;
  ASSERT_EQ(kcomSuccess, pack->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&refPack)));
  ASSERT_EQ(kcomSuccess, refPack->setChangedState(state));
}

CInterfacePtr<IPack> plainRecord() {
  CInterfacePtr<IPack> pack;
  EXPECT_EQ(kcomSuccess, createRecPackInstance(&pack));
  return pack;
}

// A change made on a nested pack.
typedef std::function<tResultCode(IPack*)> tChange;

// A plain record: 'Name' "Alpha", 'Size' 7, 'Subr' {'Deep' 1, 'Text' "b"},
// 'Lst ' ["x", {'Elem' 2}]; `change` is made on the nested pack of
// `changedKey` before that pack is put into the record.
CInterfacePtr<IPack> sampleRecord(u32 changedKey = 0, const tChange& change = nullptr) {
  // `list` stays null here, since it needs the list factory of the next line and not the record
  // one.
  CInterfacePtr<IPack> root = plainRecord(), nested = plainRecord(), element = plainRecord(), list;
  EXPECT_EQ(kcomSuccess, createListPackInstance(&list));
  EXPECT_EQ(kcomSuccess, root->putString("Name"_4cc, CXString("Alpha")));
  EXPECT_EQ(kcomSuccess, root->putLong("Size"_4cc, 7));
  EXPECT_EQ(kcomSuccess, nested->putLong("Deep"_4cc, 1));
  EXPECT_EQ(kcomSuccess, nested->putString("Text"_4cc, CXString("b")));
  // The change comes before putPack, so the record holds it whether putPack keeps the pack itself
  // or a copy. With the default key 0 neither branch is taken, and the empty `change` is not
  // called.
  if (changedKey == "Subr"_4cc) {
    EXPECT_EQ(kcomSuccess, change(nested));
  }
  EXPECT_EQ(kcomSuccess, root->putPack("Subr"_4cc, nested));
  EXPECT_EQ(kcomSuccess, element->putLong("Elem"_4cc, 2));
  EXPECT_EQ(kcomSuccess, list->appendString(CXString("x")));
  // The order of the two appends fixes the indexes the tests use: "x" is at 0 and the 'Elem'
  // record at 1.
  EXPECT_EQ(kcomSuccess, list->appendPack(element));
  if (changedKey == "Lst "_4cc) {
    EXPECT_EQ(kcomSuccess, change(list));
  }
  EXPECT_EQ(kcomSuccess, root->putPack("Lst "_4cc, list));
  return root;
}

CInterfacePtr<IPack> treeFrom(IPack* source) {
  CInterfacePtr<IPack> tree;
  // The CRefPack factories report success as 1, while the pack methods return kcomSuccess; the two
  // kinds of result are checked differently throughout these tests.
  EXPECT_EQ(1, CRefPack::createFromPack(source, &tree));
  return tree;
}

// A change made on a nested pack: a tree changes the handed-out child in
// place; the plain pack is built with the nested pack so changed.
struct tNestedChange {
  const char* name;
  // Has to be "Subr" or "Lst ". sampleRecord makes the change for these two keys only, so with
  // another key the plain record would stay as it was and the bytes would differ.
  u32 key;
  // Runs twice in a test, once on a plain nested pack and once on the tree's child, so it must do
  // the same to both and keep no state between the runs.
  tChange change;
};

class RefPackNestedChangeTest : public ::testing::TestWithParam<tNestedChange> {};

// Builds the same record twice, once with the change made before nesting and once with it made
// through a child of the finished tree. For "PutLongReplaces" both should end as 'Subr' {'Deep'
// 99, 'Text' "b"}, byte for byte.
TEST_P(RefPackNestedChangeTest, TreeGivesThePlainPacksBytesAndReportsTheChange) {
  const tNestedChange& c = GetParam();
  CInterfacePtr<IPack> plain = sampleRecord(c.key, c.change);
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord());
  EXPECT_EQ(0, changedState(tree));

  CInterfacePtr<IPack> treeChild;
  // The child must be the tree's own node: if getPack gave a detached copy, the change below would
  // reach neither the root's state nor its bytes.
  ASSERT_EQ(kcomSuccess, tree->getPack(c.key, &treeChild));
  ASSERT_EQ(kcomSuccess, c.change(treeChild));

  // Asked before bytesOf, so that serialising the tree cannot have influenced the answer.
  EXPECT_NE(0, changedState(tree));
  EXPECT_EQ(bytesOf(plain), bytesOf(tree));
  // Clearing at the root has to reach the nested node that was changed, not just the root's own
  // mark; the check on `treeChild` below shows that it does.
  setChangedState(tree, 0);
  EXPECT_EQ(0, changedState(tree));
  EXPECT_EQ(0, changedState(treeChild));
}

// The last argument turns `name` into the end of the test's name, so the names must be unique and
// made of letters, digits and underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Changes, RefPackNestedChangeTest,
    ::testing::Values(tNestedChange{"PutLongReplaces", "Subr"_4cc, [](IPack* p) { return p->putLong("Deep"_4cc, 99); }},
                      tNestedChange{"PutAdds", "Subr"_4cc, [](IPack* p) { return p->putDouble("Dbl "_4cc, 2.5); }},
                      tNestedChange{"DeleteItem", "Subr"_4cc, [](IPack* p) { return p->deleteItem("Deep"_4cc); }},
                      tNestedChange{"AppendToList", "Lst "_4cc,
                                    [](IPack* p) { return p->appendString(CXString("y")); }},
                      tNestedChange{"InsertIntoList", "Lst "_4cc,
                                    [](IPack* p) {
                                      const int value = 5;
                                      // Index 0 puts the new item ahead of "x", so the items
                                      // already there have to move up. The last argument is the
                                      // size in bytes of the int behind the pointer.
                                      return p->insertPtr(0, "Long"_4cc, reinterpret_cast<const unsigned char*>(&value),
                                                          4);
                                    }},
                      tNestedChange{"DeleteFromList", "Lst "_4cc, [](IPack* p) { return p->deleteIndItem(0); }}),
    [](const ::testing::TestParamInfo<tNestedChange>& info) { return std::string(info.param.name); });

// Goes from the root to 'Lst ', then to the record at index 1, and sets 'Elem' from 2 to 42. The
// mark has to climb through the list to the root, and the root's bytes have to be rebuilt through
// both levels.
TEST(RefPackTest, ChangeTwoLevelsDownShowsAtTheRootAndInItsBytes) {
  CInterfacePtr<IPack> plain = sampleRecord();
  CInterfacePtr<IPack> tree = treeFrom(plain);
  CInterfacePtr<IPack> list, element;
  ASSERT_EQ(kcomSuccess, tree->getPack("Lst "_4cc, &list));
  ASSERT_EQ(kcomSuccess, list->getIndPack(1, &element));
  ASSERT_EQ(kcomSuccess, element->putLong("Elem"_4cc, 42));
  EXPECT_NE(0, changedState(tree));

  // A plain pack reads the bytes back, so the check rests on what was serialised and not on nodes
  // the tree still holds.
  CInterfacePtr<IPack> reread = plainRecord(), rereadList, rereadElement;
  const std::vector<unsigned char> bytes = bytesOf(tree);
  ASSERT_EQ(kcomSuccess, reread->readFromBuffer(bytes.data(), unsigned(bytes.size())));
  ASSERT_EQ(kcomSuccess, reread->getPack("Lst "_4cc, &rereadList));
  ASSERT_EQ(kcomSuccess, rereadList->getIndPack(1, &rereadElement));
  int value = 0;
  ASSERT_EQ(kcomSuccess, rereadElement->getLong("Elem"_4cc, &value));
  EXPECT_EQ(42, value);
}

// A child that rebuilt its own bytes, or was given new ones, after its
// parent cached the tree's bytes: the parent's cache is stale all the same.
TEST(RefPackTest, AParentsBytesFollowChildrenThatRebuiltThemselves) {
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord());
  CInterfacePtr<IPack> nested, list;
  ASSERT_EQ(kcomSuccess, tree->getPack("Subr"_4cc, &nested));
  ASSERT_EQ(kcomSuccess, tree->getPack("Lst "_4cc, &list));
  // The result is dropped on purpose: the call makes the tree serialise once, so that there are
  // older bytes that could wrongly be given again.
  bytesOf(tree);

  ASSERT_EQ(kcomSuccess, nested->putLong("Deep"_4cc, 5));
  // The child serialises itself before the parent is asked. A parent that looked only for children
  // with bytes still to rebuild would find none and give 'Deep' as 1 instead of 5.
  bytesOf(nested);
  CInterfacePtr<IPack> reread = plainRecord(), rereadNested;
  std::vector<unsigned char> bytes = bytesOf(tree);
  ASSERT_EQ(kcomSuccess, reread->readFromBuffer(bytes.data(), unsigned(bytes.size())));
  ASSERT_EQ(kcomSuccess, reread->getPack("Subr"_4cc, &rereadNested));
  int deep = 0;
  ASSERT_EQ(kcomSuccess, rereadNested->getLong("Deep"_4cc, &deep));
  EXPECT_EQ(5, deep);

  CInterfacePtr<IPack> replacement;
  ASSERT_EQ(kcomSuccess, createListPackInstance(&replacement));
  ASSERT_EQ(kcomSuccess, replacement->appendString(CXString("new")));
  const std::vector<unsigned char> replacementBytes = bytesOf(replacement);
  // Replaces the whole content of the list in place, from ["x", {'Elem' 2}] to ["new"]. A pack
  // that has just read a buffer can report no change, as BuffersAreTakenInEitherByteOrder expects,
  // so the parent's bytes cannot depend on that state alone.
  ASSERT_EQ(kcomSuccess, list->readFromBuffer(replacementBytes.data(), unsigned(replacementBytes.size())));
  CInterfacePtr<IPack> rereadList, again = plainRecord();
  bytes = bytesOf(tree);
  ASSERT_EQ(kcomSuccess, again->readFromBuffer(bytes.data(), unsigned(bytes.size())));
  ASSERT_EQ(kcomSuccess, again->getPack("Lst "_4cc, &rereadList));
  EXPECT_EQ(replacementBytes, bytesOf(rereadList));
}

// Between getPtr and releasePtr the caller reads the tree's bytes directly, so whatever could move
// or rewrite them has to fail: a put, a delete and a read of a new buffer.
TEST(RefPackTest, ChangesAreRefusedWhileAPointerIsOut) {
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord());
  const unsigned char* data = nullptr;
  ASSERT_EQ(kcomSuccess, tree->getPtr(&data));
  EXPECT_EQ(kcomFailure, tree->putLong("Size"_4cc, 8));
  EXPECT_EQ(kcomFailure, tree->deleteItem("Size"_4cc));
  EXPECT_EQ(kcomFailure, tree->readFromBuffer(data, 16));
  // A refused change must leave no mark either, or an owner would save a tree in which nothing is
  // different.
  EXPECT_EQ(0, changedState(tree));
  EXPECT_EQ(kcomSuccess, tree->releasePtr());
  // The same put as above now succeeds, which shows that the pointer was the only reason for the
  // refusal.
  EXPECT_EQ(kcomSuccess, tree->putLong("Size"_4cc, 8));
}

TEST(RefPackTest, ItemsAreCountedBeforeAnyIsReachedAndReadByType) {
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord());
  unsigned count = 0;
  // Comes before any get, so the count cannot depend on items having been looked up first. The
  // four are 'Name', 'Size', 'Subr' and 'Lst '; nested items such as 'Deep' do not count.
  ASSERT_EQ(kcomSuccess, tree->countItems(&count));
  EXPECT_EQ(4u, count);

  int number = 0;
  double real = 0;
  CXString text;
  EXPECT_EQ(kcomSuccess, tree->getLong("Size"_4cc, &number));
  EXPECT_EQ(7, number);
  EXPECT_EQ(kcomFailure, tree->getDouble("Size"_4cc, &real)) << "'Long' read as 'Dble'";
  EXPECT_EQ(kcomFailure, tree->getString("Size"_4cc, &text)) << "only 'UChr' and 'text' are texts";
  EXPECT_EQ(kcomSuccess, tree->getString("Name"_4cc, &text));
  EXPECT_STREQ("Alpha", text.getCharBuf());
  CInterfacePtr<IPack> value;
  EXPECT_EQ(kcomFailure, tree->getPack("Size"_4cc, &value)) << "a value item is no pack";

  // A nested pack item reports its type and the size of its body.
  CInterfacePtr<IPack> nested;
  ASSERT_EQ(kcomSuccess, tree->getPack("Subr"_4cc, &nested));
  unsigned type = 0, size = 0, nestedSize = 0;
  ASSERT_EQ(kcomSuccess, tree->getItemInfo("Subr"_4cc, &type, &size));
  ASSERT_EQ(kcomSuccess, nested->getSize(&nestedSize));
  EXPECT_EQ("reco"_4cc, type);
  // getSize of the pack includes its leading 4-byte type word, while the item's size leaves it
  // out, because the type is reported separately. A nested pack of 40 bytes would be an item of
  // 36.
  EXPECT_EQ(nestedSize - 4, size);
  EXPECT_EQ(0, changedState(tree)) << "reading changes nothing";
}

// Deleting by key and by index differ: a key that is not there is no error and still marks the
// tree, while an index out of range fails. With four items the valid indexes are 0 to 3, so 4 is
// the first one refused.
TEST(RefPackTest, DeletingAMissingKeySucceedsAndCountsAsAChange) {
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord());
  EXPECT_EQ(kcomSuccess, tree->deleteItem("None"_4cc));
  EXPECT_NE(0, changedState(tree));
  EXPECT_EQ(kcomFailure, tree->deleteIndItem(4)) << "an index past the items";
}

TEST(RefPackTest, PuttingATreeLinksItIntoBothTrees) {
  CInterfacePtr<IPack> first, second, shared;
  ASSERT_EQ(1, CRefPack::createAsRecPack(&first));
  ASSERT_EQ(1, CRefPack::createAsRecPack(&second));
  ASSERT_EQ(1, CRefPack::createAsRecPack(&shared));
  ASSERT_EQ(kcomSuccess, first->putPack("Shrd"_4cc, shared));
  ASSERT_EQ(kcomSuccess, second->putPack("Shrd"_4cc, shared));
  // The putPack calls are changes themselves. Both marks are cleared so that the checks below can
  // only see the later change to `shared`.
  setChangedState(first, 0);
  setChangedState(second, 0);

  ASSERT_EQ(kcomSuccess, shared->putLong("Valu"_4cc, 3));
  // The casts take plain pointers out of the smart pointers, so the loop borrows the two roots and
  // `first` and `second` keep owning them.
  for (IPack* root : {static_cast<IPack*>(first), static_cast<IPack*>(second)}) {
    EXPECT_NE(0, changedState(root));
    CInterfacePtr<IPack> seen;
    int value = 0;
    ASSERT_EQ(kcomSuccess, root->getPack("Shrd"_4cc, &seen));
    EXPECT_EQ(static_cast<IPack*>(shared), static_cast<IPack*>(seen)) << "the node itself, not a copy";
    ASSERT_EQ(kcomSuccess, seen->getLong("Valu"_4cc, &value));
    EXPECT_EQ(3, value);
  }
}

// The nodes form the chain root, child, grandChild. Putting a pack into itself, or an ancestor
// into a descendant, would close a loop, and such a tree has no finite bytes.
TEST(RefPackTest, LinkingThatWouldMakeACycleIsRefused) {
  CInterfacePtr<IPack> root, child, grandChild;
  ASSERT_EQ(1, CRefPack::createAsRecPack(&root));
  ASSERT_EQ(1, CRefPack::createAsRecPack(&child));
  ASSERT_EQ(1, CRefPack::createAsListPack(&grandChild));
  ASSERT_EQ(kcomSuccess, root->putPack("Chld"_4cc, child));
  ASSERT_EQ(kcomSuccess, child->putPack("Gran"_4cc, grandChild));

  EXPECT_EQ(kcomFailure, root->putPack("Self"_4cc, root));
  EXPECT_EQ(kcomFailure, grandChild->appendPack(root));
  EXPECT_EQ(kcomFailure, grandChild->appendPack(child));
  // This would make no cycle. It is refused because a pack may stand only once under the same
  // parent, here already as 'Chld'.
  EXPECT_EQ(kcomFailure, root->putPack("Agan"_4cc, child)) << "already a child";
  // Under its own key it is stored back unchanged, as the option-path writer
  // does with a node it changed in place.
  const std::vector<unsigned char> linked = bytesOf(root);
  EXPECT_EQ(kcomSuccess, root->putPack("Chld"_4cc, child));
  EXPECT_EQ(linked, bytesOf(root));
  // Serialises once more after all the refusals: a link left behind by one of them would show
  // here.
  std::vector<unsigned char> bytes = bytesOf(root);
  EXPECT_FALSE(bytes.empty()) << "the tree still serialises";
}

// On a tree that already has items initRec succeeds but does not empty it: the count stays 4 and
// the bytes stay equal. Code that wants an empty record has to make a new one.
TEST(RefPackTest, InitRecKeepsTheItems) {
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord());
  const std::vector<unsigned char> before = bytesOf(tree);
  ASSERT_EQ(kcomSuccess, tree->initRec());
  unsigned count = 0;
  ASSERT_EQ(kcomSuccess, tree->countItems(&count));
  EXPECT_EQ(4u, count);
  EXPECT_EQ(before, bytesOf(tree));
}

// A tree answers these pack methods with kcomFailure, so code that accepts any IPack has to check
// their results before using an output.
TEST(RefPackTest, UnsupportedOperationsFail) {
  CInterfacePtr<IPack> tree, other = plainRecord();
  ASSERT_EQ(1, CRefPack::createAsRecPack(&tree));
  unsigned char* allocated = nullptr;
  char text[64] = {};
  unsigned length = 0;
  EXPECT_EQ(kcomFailure, tree->merge(other, nullptr));
  EXPECT_EQ(kcomFailure, tree->allocPtr(16, &allocated));
  EXPECT_EQ(kcomFailure, tree->appendIsoStringList(nullptr, 0));
  EXPECT_EQ(kcomFailure, tree->loadFromDOMNode(nullptr));
  EXPECT_EQ(kcomFailure, tree->getAsBlobString(text, sizeof text));
  EXPECT_EQ(kcomFailure, tree->readFromBlobString("00"));
  EXPECT_EQ(kcomFailure, tree->getBlobStringLength(&length));
}

TEST(RefPackTest, CopiesHoldTheSameBytesAndCountAsChanged) {
  CInterfacePtr<IPack> source = sampleRecord();
  CInterfacePtr<IPack> tree = treeFrom(source), refCopy, plainCopy;
  // The two ways of copying differ in what they give: the tree's own method gives another tracking
  // pack, the static one a pack without IRefPack, as the last check shows.
  ASSERT_EQ(kcomSuccess, tree->createCopy(&refCopy));
  ASSERT_EQ(1, CRefPack::createCopy(tree, "reco"_4cc, 0, &plainCopy));
  EXPECT_EQ(bytesOf(source), bytesOf(refCopy));
  EXPECT_EQ(bytesOf(source), bytesOf(plainCopy));
  // The copy reports a change although its source tree does not, so a fresh copy counts as
  // something still to be saved.
  EXPECT_NE(0, changedState(refCopy));
  CInterfacePtr<IRefPack> notTracking;
  EXPECT_NE(kcomSuccess, plainCopy->QueryInterface(IID_IRefPack, reinterpret_cast<void**>(&notTracking)));
}

TEST(RefPackTest, BuffersAreTakenInEitherByteOrder) {
  CInterfacePtr<IPack> source = sampleRecord(), external;
  ASSERT_EQ(kcomSuccess, source->createCopy(&external));
  // Swaps a copy, so that `source` keeps its order and can serve for the comparison at the end.
  ASSERT_EQ(kcomSuccess, external->swap(1));
  const std::vector<unsigned char> swapped = bytesOf(external);

  CInterfacePtr<IPack> tree;
  ASSERT_EQ(1, CRefPack::createAsRecPack(&tree));
  EXPECT_EQ(kcomFailure, tree->readFromBuffer(swapped.data(), 4)) << "no more than a type word";
  ASSERT_EQ(kcomSuccess, tree->readFromBuffer(swapped.data(), unsigned(swapped.size())));
  unsigned type = 0;
  ASSERT_EQ(kcomSuccess, tree->getType(&type));
  // Reading leaves the words as they are in the buffer, so the type is 'reco' with its four bytes
  // reversed. A caller can tell from this that a swap is needed before items are looked up by key.
  EXPECT_EQ(__builtin_bswap32("reco"_4cc), type) << "the first word as read";
  EXPECT_EQ(0, changedState(tree));
  // Undoes for the whole tree what swap(1) did to the copy; after it keys and numbers read
  // normally and the bytes equal the source's.
  ASSERT_EQ(kcomSuccess, tree->swap(0));
  int size = 0;
  ASSERT_EQ(kcomSuccess, tree->getLong("Size"_4cc, &size));
  EXPECT_EQ(7, size);
  EXPECT_EQ(bytesOf(source), bytesOf(tree));
}

TEST(RefPackTest, XMLTextReadsBackToTheSameBytes) {
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord()), reread;
  CInterfacePtr<IPack> nested;
  ASSERT_EQ(kcomSuccess, tree->getPack("Subr"_4cc, &nested));
  // Changed through the child before the text is made, so the XML has to come from the present
  // nodes and not from the bytes the tree was created with.
  ASSERT_EQ(kcomSuccess, nested->putString("Text"_4cc, CXString("changed")));
  CXString xml;
  ASSERT_EQ(kcomSuccess, tree->getAsXMLString(&xml));
  ASSERT_EQ(1, CRefPack::createAsRecPack(&reread));
  ASSERT_EQ(kcomSuccess, reread->loadFromXMLString(xml));
  // Loading from text, like reading a buffer, sets the starting content and does not count as a
  // change.
  EXPECT_EQ(0, changedState(reread));
  EXPECT_EQ(bytesOf(tree), bytesOf(reread));
}

TEST(RefPackTest, SDKFormsShareTheTree) {
  CInterfacePtr<IPack> tree = treeFrom(sampleRecord());
  CInterfacePtr<IPackSDK> sdk, nested;
  // Both interfaces stand on one tree, so a value put through an SDK child has to mark the tree
  // seen through IPack.
  ASSERT_EQ(kcomSuccess, tree->QueryInterface(IID_IPackSDK, reinterpret_cast<void**>(&sdk)));
  ASSERT_EQ(kcomSuccess, sdk->getPack("Subr"_4cc, &nested));
  ASSERT_EQ(kcomSuccess, nested->putDouble("Dbl "_4cc, 1.5));
  EXPECT_NE(0, changedState(tree));

  unsigned short* text = nullptr;
  ASSERT_EQ(kcomSuccess, sdk->getString("Name"_4cc, &text));
  EXPECT_EQ(5u, uStringLength(text));
  // The SDK form hands out a string that the caller owns and has to dispose of.
  uStringDispose(text);
  int size = 0;
  EXPECT_EQ(kcomSuccess, sdk->getSize(&size));
  EXPECT_EQ(int(bytesOf(tree).size()), size);
  // Sizes are signed in the SDK form, so a negative one can be passed and has to be refused, not
  // converted into a huge unsigned size.
  EXPECT_EQ(kcomFailure, sdk->readFromBuffer(nullptr, -1));
}

}  // namespace
