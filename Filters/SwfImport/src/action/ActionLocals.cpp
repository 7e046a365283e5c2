// Locals of an execution context, kept as entries of its target's table.

#include "action/ActionLocals.h"

#include "action/ActionHash.h"
#include "action/ActionObject.h"
#include "player/MemoryIO.h"

void ddActionLocals_init(_ddActionLocals* locals) { *locals = _ddActionLocals{0, nullptr}; }

void ddActionLocals_addLocal(_ddActionLocals* locals, _ddActionObject* object, char* name,
                             _ddActionValue value) {
  ddActionLocals_addLocal_flags(locals, object, name, value, 0);
}

void ddActionLocals_addLocal_flags(_ddActionLocals* locals, _ddActionObject* object, char* name,
                                   _ddActionValue value, uint32_t flags) {
  if (object == nullptr || name == nullptr) return;
  _MemoryIO* io = object->memoryIO;
  void* entries = io->loggedRealloc(
      locals->entries, static_cast<unsigned>(locals->count + 1) * sizeof(_ddActionHashBucket*), io);
  if (entries == nullptr) {
    io->loggedFree(name, io);
    return;
  }
  locals->entries = static_cast<_ddActionHashBucket**>(entries);
  _ddActionHashBucket* entry = ddActionHash_addValue_flags(object->properties, name, value, flags);
  if (entry != nullptr) locals->entries[locals->count++] = entry;
}

namespace {

// A script may have deleted a local before its context goes, which frees
// the entry: a recorded entry is only read once it is found in the table.
bool holdsEntry(const _ddActionHash* table, const _ddActionHashBucket* entry) {
  if (table == nullptr) return false;
  for (uint32_t chain = 0; chain < table->size; ++chain) {
    for (const _ddActionHashBucket* bucket = table->buckets[chain]; bucket != nullptr;
         bucket = bucket->next)
      if (bucket == entry) return true;
  }
  return false;
}

}  // namespace

void ddActionLocals_clear(_ddActionLocals* locals, _ddActionObject* object) {
  if (locals == nullptr || object == nullptr) return;
  for (int32_t i = locals->count; i-- > 0;) {
    const _ddActionHashBucket* entry = locals->entries[i];
    if (holdsEntry(object->properties, entry))
      ddActionHash_removeBucket(object->properties, entry->nameHash, entry->name);
  }
  if (locals->entries != nullptr) object->memoryIO->loggedFree(locals->entries, object->memoryIO);
  *locals = _ddActionLocals{0, nullptr};
}
