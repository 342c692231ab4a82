#pragma once
// A small archive and resource description made on the spot, so that the
// demo runs without the game's content: a background, a sheet of pieces,
// a checker panel and two fonts.

#include <string>

namespace zelkor {

// Writes "demo.dat" and "demo.def" (group "Content") into `folder`; at a
// `detail` of 2, every picture and font with twice the pixels each way.
bool WriteSampleContent(const std::string& folder, const std::string& password, std::string& error, int detail = 1);

} // namespace zelkor
