// Movie clips and characters are not built yet: every constructor answers
// null, so no call below ever receives a clip or a character of its own.

#include "MovieClip.h"

_ddMovieClip* dd_newMovieClip(_ddCharList*, _MemoryIO*) { return nullptr; }

void dd_destroyMovieClip(_ddMovieClip*, _MemoryIO*) {}

void ddMovieClip_setWidth(_ddMovieClip*, int) {}
void ddMovieClip_setHeight(_ddMovieClip*, int) {}
void ddMovieClip_setFrameCount(_ddMovieClip*, int) {}
void ddMovieClip_setBytesTotal(_ddMovieClip*, int) {}
void ddMovieClip_nextFrame(_ddMovieClip*) {}

int ddMovieClip_addCharacter(_ddMovieClip*, int, _ddCharacter*) { return -1; }

_ddImage* ddMovieClip_getBitmap(_ddMovieClip*, int) { return nullptr; }

_ddCharacter* dd_newShapeCharacter(_ddShape*, _MemoryIO*) { return nullptr; }

_ddCharacter* dd_newMorphShape(_ddShape*, _ddShape*, _MemoryIO*) { return nullptr; }

_ddCharacter* dd_newBitmapCharacter(_ddImage*, _MemoryIO*) { return nullptr; }

void dd_destroyCharacter(_ddCharacter*, _MemoryIO*) {}
