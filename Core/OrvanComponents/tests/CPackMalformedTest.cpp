// Damaged contents loaded unchecked: every operation that reads
// the items fails with error 1003 and reads nothing outside the contents
// (the sanitizers of the test build catch a stray read).

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CStdSet.h"
#include "FourCharCode.h"
#include "OrvanComponentsTestSupport.h"
#include "TestErrors.h"

namespace {

constexpr u32 kReco = "reco"_4cc;
constexpr u32 kLong = "Long"_4cc;
constexpr u32 kKey = "item"_4cc;

struct tDamage {
  const char* name;
  std::vector<u32> words;
};

const tDamage kDamages[] = {
    // The item's data stops short of its size.
    {"a truncated item", {kReco, 1, 8, kKey, kLong, 1}},
    // The size runs far past the end (and would wrap in 32 bits).
    {"a length running past the end", {kReco, 1, 0xFFFFFFF8u, kKey, kLong, 1}},
    // Two items counted, one there, and a tail too short for another.
    {"a wrong count", {kReco, 2, 4, kKey, kLong, 1, 0xDEAD}},
};

// A sound record holding a nested record whose one item is truncated.
const std::vector<u32> kDamagedNested = {kReco, 1, 16, kKey, kReco, 1, 8, kKey, kLong};

unsigned char keepWalking(unsigned, unsigned, unsigned, const unsigned char*, void*, unsigned char*) { return 1; }

struct tOperation {
  const char* name;
  std::function<tResultCode(IPack*)> run;
};

// The nested pack under kKey, read whole.
tResultCode getNested(IPack* pack, const std::function<tResultCode(IPack*)>& use) {
  tPackRef nested;
  const tResultCode got = pack->getPack(kKey, &nested);
  return comFailed(got) ? got : use(nested);
}

const tOperation kOperations[] = {
    {"get",
     [](IPack* pack) {
       unsigned char buffer[16];
       unsigned size = sizeof buffer, type = 0;
       return pack->getItemPtr("miss"_4cc, &type, buffer, &size);
     }},
    {"enumerate", [](IPack* pack) { return pack->enumerateRec(keepWalking, nullptr); }},
    {"merge",
     [](IPack* pack) {
       tPackRef target = newPack();
       CStdSet<unsigned> keys;
       return target->merge(pack, &keys);
     }},
    {"swap", [](IPack* pack) { return pack->swap(1); }},
    {"repair",
     [](IPack* pack) {
       int changed = 0;
       return pack->repair(&changed);
     }},
};

class CPackMalformed : public OrvanComponentsTest {};

TEST_F(CPackMalformed, EveryReadFailsInsideTheContents) {
  for (const tDamage& damage : kDamages) {
    for (const tOperation& operation : kOperations) {
      SCOPED_TRACE(std::string(damage.name) + ", " + operation.name);
      // Exactly the damaged bytes, so that any read past them is outside
      // the allocation the sanitizers watch.
      tPackRef pack = newPack();
      loadUnchecked(pack, damage.words.data(), unsigned(damage.words.size() * 4));
      const std::string before = bytesOf(pack);
      EXPECT_EQ(kcomFailure, operation.run(pack));
      EXPECT_EQ(1003u, takeError());
      EXPECT_EQ(before, bytesOf(pack));
    }
  }
}

TEST_F(CPackMalformed, NestedPacksAreReadWithTheSameChecks) {
  tPackRef pack = newPack();
  loadUnchecked(pack, kDamagedNested.data(), unsigned(kDamagedNested.size() * 4));
  for (const tOperation& operation : kOperations) {
    SCOPED_TRACE(operation.name);
    EXPECT_EQ(kcomFailure, getNested(pack, operation.run));
    EXPECT_EQ(1003u, takeError());
  }
}

TEST_F(CPackMalformed, ContentsTooShortForAPackFail) {
  tPackRef pack = newPack();
  loadUnchecked(pack, "re", 2);
  unsigned type = 0, count = 0;
  int has = 0;
  EXPECT_EQ(kcomFailure, pack->getType(&type));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(kcomFailure, pack->countItems(&count));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(kcomFailure, pack->hasKey(kKey, &has));
  EXPECT_EQ(1003u, takeError());
  EXPECT_EQ(kcomFailure, pack->enumerateList(keepWalking, nullptr));
  EXPECT_EQ(1003u, takeError());
  // And as a nested pack.
  tPackRef outer = newPack();
  EXPECT_EQ(kcomFailure, outer->putPack(kKey, pack));
  EXPECT_EQ(1003u, takeError());
}

}  // namespace
