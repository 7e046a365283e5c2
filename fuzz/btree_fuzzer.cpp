// Takes arbitrary bytes as the logical file of a B-tree (BTree.h), header
// node included, and runs the store's scans, searches, reads by position,
// insertions, appends and deletions on it. Whatever the nodes hold, every call ends
// with a result, never a crash, a wild read or an endless loop. Each page
// also goes through the byte-order conversion, which must give the page
// back after a round trip, and through the reference-form conversion. The
// first byte chooses the reference form (node numbers or byte offsets);
// the rest, padded to whole pages (at most four), is the logical file.
//
// The logical file lies in a temporary engine file, made once; temporary
// files need file references of OrvanComponents, so the fuzzer registers
// the built module (BTREE_FUZZER_COMPONENTS_MODULE).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CInterfacePtr.h"
#include "COrvanCOM.h"
#include "FuzzCheck.h"
#include "ILogicalFile.h"
#include "TestPaths.h"
#include "comRegistry.h"
#include "indexes/BTree.h"
#include "osFileSpec.h"
#include "storage/CPhysicalFile.h"
#include "uerErrors.h"

namespace {

constexpr size_t kPage = CPhysicalFile::kPageSize;
constexpr size_t kMostPages = 4;

CPhysicalFile& tempFile() {
  static CPhysicalFile* file = [] {
    fuzzCheck(comInit() == 1);
    const osFileSpec module(BTREE_FUZZER_COMPONENTS_MODULE);
    fuzzCheck(comregRegisterModule(&module) == 1);
    uerSetMode(kuerModeSilent);
    CPhysicalFile* made = new CPhysicalFile(kEngineFileTemporary, defaultPhysicalFileEnvironment());
    fuzzCheck(made->createTemp() == 1 && made->writeLock() == 1);
    return made;
  }();
  return *file;
}

void convertPages(dbtBTree5Rec* tree, const std::string& bytes) {
  for (size_t page = 0; page < bytes.size() / kPage; ++page) {
    const std::string original = bytes.substr(page * kPage, kPage);
    std::string converted = original;
    unsigned char* data = reinterpret_cast<unsigned char*>(converted.data());
    dbtSwapPage(tree, data, int(kPage), int(page), kSwapDiskToHost);
    dbtSwapPage(tree, data, int(kPage), int(page), kSwapHostToDisk);
    fuzzCheck(converted == original);
    dbtConvertPageFromDifferentFileSize(tree, data, int(kPage), int(page));
    uerResetError();
  }
}

int countEntry(void* context, const tBTreeEntry*, int*) {
  ++*static_cast<unsigned*>(context);
  return 1;
}

// The scans of every kind walk the leaf chain, however it is linked.
void scan(dbtBTree5Rec* tree, size_t round) {
  CBTreeIterator it;
  tBTreeEntry entry = {};
  if (dbtIterator(tree, &it)) {
    while (it.next(&entry)) {
    }
  }
  unsigned calls = 0;
  dbtEnumerateEntries(tree, int(round * 13), 1 << 30, countEntry, &calls);
  int ids[64], count = 64;
  dbtGetBTreeValues(tree, int(round * 5), &count, ids);
  CStdSet<int> wanted;
  wanted.add(int(round));
  CStdVector<int> positions;
  dbtGetEntryIndices(tree, wanted, int(round & 1), &positions);
  uerResetError();
}

void exercise(dbtBTree5Rec* tree, const uint8_t* data, size_t size) {
  // Keys are runs of the input itself, so that some match stored ones.
  for (size_t i = 0; i < 4; ++i) {
    const size_t start = size ? (i * 977) % size : 0;
    const unsigned length = unsigned(size ? std::min<size_t>(size - start, 1 + (i * 37) % 110) : 0);
    const unsigned char* key = data + start;
    int exact = 0, position = 0, flag = 0;
    tBTreeEntry entry = {};
    scan(tree, i);
    dbtFindGreaterEqual(tree, key, length, &exact, &position, &entry);
    dbtFindLessEqual(tree, key, length, &exact, &position, &entry);
    dbtFindBTreeEntry(tree, key, length, int(i), &position);
    dbtGetIndEntry(tree, int(i * 13), &entry);
    dbtAddBTreeEntry(tree, key, length, int(i), &flag, &position);
    dbtDeleteBTreeEntry(tree, key, length, int(i * 7), &flag, &position);
    dbtDeleteIndEntry(tree, int(i));
    entry.keyLength = std::min(length, 96u);
    memcpy(entry.key, key, entry.keyLength);
    entry.value = int(i);
    dbtAppendEntries(tree, &entry, int(sizeof entry), 1);
    uerResetError();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CPhysicalFile& file = tempFile();
  if (size < 1) return 0;
  const int nodeNumbers = data[0] & 1;
  std::string bytes(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kMostPages * kPage));
  bytes.resize((bytes.size() + kPage - 1) / kPage * kPage, '\0');
  if (bytes.empty()) return 0;

  int lf = 0;
  CInterfacePtr<ILogicalFile> logical;
  fuzzCheck(file.create(&lf, &logical) == 1);
  fuzzCheck(
      !comFailed(logical->writeBytes(reinterpret_cast<const unsigned char*>(bytes.data()), 0, int(bytes.size()))));
  dbtBTree5Rec tree = {logical, nullptr, 0, 0, 0, 0, 0};
  convertPages(&tree, bytes);
  if (dbtInitialRead(&tree, nodeNumbers)) exercise(&tree, data + 1, size - 1);
  uerResetError();
  logical = nullptr;
  fuzzCheck(file.remove(lf) == 1);
  return 0;
}
