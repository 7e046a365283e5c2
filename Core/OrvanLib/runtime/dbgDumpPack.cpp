// The debug dump of a pack: one formatted line per item.

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "CXString.h"
#include "dbgDebug.h"
#include "dbgDumpPackLines.h"
#include "upkItems.h"

namespace {

constexpr size_t kMaxLine = 255;

std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string printed(const char* format, ...) {
  char text[kMaxLine + 1];
  va_list arguments;
  va_start(arguments, format);
  vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

std::string keyText(u32 key) {
  std::string text = "'";
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = char(key >> shift);
    if (c < 0x20 || c > 0x7E) return printed("%08" PRIX32 ":", key);
    text += c;
  }
  return text + "':";
}

// Each value of `size` bytes at `data`, read as `Value` and printed by `show`.
template <class Value, class Show>
std::string values(const unsigned char* data, u32 size, Show show) {
  std::string text;
  for (u32 offset = 0; offset + sizeof(Value) <= size && text.size() < kMaxLine; offset += sizeof(Value)) {
    Value value;
    memcpy(&value, data + offset, sizeof value);
    text += ' ';
    text += show(value);
  }
  return text;
}

std::string valuesOf(const upkItem& item) {
  const unsigned char* data = item.data;
  switch (item.type) {
    case "list"_4cc:
    case "reco"_4cc:
      return item.size < 4 ? std::string() : printed(" %" PRIu32 " items", upkLoadWord(data));
    case "text"_4cc:
      return std::string(" ").append(reinterpret_cast<const char*>(data), std::min<size_t>(item.size, kMaxLine));
    case "UChr"_4cc: {
      CXString text;
      text.append(reinterpret_cast<const unsigned short*>(data), item.size / 2);
      return " " + text.getUTF8String();
    }
    case "Long"_4cc:
      return values<int32>(data, item.size, [](int32 v) { return printed("%" PRId32, v); });
    case "Lo64"_4cc:
      return values<int64>(data, item.size, [](int64 v) { return printed("%" PRId64, v); });
    case "Shrt"_4cc:
      return values<int16_t>(data, item.size, [](int16_t v) { return printed("%d", v); });
    case "Fix "_4cc:
      return values<int32>(data, item.size, [](int32 v) { return printed("%.4f", v / 65536.0); });
    case "Dble"_4cc:
      return values<double>(data, item.size, [](double v) { return printed("%g", v); });
    case "gUid"_4cc:
      return values<_GUID>(data, item.size, [](const _GUID& v) { return std::string(CXString(v).getCharBuf()); });
    default:
      return values<u8>(data, item.size, [](u8 v) { return printed("%02X", v); });
  }
}

void dumpBody(const unsigned char* body, u32 size, bool record, u32 depth, dbgLineSink sink, void* refCon) {
  if (size < kupkTypeWordSize || depth > kupkMaxNesting) return;
  upkItemWalker walker(body, size, record);
  upkItem item;
  for (long position = 0; !walker.atEnd() && walker.next(&item); ++position) {
    const upkTypeRule* rule = upkFindTypeRule(item.type);
    std::string line = std::string(2 * depth, ' ') + (record ? keyText(item.key) : printed("%.3ld:", position)) +
                       printed(" %-8.8s", rule ? rule->dumpName : "Unknown") + valuesOf(item);
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    sink(line.c_str(), refCon);
    if (upkIsPackType(item.type)) dumpBody(item.data, item.size, item.type == kupkRecordType, depth + 1, sink, refCon);
  }
}

void noOutput(const char*, void*) {}

}  // namespace

void dbgDumpPackLines(unsigned char** pack, dbgLineSink sink, void* refCon) {
  if (!pack) return;
  CommHdlLock lock(pack);
  const u32 size = ommGetHdlSize(pack);
  if (size < kupkPackHeaderSize) return;
  const u32 type = upkLoadWord(lock.data());
  if (upkIsPackType(type)) {
    dumpBody(lock.data() + kupkTypeWordSize, size - kupkTypeWordSize, type == kupkRecordType, 0, sink, refCon);
  }
}

void dbgDumpPack(unsigned char** pack) { dbgDumpPackLines(pack, noOutput, nullptr); }
