// The B-tree tests' owner structure, fixture and tree walker
// (BTreeTestSupport.h). The walker decodes nodes by itself, so that it
// judges the store's work without sharing its code.

#include "indexes/BTreeTestSupport.h"

#include <cstring>
#include <map>
#include <set>

#include "uerErrors.h"

namespace {

constexpr unsigned kNode = 2048;

unsigned get32(const unsigned char* at) {
  unsigned value;
  memcpy(&value, at, 4);
  return value;
}
unsigned get16(const unsigned char* at) {
  unsigned short value;
  memcpy(&value, at, 2);
  return value;
}

tTreeRow rowOf(const std::string& kv) {
  const size_t keyLength = kv.size() - 4;
  unsigned id = 0;
  for (size_t i = keyLength; i < kv.size(); ++i) id = (id << 8) | (unsigned char)kv[i];
  return {kv.substr(0, keyLength), id};
}

struct tWalkEntry {
  std::string kv;
  unsigned count = 0;
  unsigned child = 0;
};

struct tWalkNode {
  unsigned parent = 0, left = 0, right = 0, used = 0, flags = 0;
  std::vector<tWalkEntry> entries;
};

class CWalker {
 public:
  explicit CWalker(const dbtBTree5Rec& tree) : m_tree(tree) {}

  tTreeShape run() {
    unsigned char header[16];
    if (m_tree.logicalFile->getSize(&m_shape.pages) != kcomSuccess ||
        m_tree.logicalFile->readBytes(header, 0, 16) != kcomSuccess) {
      return fail("the header cannot be read");
    }
    if (get32(header) != m_tree.entryCount || get32(header + 4) != m_tree.rootNode ||
        get32(header + 8) != m_tree.freeNode) {
      return fail("the header differs from the handle");
    }
    unsigned total = 0;
    std::string smallest;
    if (m_tree.rootNode && !walk(m_tree.rootNode, 0, 0, &smallest, &total)) return m_shape;
    if (total != m_tree.entryCount) return fail("the entry count is not the number of leaf entries");
    for (size_t level = 0; level < m_levels.size(); ++level) {
      const std::vector<unsigned>& row = m_levels[level];
      for (size_t i = 0; i < row.size(); ++i) {
        const tWalkNode& node = m_nodes[row[i]];
        if (node.left != (i ? row[i - 1] : 0) || node.right != (i + 1 < row.size() ? row[i + 1] : 0)) {
          return fail("the left and right links of level " + std::to_string(level) + " do not chain it");
        }
      }
    }
    m_shape.levels = unsigned(m_levels.size());
    m_shape.treeNodes = unsigned(m_nodes.size());
    if (!walkFreeList()) return m_shape;
    if (m_shape.treeNodes + m_shape.freeNodes + 1 != m_shape.pages * 16) return fail("nodes are lost");
    return m_shape;
  }

 private:
  tTreeShape fail(const std::string& fault) {
    if (m_shape.fault.empty()) m_shape.fault = fault;
    return m_shape;
  }
  int reject(const std::string& fault) {
    fail(fault);
    return 0;
  }

  int read(unsigned ref, tWalkNode* node) {
    if (!ref || (m_tree.byteOffsets && ref % kNode)) return reject("a reference off the node grid");
    unsigned char bytes[kNode];
    if (nodeOffset(m_tree, ref) + kNode > 32768ull * m_shape.pages ||
        m_tree.logicalFile->readBytes(bytes, nodeOffset(m_tree, ref), int(kNode)) != kcomSuccess) {
      return reject("node " + std::to_string(ref) + " cannot be read");
    }
    node->parent = get32(bytes);
    node->left = get32(bytes + 4);
    node->right = get32(bytes + 8);
    node->used = get16(bytes + 12);
    node->flags = get16(bytes + 14);
    if (node->used < 16 || node->used > kNode) return reject("a node's used is out of range");
    const unsigned head = (node->flags & 1) ? 10 : 2;
    std::string kv;
    for (unsigned at = 16; at < node->used;) {
      if (at + head > node->used) return reject("an entry runs past used");
      tWalkEntry entry;
      if (head == 10) {
        entry.count = get32(bytes + at);
        entry.child = get32(bytes + at + 4);
      }
      const unsigned prefix = bytes[at + head - 2], suffix = bytes[at + head - 1];
      if (prefix > kv.size() || (node->entries.empty() && prefix) || at + head + suffix > node->used) {
        return reject("an entry breaks the layout");
      }
      kv = kv.substr(0, prefix) + std::string(reinterpret_cast<const char*>(bytes + at + head), suffix);
      if (kv.size() < 4 || kv.size() > 100) return reject("a key-value string of a wrong length");
      if (!node->entries.empty() && !(rowOf(node->entries.back().kv) < rowOf(kv))) {
        return reject("entries are not ascending");
      }
      entry.kv = kv;
      node->entries.push_back(entry);
      at += head + suffix;
    }
    return 1;
  }

