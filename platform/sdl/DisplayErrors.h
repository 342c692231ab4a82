#pragma once
// The window system's own handling of a lost display and of refused
// requests, replaced where it has one (X ends the program at once through
// exit()): a lost display ends the program with a message and status 1, a
// refused request is named on standard error and passed over.

namespace zelkor {

// For SDL's video driver `driver`; true when handlers were installed (on X),
// whose connections are then left for the end of the process to close.
bool WatchDisplayErrors(const char* driver);

} // namespace zelkor
