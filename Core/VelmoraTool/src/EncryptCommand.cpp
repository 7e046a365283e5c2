// -encrypt (ToolCommands.h).

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "CXString.h"
#include "ToolCommands.h"
#include "ommMemory.h"
#include "uStringUtils.h"
#include "ummBytes.h"
#include "uscTextProtection.h"

int encryptPassword(const CListOf<char*>& positional) {
  if (positional.count == 0) return 0;
  const CXString text(positional.elements[0]);
  unsigned short* units = nullptr;
  if (!text.getNewUString(&units)) return 0;
  std::vector<unsigned char> bigEndian;
  for (const unsigned short* unit = units; *unit; ++unit) {
    bigEndian.push_back(static_cast<unsigned char>(*unit >> 8));
    bigEndian.push_back(static_cast<unsigned char>(*unit));
  }
  uStringDispose(units);
  unsigned char** scrambled = nullptr;
  if (!ommNewHdl(0, 0, &scrambled)) return 0;
  const bool ok = uscEncryptText(kConfigurationPasswordVariant, bigEndian.data(), int(bigEndian.size()), scrambled);
  std::fill(bigEndian.begin(), bigEndian.end(), 0);
  const u32 size = ok ? ommGetHdlSize(scrambled) : 0;
  const std::unique_ptr<char[]> digits(ok ? new (std::nothrow) char[2 * u64(size) + 1]() : nullptr);
  if (digits) {
    ummBin2Hex(*scrambled, digits.get(), size);
    std::printf("%s\n", digits.get());
    std::fflush(stdout);
  }
  ommDisposeHdl(scrambled);
  return digits ? 1 : 0;
}
