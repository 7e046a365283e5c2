// Property tables: chained hashing over a fixed number of chains, names
// compared without regard to case. Entries go in at the head of their chain.

#include "action/ActionHash.h"

#include "action/ActionStack.h"
#include "player/MemoryIO.h"

#include <cassert>
#include <cstring>
#include <strings.h>

_ddActionHash* dd_newActionHash(_MemoryIO* io) {
  return dd_newActionHash_size(ddActionHashDefaultSize, io);
}

_ddActionHash* dd_newActionHash_size(uint32_t size, _MemoryIO* io) {
  assert(size > 0);
  auto* table = static_cast<_ddActionHash*>(io->loggedMalloc(sizeof(_ddActionHash), io));
  if (table == nullptr) return nullptr;
  unsigned bytes = size * static_cast<unsigned>(sizeof(_ddActionHashBucket*));
  table->buckets = static_cast<_ddActionHashBucket**>(io->loggedMalloc(bytes, io));
  if (table->buckets == nullptr) {
    io->loggedFree(table, io);
    return nullptr;
  }
  std::memset(table->buckets, 0, bytes);
  table->size = size;
  table->count = 0;
  table->memoryIO = io;
  return table;
}

void dd_destroyActionHashBucket(_ddActionHashBucket* bucket, _MemoryIO* io) {
  ddActionValue_release(bucket->value, io);
  io->loggedFree(bucket->name, io);
  io->loggedFree(bucket, io);
}

void dd_destroyActionHash(_ddActionHash* table) {
  if (table == nullptr) return;
  _MemoryIO* io = table->memoryIO;
  for (uint32_t chain = 0; chain < table->size; ++chain) {
    while (_ddActionHashBucket* bucket = table->buckets[chain]) {
      table->buckets[chain] = bucket->next;
      dd_destroyActionHashBucket(bucket, io);
    }
  }
  io->loggedFree(table->buckets, io);
  io->loggedFree(table, io);
}

uint32_t dd_hashFunction(const char* name) {
  int32_t h = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    int32_t c = static_cast<signed char>(*p);
    if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    h = static_cast<int32_t>((static_cast<uint32_t>(h) << 4) + static_cast<uint32_t>(c));
    int32_t g = static_cast<int32_t>(static_cast<uint32_t>(h) & 0xF0000000u);
    // The shift is arithmetic: a g with bit 31 set folds ones into the top.
    if (g != 0) h = (h ^ (g >> 24)) ^ g;
  }
  return static_cast<uint32_t>(h);
}

namespace {

_ddActionHashBucket** findLink(_ddActionHash* table, uint32_t hash, const char* name) {
  for (_ddActionHashBucket** link = &table->buckets[hash % table->size]; *link != nullptr;
       link = &(*link)->next) {
    if ((*link)->nameHash == hash && strcasecmp((*link)->name, name) == 0) return link;
  }
  return nullptr;
}

bool holdsSame(const _ddActionValue& held, const _ddActionValue& value) {
  if (held.type != value.type) return false;
  switch (value.type) {
    case ACTIONVAL_OBJECT:
      return held.data.objectValue == value.data.objectValue;
    case ACTIONVAL_FUNCTION:
      return held.data.functionValue == value.data.functionValue;
    case ACTIONVAL_TEXTFIELD:
      return held.data.textFieldValue == value.data.textFieldValue;
    default:
      return false;
  }
}

}  // namespace

_ddActionValue ddActionHash_findValue(const _ddActionHash* table, const char* name) {
  if (table == nullptr || name == nullptr) return ddUndefValue;
  _ddActionHashBucket** link =
      findLink(const_cast<_ddActionHash*>(table), dd_hashFunction(name), name);
  return link != nullptr ? (*link)->value : ddUndefValue;
}

void ddActionHash_addValue(_ddActionHash* table, char* name, _ddActionValue value) {
  ddActionHash_addValue_flags(table, name, value, 0);
}

