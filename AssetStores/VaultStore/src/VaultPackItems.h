// Reading the optional items of vault request packs: a key that is absent
// gives the default; a key that is present but cannot be read fails, with
// the pack functions' error.

#ifndef VAULT_STORE_VAULT_PACK_ITEMS_H
#define VAULT_STORE_VAULT_PACK_ITEMS_H

#include "CXString.h"
#include "upkPack.h"

inline bool vpHasKey(unsigned char** pack, u32 key) {
  unsigned char has = 0;
  return upkRecHasKey(pack, key, &has) && has;
}

inline int vpOptionalLong(unsigned char** pack, u32 key, int32 defaultValue, int32* out) {
  *out = defaultValue;
  return !vpHasKey(pack, key) || upkRecGetLong(pack, key, out);
}

inline int vpOptionalBool(unsigned char** pack, u32 key, int defaultValue, int* out) {
  *out = defaultValue;
  if (!vpHasKey(pack, key)) return 1;
  unsigned char value = 0;
  if (!upkRecGetBool(pack, key, &value)) return 0;
  *out = value != 0;
  return 1;
}

inline int vpOptionalString(unsigned char** pack, u32 key, CXString* out) {
  *out = CXString();
  return !vpHasKey(pack, key) || upkRecGetCXString(pack, key, out);
}

// Copies the item under `key` with its type from one record to another.
inline int vpCopyItem(unsigned char** from, unsigned char** to, u32 key) {
  unsigned char** item = nullptr;
  if (!upkRecGetPack(from, key, &item)) return 0;
  u32 type = 0;
  u32 size = 0;
  int ok = upkGetType(item, &type) && upkGetSize(item, &size);
  if (ok) {
    ok = (type == "reco"_4cc || type == "list"_4cc) ? upkRecPutPack(to, key, item)
                                                    : upkRecPutPtr(to, key, type, *item + 4, size);
  }
  upkDispose(item);
  return ok;
}

#endif  // VAULT_STORE_VAULT_PACK_ITEMS_H
