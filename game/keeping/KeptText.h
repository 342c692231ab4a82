#pragma once
// Reading the text files the game keeps (the options, the game in
// progress), and setting aside one that cannot be read as such: it keeps
// its contents under a name that says so ("options.ini.bad-2026-12-17"),
// never to be overwritten, and the game goes on without it.

#include <filesystem>
#include <string>

namespace zelkor::game {

// The largest kept text file read.
inline constexpr uint64_t kMaxKeptTextBytes = 1 << 20;

enum class KeptText { Read, Missing, Unreadable };

// The file's text: Missing when nothing is there; Unreadable, with the
// reason, for a folder or a device in its place, no permission, more than
// `maxBytes`, a NUL byte or text that is not UTF-8.
KeptText ReadKeptText(const std::filesystem::path& path, std::string& text, std::string& why,
                      uint64_t maxBytes = kMaxKeptTextBytes);

// Whether the bytes are UTF-8 text without a NUL byte.
bool IsKeptText(std::string_view bytes);

// The name a file set aside takes: "<name>.bad-<date>" beside it, with
// "-2", "-3", ... when that is taken. `date` is "YYYY-MM-DD".
std::filesystem::path SetAsideName(const std::filesystem::path& path, std::string_view date);

// Renames the file (or whatever stands in its place) to its set-aside
// name; that name, or an empty path with the reason when it cannot be moved.
std::filesystem::path SetAside(const std::filesystem::path& path, std::string_view date, std::string& why);

// Today's date (universal time) as "YYYY-MM-DD".
std::string TodayForFileName();

// A path as UTF-8 text, for messages.
std::string PathText(const std::filesystem::path& path);

} // namespace zelkor::game