_ddActionHashBucket* ddActionHash_addValue_flags(_ddActionHash* table, char* name,
                                                 _ddActionValue value, uint32_t flags) {
  if (table == nullptr || name == nullptr) return nullptr;
  _MemoryIO* io = table->memoryIO;
  auto* bucket = static_cast<_ddActionHashBucket*>(io->loggedMalloc(sizeof(_ddActionHashBucket), io));
  if (bucket == nullptr) {
    io->loggedFree(name, io);
    return nullptr;
  }
  uint32_t hash = dd_hashFunction(name);
  _ddActionHashBucket** head = &table->buckets[hash % table->size];
  *bucket = _ddActionHashBucket{*head, name, hash, flags, ddActionValue_copy(value, io)};
  *head = bucket;
  ++table->count;
  return bucket;
}

void ddActionHash_setValue(_ddActionHash* table, char* name, _ddActionValue value) {
  if (table == nullptr || name == nullptr) return;
  _ddActionHashBucket** link = findLink(table, dd_hashFunction(name), name);
  if (link == nullptr) {
    ddActionHash_addValue_flags(table, name, value, 0);
    return;
  }
  _MemoryIO* io = table->memoryIO;
  _ddActionHashBucket* bucket = *link;
  if ((bucket->flags & ACTIONHASH_READONLY) == 0) {
    // Copy before release: the new value may be the one stored.
    _ddActionValue copy = ddActionValue_copy(value, io);
    ddActionValue_release(bucket->value, io);
    bucket->value = copy;
  }
  io->loggedFree(name, io);
}

void ddActionHash_removeValue(_ddActionHash* table, const char* name) {
  if (name == nullptr) return;
  ddActionHash_removeBucket(table, dd_hashFunction(name), name);
}

void ddActionHash_removeBucket(_ddActionHash* table, uint32_t hash, const char* name) {
  if (table == nullptr || name == nullptr) return;
  _ddActionHashBucket** link = findLink(table, hash, name);
  if (link == nullptr || ((*link)->flags & ACTIONHASH_PERMANENT) != 0) return;
  _ddActionHashBucket* bucket = *link;
  *link = bucket->next;
  --table->count;
  dd_destroyActionHashBucket(bucket, table->memoryIO);
}

void ddActionHash_removeHolding(_ddActionHash* table, const char* name, _ddActionValue value) {
  if (table == nullptr || name == nullptr) return;
  const uint32_t hash = dd_hashFunction(name);
  for (_ddActionHashBucket** link = &table->buckets[hash % table->size]; *link != nullptr; link = &(*link)->next) {
    _ddActionHashBucket* bucket = *link;
    if (bucket->nameHash != hash || strcasecmp(bucket->name, name) != 0) continue;
    if (!holdsSame(bucket->value, value)) continue;
    if ((bucket->flags & ACTIONHASH_PERMANENT) != 0) return;
    *link = bucket->next;
    --table->count;
    dd_destroyActionHashBucket(bucket, table->memoryIO);
    return;
  }
}

void ddActionHash_pushKeys(const _ddActionHash* table, _ddActionStack* stack) {
  if (table == nullptr) return;
  _MemoryIO* io = table->memoryIO;
  for (uint32_t chain = table->size; chain-- > 0;) {
    for (const _ddActionHashBucket* bucket = table->buckets[chain]; bucket != nullptr;
         bucket = bucket->next) {
      if ((bucket->flags & ACTIONHASH_HIDDEN) == 0)
        ddActionStack_push(stack, dd_newActionValue_string(bucket->name, io));
    }
  }
}

void ddActionHash_copyValues(_ddActionHash* destination, const _ddActionHash* source) {
  if (destination == nullptr || source == nullptr) return;
  _MemoryIO* io = destination->memoryIO;
  for (uint32_t chain = 0; chain < source->size; ++chain) {
    for (const _ddActionHashBucket* bucket = source->buckets[chain]; bucket != nullptr;
         bucket = bucket->next)
      ddActionHash_addValue_flags(destination, io->loggedStrdup(bucket->name, io), bucket->value,
                                  bucket->flags);
  }
}
