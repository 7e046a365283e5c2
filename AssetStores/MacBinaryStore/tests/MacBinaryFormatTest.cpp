// The format test over hosts in memory: what makes a file a MacBinary
// container, each plausibility check refusing on its own, the "mBIN"
// signature overriding them all, and fork lengths that would overflow.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "MacBinaryAssetAccess.h"
#include "MacBinaryTestAssets.h"
#include "TestErrors.h"

namespace mac_binary_format_test {

// A plain container, changed by `edit`; it has a resource fork unless the
// case empties it.
bool accepts(const std::function<void(std::string*)>& edit, tTestContainer container = {}) {
  // The edit runs on the finished bytes, so it can set a length or a flag that no longer agrees
  // with the forks actually stored.
  std::string bytes = containerBytes(container);
  edit(&bytes);
  MemoryHost host(bytes);
  return CMacBinaryAssetAccess::isMacBinaryFormat(&host) != 0;
}

// Offset and value are captured by copy, because the returned function is kept in the table of
// cases and runs long after this call has returned.
std::function<void(std::string*)> setByte(size_t offset, char value) {
  return [=](std::string* bytes) { (*bytes)[offset] = value; };
}

// Only the header's length field changes; the host keeps its size, so the two can be made to
// contradict each other.
std::function<void(std::string*)> setLength(size_t offset, u32 value) {
  return [=](std::string* bytes) { putBigEndian(bytes, offset, value); };
}

// The unedited container is 384 bytes long: the header, 9 data bytes padded to 128 and 13 resource
// bytes padded to 128. The resource fork starts at 256, so a length of 200 would end at 456, and a
// data length of 300 would end at 428. A data length of 0xFFFFFFFF rounded up to 128 in 32 bits
// wraps to 0 and would then seem to fit.
TEST(MacBinaryFormat, EachPlausibilityCheckRefusesOnItsOwnAndTheSignatureOverridesThemAll) {
  const struct {
    const char* what;
    std::function<void(std::string*)> edit;
  } refusals[] = {
      {"old version byte", setByte(0, 1)},
      {"byte 74", setByte(74, 1)},
      {"byte 82", setByte(82, 1)},
      {"name length 0", setByte(1, 0)},
      {"name length 64", setByte(1, 64)},
      {"a zero byte in the name", setByte(4, 0)},
      {"byte 106 (script)", setByte(106, 1)},
      {"byte 107 (extended Finder flags)", setByte(107, 1)},
      {"byte 108", setByte(108, 1)},
      {"byte 115", setByte(115, 1)},
      {"resource length 0x800000", setLength(87, 0x800000)},
      {"a resource fork past the end", setLength(87, 200)},
      {"a data fork past the end", setLength(83, 300)},
      {"data length 0xFFFFFFFF", setLength(83, 0xFFFFFFFFu)},
  };
  // Without this check a refusal below could come from the base container instead of the edit.
  ASSERT_TRUE(accepts([](std::string*) {}));
  for (const auto& refusal : refusals) {
    EXPECT_FALSE(accepts(refusal.edit)) << refusal.what;
    // No edit touches bytes 102 to 105, so the signature is still whole after each of them.
    tTestContainer signed_;
    signed_.signature = true;
    EXPECT_TRUE(accepts(refusal.edit, signed_)) << refusal.what << ", with mBIN";
  }
}

TEST(MacBinaryFormat, TooShortOrZeroHostsAreNoContainersWhateverTheirHeader) {
  tTestContainer signed_;
  signed_.signature = true;
  // With both forks empty the header's lengths agree with a host of 128 bytes, which leaves the
  // host's size as the reason for refusal.
  signed_.data = signed_.rsrc = "";
  MemoryHost exactHeader(headerBytes(signed_));
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&exactHeader)) << "a host of exactly 128 bytes";
  MemoryHost zeros(std::string(4096, '\0'));
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&zeros));
  MemoryHost empty;
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&empty));
  MemoryHost unreadable(containerBytes({}));
  // The bytes are those of a valid container, so the refusal comes from the stream that cannot be
  // had.
  unreadable.failDataStream = true;
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&unreadable));
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(nullptr));
}

TEST(MacBinaryFormat, WithoutResourceForkTheDataForkNeedNotBePadded) {
  tTestContainer container;
  container.rsrc = "";
  container.data = std::string(130, 'd');
  // The host ends right after the data, at 128 + 130 = 258 bytes, where padding would take it to
  // 384. One byte less, 257, cuts into the fork itself.
  const std::string unpadded = headerBytes(container) + container.data;
  MemoryHost host(unpadded);
  EXPECT_TRUE(CMacBinaryAssetAccess::isMacBinaryFormat(&host));
  MemoryHost cut(unpadded.substr(0, unpadded.size() - 1));
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&cut));
  // With a resource fork, the padding counts.
  container.rsrc = "r";
  // The resource fork would have to start at 384, but this host ends at 259.
  MemoryHost unpaddedWithFork(headerBytes(container) + container.data + "r");
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&unpaddedWithFork));
}

TEST(MacBinaryFormat, AResourceForkJustBelowTheLimitIsAccepted) {
  tTestContainer container;
  // One byte below the 0x800000 that the table of refusals uses, so the two cases together pin the
  // limit from both sides.
  container.rsrc = std::string(0x7FFFFF, 'r');
  // The file ends with the last byte of the fork, so this also shows that padding after the
  // resource fork is not required.
  container.padResource = false;
  MemoryHost host(containerBytes(container));
  EXPECT_TRUE(CMacBinaryAssetAccess::isMacBinaryFormat(&host));
}

TEST(MacBinaryFormat, TheTestRaisesNoErrorAndLeavesTheHostAlone) {
  MemoryHost zeros(std::string(256, '\0'));
  EXPECT_FALSE(CMacBinaryAssetAccess::isMacBinaryFormat(&zeros));
  EXPECT_EQ(0u, takeError());
  // A count above 0 would mean a reference taken during the check was not given back.
  EXPECT_EQ(0u, zeros.held());
  // The host starts with -1 here, so 0 shows both that the stream was asked for and that it was
  // asked for in mode 0.
  EXPECT_EQ(0, zeros.lastMode);
}

}  // namespace mac_binary_format_test
