// Converting packs between host byte order and the big-endian external form
// (upkPack.h, doc/pack_format.md). The system runs on little-endian hosts,
// so every conversion reverses bytes.
//
// One walk checks the whole block, reading each word in the order the block
// is in, and records the stretches of 2-, 4- and 8-byte units it holds;
// only when the block can be converted are those reversed, in as few long
// runs as the layout allows, so that a block that cannot be converted is
// left as it was.

#include "upkPack.h"

#include <cassert>
#include <new>

#include "ValueHelpers.h"
#include "uerErrors.h"
#include "upkItems.h"
#include "upkPackIndex.h"

namespace {

void reverseRun(unsigned char* block, const upkSwapRun& run) {
  // Sizes are below 2^32, so the unit counts fit an int.
  unsigned char* at = block + run.offset;
  if (run.width == 2) {
    swap16Array(at, int(run.count));
  } else if (run.width == 4) {
    swap32Array(at, int(run.count));
  } else {
    assert(run.width == 8);
    swap64Array(at, int(run.count));
  }
}

// The rule of `type` when data of `size` bytes of it can be converted; else
// null, after error 1003 for a type the conversion does not know.
const upkTypeRule* convertibleRule(u32 type, u32 size) {
  const upkTypeRule* rule = upkFindTypeRule(type);
  if (!rule || rule->conversion == kupkNotConvertible) return upkKeyError(type), nullptr;
  return upkSizeRuleHolds(*rule, size) ? rule : nullptr;
}

// Records the runs of `size` bytes of data, at `offset`, that are not a pack.
void addDataRuns(upkConversion conversion, u32 offset, u32 size, upkSwapRuns* runs) {
  switch (conversion) {
    case kupkSwap16:
      runs->add(offset, 2, size / 2);
      break;
    case kupkSwap32:
      runs->add(offset, 4, size / 4);
      break;
    case kupkSwap64:
      runs->add(offset, 8, size / 8);
      break;
    case kupkSwapGUIDs:
      // A GUID's three leading fields are numbers; its last eight bytes are
      // not.
      for (u32 at = 0; at + sizeof(_GUID) <= size; at += sizeof(_GUID)) {
        runs->add(offset + at, 4, 1);
        runs->add(offset + at + 4, 2, 2);
      }
      break;
    default:
      break;
  }
}

int convertBody(bool record, const unsigned char* body, u32 size, const upkConversionPass& pass, u32 depth) {
  if (depth > kupkMaxNesting) return uerNoError(1003);
  const u32 headerSize = upkItemHeaderSize(record);
  // The count word, then each item's header before its data: a header
  // continues the words before it, and a number's data continues its header.
  if (pass.runs) pass.runs->add(u32(body - pass.block), 4, 1);
  upkItemWalker walker(body, size, record, pass.toHost);
  while (!walker.atEnd()) {
    upkItem item;
    if (!walker.next(&item)) return uerNoError(1003);
    const upkTypeRule* rule = convertibleRule(item.type, item.size);
    if (!rule) return 0;
    const u32 header = u32(body - pass.block) + item.offset;
    if (pass.runs) pass.runs->add(header, 4, headerSize / 4);
    if (rule->conversion == kupkNestedPack) {
      if (!convertBody(item.type == kupkRecordType, item.data, item.size, pass, depth + 1)) return 0;
    } else if (pass.runs) {
      addDataRuns(rule->conversion, header + headerSize, item.size, pass.runs);
    }
  }
  return 1;
}

}  // namespace

void upkSwapRuns::apply(unsigned char* block) const {
  for (const upkSwapRun& run : closed_) reverseRun(block, run);
  if (open_.count != 0) reverseRun(block, open_);
}

int upkConvertData(u32 type, const unsigned char* data, u32 size, const upkConversionPass& pass, u32 depth) {
  const upkTypeRule* rule = convertibleRule(type, size);
  if (!rule) return 0;
  if (rule->conversion == kupkNestedPack) return convertBody(type == kupkRecordType, data, size, pass, depth);
  if (pass.runs) addDataRuns(rule->conversion, u32(data - pass.block), size, pass.runs);
  return 1;
}

int upkSwap(unsigned char** pack, int toHost) {
  const u32 size = ommGetHdlSize(pack);
  if (size < kupkTypeWordSize) return uerNoError(1003);
  upkIndexDrop(pack);
  CommHdlLock lock(pack);
  const u32 stored = upkLoadWord(*pack);
  const u32 type = toHost ? swap32(stored) : stored;
  unsigned char* data = *pack + kupkTypeWordSize;
  try {
    upkSwapRuns runs;
    if (!upkConvertData(type, data, size - kupkTypeWordSize, {toHost != 0, data, &runs}, 0)) return 0;
    runs.apply(data);
  } catch (const std::bad_alloc&) {
    return uerNoError(1000);
  }
  upkStoreWord(*pack, swap32(stored));
  return 1;
}
