#pragma once
// Everything of the game's content besides the pieces: the pictures, the
// three fonts, the splash, the packer's manifest, the resource description
// and a contact sheet.

#include <string>

namespace zelkor::art {

// Reads the piece images from DATADIR/art, writes the rest there, the
// splash to DATADIR/splash.jpg, DATADIR/content.manifest, DATADIR/zelkor.def
// and DATADIR/preview/content.png.
// At a `scale` of 2 the same pictures and fonts are made with twice the
// pixels each way (the pieces read must be of that scale too), for the
// game's double-detail set: the same keys, layout and text metrics in the
// picture's units. The desktop icon belongs to the set of scale 1.
bool WriteContent(const std::string& dataDir, std::string& error, int scale = 1);

} // namespace zelkor::art
