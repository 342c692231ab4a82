/*
 * Plays the game's effects and music themes when the options in the shared scene state allow them,
 * and catches every audio exception so play goes on. A theme's file is looked up across the
 * configured folders, and an unplayable theme is reported through OnProblem once per distinct
 * message.
 */
#include "game/AudioCues.h"

#include <filesystem>

namespace zelkor::game {

TAudioCues::TAudioCues(const TSceneState& state, TWaveList& waves, TMP3In& input, TStreamOut& output,
                       std::vector<std::string> folders)
    : s_(state), waves_(waves), input_(input), output_(output), folders_(std::move(folders)) {
    // An empty list gets one empty entry, so PathOf can always fall back on folders_.front().
    if (folders_.empty()) folders_.push_back("");
}

std::string TAudioCues::PathOf(Theme theme) const {
    for (const std::string& folder : folders_) {
        std::error_code ec;
        if (std::filesystem::exists(folder + FileOf(theme), ec)) return folder + FileOf(theme);
    }
    return folders_.front() + FileOf(theme);
}

void TAudioCues::PlaySound(SoundCue cue) {
    if (s_.Options.SoundOn != OnOff::On) return;
    try {
        // Cue n is item n - 1 of the wave list, so cue 1 plays the first wave; a null item is
        // skipped.
        if (TWaveCollectionItem* item = waves_.Items()[int(cue) - 1]) item->Play(false);
    } catch (...) {
        // A sound that cannot play is left out.
    }
}

void TAudioCues::PlayMusic(Theme theme) {
    if (s_.Options.MusicOn != OnOff::On) return;
    try {
        if (output_.Status() == TOutputStatus::tosPlaying) output_.Stop(false);
        input_.SetFileName(PathOf(theme));
        if (input_.Valid()) {
            input_.SetLoop(true);
            output_.Run();
        } else {
            Report(input_.LastError());
        }
    } catch (...) {
        // No music then; the game goes on.
    }
}

void TAudioCues::Report(const std::string& problem) {
    // With no handler nothing is recorded; otherwise the set's insert fails for a message already
    // reported, so each message reaches OnProblem once.
    if (!OnProblem || !reported_.insert(problem).second) return;
    OnProblem(problem);
}

void TAudioCues::StopMusic() {
    try {
        if (output_.Status() == TOutputStatus::tosPlaying) output_.Stop(false);
    } catch (...) {
    }
}

} // namespace zelkor::game
