#pragma once
// Writing the files the game keeps between runs so that a crash, a full
// disk or a power cut at any moment leaves either the old file or the new
// one, whole: a replacement is written to a temporary file in the same
// folder, flushed to the disk, then renamed over the old file (and the
// folder flushed, so that the rename itself lasts); an addition is written
// at the end in one piece and flushed, and a reader that finds a piece cut
// short by a crash sets it aside (that is the reader's part: only it knows
// where a record ends).

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zelkor {

// The steps of a write, for tests that stop it at each one.
enum class KeptFileStep {
    Opened,       // the temporary file (or the file appended to) is open, nothing written
    HalfWritten,  // half of the bytes are written
    Written,      // all of them, not yet flushed
    Flushed,      // on the disk, not yet renamed (a replacement)
    Renamed,      // renamed over the old file (a replacement), folder not yet flushed
};

// Called at each step; returning false makes the write fail there as a
// fault of the system would (the temporary file is then removed). Empty:
// no faults.
using KeptFileFault = std::function<bool(KeptFileStep)>;

// Replaces the file's contents with `contents`; false with the reason, the
// old file then untouched.
bool ReplaceKeptFile(const std::filesystem::path& path, std::string_view contents, std::string& why,
                     const KeptFileFault& fault = {});

// Adds `record` at the end of the file (made if missing) in one write;
// false with the reason. A failure part way leaves at most a cut-short
// tail after the file's earlier contents.
bool AppendToKeptFile(const std::filesystem::path& path, std::string_view record, std::string& why,
                      const KeptFileFault& fault = {});

} // namespace zelkor