  // Checks the subtree of `ref`; *smallest its first key-value string,
  // *count its leaf entries.
  int walk(unsigned ref, unsigned parent, unsigned depth, std::string* smallest, unsigned* count) {
    if (depth > 60 || m_nodes.count(ref)) return reject("a node is reached twice");
    tWalkNode& node = m_nodes[ref];
    if (!read(ref, &node)) return 0;
    if (node.parent != parent) return reject("node " + std::to_string(ref) + " names another parent");
    if (node.entries.empty()) return reject("a tree node without entries");
    if (m_levels.size() <= depth) m_levels.resize(depth + 1);
    m_levels[depth].push_back(ref);
    *smallest = node.entries[0].kv;
    *count = 0;
    if (!(node.flags & 1)) {
      if (m_leafDepth >= 0 && unsigned(m_leafDepth) != depth) return reject("leaves on two levels");
      m_leafDepth = int(depth);
      for (const tWalkEntry& entry : node.entries) m_shape.rows.push_back(rowOf(entry.kv));
      *count = unsigned(node.entries.size());
      return 1;
    }
    const std::vector<tWalkEntry> entries = node.entries;
    for (const tWalkEntry& entry : entries) {
      std::string childSmallest;
      unsigned childCount = 0;
      if (!walk(entry.child, ref, depth + 1, &childSmallest, &childCount)) return 0;
      if (entry.count != childCount) return reject("an inner count differs from its subtree");
      if (entry.kv != childSmallest) return reject("a separator is not its child's smallest");
      *count += childCount;
    }
    return 1;
  }

  int walkFreeList() {
    std::set<unsigned> seen;
    for (unsigned ref = m_tree.freeNode; ref; ++m_shape.freeNodes) {
      tWalkNode node;
      if (m_nodes.count(ref) || !seen.insert(ref).second) return reject("the free list meets a used node");
      if (!read(ref, &node)) return 0;
      if (node.flags != 1 || node.used != 16 || node.parent || node.left) {
        return reject("the free list holds a node that is not free");
      }
      ref = node.right;
    }
    return 1;
  }

  const dbtBTree5Rec& m_tree;
  tTreeShape m_shape;
  std::map<unsigned, tWalkNode> m_nodes;
  std::vector<std::vector<unsigned>> m_levels;
  int m_leafDepth = -1;
};

}  // namespace

int TreeFile::initialWrite() {
  tree = {};
  bind();
  return dbtInitialWrite(&tree, m_nodeNumbers);
}

int TreeFile::initialRead() {
  bind();
  return dbtInitialRead(&tree, m_nodeNumbers);
}

int TreeFile::swapPage(unsigned char* page, int size, int pageIndex, tSwapDirection direction) {
  return dbtSwapPage(&tree, page, size, pageIndex, direction);
}

void TreeFile::bind() {
  tree.logicalFile = m_logicalFile;
  tree.ownerFile = this;
}

tTreeShape walkTree(const dbtBTree5Rec& tree) { return CWalker(tree).run(); }

unsigned long long nodeOffset(const dbtBTree5Rec& tree, unsigned ref) { return tree.byteOffsets ? ref : 2048ull * ref; }

void BTreeTest::TearDown() {
  if (locked) file->writeUnlock(1, __FILE__, __LINE__);
  locked = false;
}

void BTreeTest::makeTree(int nodeNumbers, int inTempFile) {
  if (inTempFile) {
    file = newFile(kEngineFileTemporary);
    ASSERT_EQ(1, file->createTemp());
  } else {
    file = createCatalog();
  }
  ASSERT_EQ(kcomSuccess, file->ExternalQueryInterface(IID_ILogicalFileMgr, reinterpret_cast<void**>(&manager)));
  ASSERT_EQ(1, file->writeLock());
  locked = true;
  owner = std::make_unique<TreeFile>(nodeNumbers);
  ASSERT_EQ(1, owner->create(manager, &lf));
}

void BTreeTest::closeCatalog() {
  ASSERT_TRUE(locked);
  ASSERT_EQ(1, file->writeUnlock(1, __FILE__, __LINE__));
  locked = false;
  owner.reset();
  manager = nullptr;
  ASSERT_EQ(1, file->close(0));
  file.reset();
}

unsigned BTreeTest::pages() {
  unsigned count = 0;
  EXPECT_EQ(kcomSuccess, logical()->getSize(&count));
  return count;
}

int BTreeTest::add(const std::string& key, unsigned id, int* existed) {
  int position = -2, existedHere = -1;
  EXPECT_EQ(1, dbtAddBTreeEntry(tree(), reinterpret_cast<const unsigned char*>(key.data()), unsigned(key.size()),
                                int(id), &existedHere, &position));
  if (existed) *existed = existedHere;
  return position;
}

std::vector<tTreeRow> BTreeTest::rows() {
  std::vector<tTreeRow> all;
  for (unsigned i = 0; i < dbtGetEntryCount(tree()); ++i) {
    tBTreeEntry entry = {};
    EXPECT_EQ(1, dbtGetIndEntry(tree(), int(i), &entry)) << "position " << i;
    all.emplace_back(std::string(reinterpret_cast<const char*>(entry.key), entry.keyLength), unsigned(entry.value));
  }
  return all;
}

void BTreeTest::poke(unsigned long long offset, const std::string& bytes) {
  ASSERT_EQ(kcomSuccess,
            logical()->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), offset, int(bytes.size())));
}
