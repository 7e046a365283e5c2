// The MP3 filter's settings (MP3SetupValues.h).

#include "MP3SetupValues.h"

#include "intf_IOptions.h"

namespace {

bool flagOf(IOptions* options, const _GUID& key) {
  int has = 0, value = 0;
  return options && options->optionHasValue(key, &has) == 0 && has &&
         options->getOptionIntegerValue(key, &value) == 0 && value != 0;
}

}  // namespace

void CMP3SetupValues::loadOptions(IOptions* options) {
  artistsTree = flagOf(options, PID_MP3_CATEGORY_TREE_ARTISTS);
  genresTree = flagOf(options, PID_MP3_CATEGORY_TREE_GENRES);
  albumsTree = flagOf(options, PID_MP3_CATEGORY_TREE_ALBUMS);
  yearsTree = flagOf(options, PID_MP3_CATEGORY_TREE_YEARS);
  forUnknown = flagOf(options, PID_MP3_CATEGORY_TREE_FOR_UNKNOWN);
}

int CMP3SetupValues::saveOptions(IOptions* options) const {
  return options && options->setOptionIntegerValue(PID_MP3_CATEGORY_TREE_ARTISTS, artistsTree) == 0 &&
         options->setOptionIntegerValue(PID_MP3_CATEGORY_TREE_GENRES, genresTree) == 0 &&
         options->setOptionIntegerValue(PID_MP3_CATEGORY_TREE_ALBUMS, albumsTree) == 0 &&
         options->setOptionIntegerValue(PID_MP3_CATEGORY_TREE_YEARS, yearsTree) == 0 &&
         options->setOptionIntegerValue(PID_MP3_CATEGORY_TREE_FOR_UNKNOWN, forUnknown) == 0;
}

bool CMP3SetupValues::equals(const CMP3SetupValues& other) const {
  return artistsTree == other.artistsTree && genresTree == other.genresTree && albumsTree == other.albumsTree &&
         yearsTree == other.yearsTree && forUnknown == other.forUnknown;
}
