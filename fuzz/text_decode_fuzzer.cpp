// Feeds arbitrary bytes to the text decoders and encoders: the lenient UTF-8
// decoder, and the ICU converters of every listed encoding in both
// directions. The first byte chooses the encoding and the size of the output
// buffers; the rest is the text.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "CXString.h"
#include "runtime/CXStringUTF8.h"
#include "uerErrors.h"

namespace {

constexpr tMultiByteEncoding kCodes[] = {20200, 20100, 0,     1,     7,     29,    10437, 10850, 10852, 11250,
                                         11251, 11252, 11253, 11254, 11255, 11256, 11257, 11258, 10932, 20001,
                                         20002, 20015, 20866, 20874, 40866, 48594, 48595, 48597, 48599};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 1 << 20) return 0;
  const tMultiByteEncoding code = kCodes[data[0] % std::size(kCodes)];
  const u32 outputSize = data[0] / std::size(kCodes);  // 0 to 8
  const char* bytes = reinterpret_cast<const char*>(data + 1);
  const u32 length = u32(size - 1);

  std::vector<u16> units(length);
  utf8Decode(data + 1, length, units.data());

  CXString text;
  text.setChars(bytes, length, code);
  text.getCharBuf();
  std::vector<char> output(outputSize + 1);
  text.getChars(output.data(), u32(output.size()), code);
  text.getChars(output.data(), u32(output.size()), nullptr, 1);
  unsigned char pascal[256];
  text.getPStr(pascal, outputSize);

  CXString joined("e");
  u32 count = 0;
  const unsigned short* decoded = text.getUCharPtrReadOnly(&count);
  joined.append(decoded, count, 1);
  std::vector<char> all(size * 3 + 8);
  joined.getChars(all.data(), u32(all.size()), code);

  uerResetError();
  return 0;
}
