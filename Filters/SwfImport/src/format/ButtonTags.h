// Button tags: DefineButton (7), whose states' characters come with the
// identity colour transform and whose one action block runs on release,
// and DefineButton2 (34), with colour transforms and action blocks under
// conditions. The button colour transform and button sound tags are not
// read: the player draws a frame and plays no sound.
#pragma once

#include "Reader.h"

// Each reads the tag body at the reader's position, up to the end of the
// reader's bytes, and stores the button under its ID.
void readDefineButton(_ddReader* reader);
void readDefineButton2(_ddReader* reader);
