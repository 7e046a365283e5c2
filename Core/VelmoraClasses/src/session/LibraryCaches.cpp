// The class library's process-wide caches (LibraryCaches.h).

#include "session/LibraryCaches.h"

#include "CAuthenticationManager.h"
#include "CUserUIDFieldValue.h"
#include "CVelmora7DB.h"
#include "quQuery.h"

namespace {

// Query-language tables first, catalog-modifying permission names last.
const tLibraryCache kOwnCaches[] = {
    {"query-language replacements", quExit},
    {"user display names", CUserUIDFieldValue::exitModule},
    {"old-catalog permission names", CVelmora7DB::exitModule},
    {"catalog-modifying permission names", CAuthenticationManager::exitModule},
};

const std::span<const tLibraryCache>* g_replacement = nullptr;

}  // namespace

std::span<const tLibraryCache> libraryCaches() { return g_replacement ? *g_replacement : std::span(kOwnCaches); }

void libraryUseCaches(const std::span<const tLibraryCache>* caches) { g_replacement = caches; }

void libraryClearCaches() {
  for (const tLibraryCache& cache : libraryCaches()) cache.clear();
}
