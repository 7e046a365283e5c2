// The hardware IDs, checked against the interfaces the kernel lists in
// /sys/class/net: each interface's address length, address and flags.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "secHardwareIDs.h"

namespace {

constexpr unsigned kLoopback = 0x8;

std::string firstLine(const std::filesystem::path& file) {
  std::string line;
  std::getline(std::ifstream(file), line);
  return line;
}

// The IDs the kernel's interfaces should give: the last four bytes of each
// address longer than five bytes of an interface that is not a loopback.
std::multiset<unsigned> expectedIDs() {
  std::multiset<unsigned> ids;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ignored)) {
    const unsigned flags = unsigned(std::stoul(firstLine(entry.path() / "flags"), nullptr, 16));
    const std::string address = firstLine(entry.path() / "address");
    std::vector<unsigned> bytes;
    for (size_t i = 0; i < address.size(); i += 3) bytes.push_back(unsigned(std::stoul(address.substr(i, 2), nullptr, 16)));
    if ((flags & kLoopback) || bytes.size() < 6) continue;
    const size_t n = bytes.size();
    ids.insert(bytes[n - 4] << 24 | bytes[n - 3] << 16 | bytes[n - 2] << 8 | bytes[n - 1]);
  }
  if (ids.empty()) ids.insert(ksecFallbackHardwareID);
  return ids;
}

TEST(secHardwareIDs, OneIDPerInterfaceWithALongEnoughAddressAfterWhatTheListHeld) {
  CSimpleListOf<unsigned> ids;
  ASSERT_EQ(1, ids.append(7u));
  ASSERT_EQ(1, secGetHardwareIDs(&ids));
  ASSERT_GE(ids.count, 2);
  unsigned first = 0;
  ASSERT_EQ(1, ids.get(0, &first));
  EXPECT_EQ(7u, first) << "what the list held stays first";
  std::multiset<unsigned> found;
  for (int i = 1; i < ids.count; ++i) {
    unsigned id = 0;
    ASSERT_EQ(1, ids.get(i, &id));
    found.insert(id);
  }
  EXPECT_EQ(expectedIDs(), found);
}

}  // namespace
