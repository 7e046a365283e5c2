// What the B-tree tests share: a structure that keeps a tree in its logical
// file as the indexes do, a fixture that makes one in a real catalog (or in
// the engine's temporary file), and a walker that reads every node of a
// tree on its own and checks the tree's invariants.

#ifndef VLDBENGINE_TESTS_BTREE_TEST_SUPPORT_H
#define VLDBENGINE_TESTS_BTREE_TEST_SUPPORT_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "indexes/BTree.h"
#include "storage/CAbstractFile.h"
#include "storage/PhysicalFileTestSupport.h"

// A structure whose logical file holds one tree.
class TreeFile : public CAbstractFile {
 public:
  explicit TreeFile(int nodeNumbers) : m_nodeNumbers(nodeNumbers) {}
  int initialWrite() override;
  int initialRead() override;
  int swapPage(unsigned char* page, int size, int pageIndex, tSwapDirection direction) override;

  dbtBTree5Rec tree = {};

 private:
  void bind();
  int m_nodeNumbers;
};

// A key and a record ID as the tree orders them.
typedef std::pair<std::string, unsigned> tTreeRow;

// What the walker found.
struct tTreeShape {
  // The first broken rule; empty when the tree is sound.
  std::string fault;
  unsigned levels = 0;
  unsigned treeNodes = 0;
  unsigned freeNodes = 0;
  unsigned pages = 0;
  // The leaf entries in leaf order.
  std::vector<tTreeRow> rows;
};

// Reads the tree's header and every node through the logical file and
// checks: the header agrees with the handle; every node's entries are
// well-formed and ascending; every inner count equals the number of leaf
// entries below its child and every separator is its child's smallest
// key-value string; every parent link names the node above and the left
// and right links chain each level; all leaves lie on one level; the entry
// count is the number of leaf entries; the free list holds free nodes only,
// and tree and free nodes together are every node of the file.
tTreeShape walkTree(const dbtBTree5Rec& tree);

// The byte offset of a node in the logical file.
unsigned long long nodeOffset(const dbtBTree5Rec& tree, unsigned ref);

class BTreeTest : public PhysicalFileTest {
 protected:
  void TearDown() override;

  // A new tree in a new logical file of a new catalog (or of the engine's
  // temporary file), under the write lock until the test ends.
  void makeTree(int nodeNumbers = 1, int inTempFile = 0);
  // Lets go of the tree and closes the catalog.
  void closeCatalog();

  dbtBTree5Rec* tree() { return &owner->tree; }
  ILogicalFile* logical() { return owner->tree.logicalFile; }
  unsigned pages();
  // Adds and expects success; the entry's position.
  int add(const std::string& key, unsigned id, int* existed = nullptr);
  // Every entry read by position.
  std::vector<tTreeRow> rows();
  // Writes `bytes` at byte `offset` of the tree's logical file.
  void poke(unsigned long long offset, const std::string& bytes);

  tPhysicalFile file;
  CInterfacePtr<ILogicalFileMgr> manager;
  std::unique_ptr<TreeFile> owner;
  int lf = 0;
  bool locked = false;
};

#endif  // VLDBENGINE_TESTS_BTREE_TEST_SUPPORT_H
