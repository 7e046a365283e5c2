// An options store for tests whose user options and option packs are those
// of one tree of packs: a pack is read by its path in the tree.

#ifndef VELMORACOMPONENTS_TESTS_TREE_OPTIONS_STORE_H
#define VELMORACOMPONENTS_TESTS_TREE_OPTIONS_STORE_H

#include "CInterfacePtr.h"
#include "CUtils.h"
#include "IPack.h"
#include "RecordingOptionsStore.h"

class TreeOptionsStore final : public RecordingOptionsStore {
 public:
  explicit TreeOptionsStore(IPack* tree) : m_tree(tree) {}

  tResultCode loadUserOptions(IPack** tree) override {
    if (tree) *tree = CInterfacePtr<IPack>(m_tree).detach();
    return kcomSuccess;
  }
  tResultCode loadOptionsPack(const CXString& path, IPack** pack) override {
    return CUtils::getOptionsPackByPath(m_tree, path, pack) ? kcomSuccess : kcomFailure;
  }

 private:
  CInterfacePtr<IPack> m_tree;
};

#endif  // VELMORACOMPONENTS_TESTS_TREE_OPTIONS_STORE_H
