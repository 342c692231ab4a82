/*
 * Provides the deterministic sample helpers of the music generator. It has a seeded noise source
 * and an integer hash, and converts between note names, note numbers and pitch. Mono notes are
 * mixed into stereo buffers, and levels are measured as peak and loudest window. Whole buffers can
 * be scaled and faded. ToPcm16 turns the floats into dithered 16-bit samples from its own TNoise,
 * so the same buffer and seed always give the same samples.
 */
#include "tools/content/musicgen/Signal.h"

#include <algorithm>
#include <cmath>

namespace zelkor::music {

double TNoise::Next() {
    // xorshift64*
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    const uint64_t v = state_ * 0x2545F4914F6CDD1Dull;
    // The top 53 bits of v give a value in [0, 9007199254740992); scaling by 2 over that bound and
    // subtracting 1 maps it onto [-1, 1).
    return double(v >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

uint64_t Mix(uint64_t a, uint64_t b, uint64_t c) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint64_t v : {a, b, c}) {
        // Each of the three inputs is folded in with the running hash's own shifted bits, then
        // multiplied, so the order of a, b and c changes the result.
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0x100000001B3ull;
    }
    // The closing xor-shift and multiply spread high bits into the low bits.
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// Note 69 gives 440 Hz, 81 gives 880 Hz, and 60 gives 440 times 2 to the -9/12, about 261.6 Hz.
double NoteFrequency(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

int NoteNumber(std::string_view name) {
    static const int kSteps[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    // Only capital letters A to G pass; "c4" or "H2" give -1.
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
    int step = kSteps[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') step += 1, ++i;
    else if (name[i] == 'b') step -= 1, ++i;
    // Exactly one octave digit must close the name; for "C#" i is already the size, so the check
    // returns -1 before name[i] is read.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') return -1;
    // "C4" gives (4+1)*12+0 = 60; "F#5" gives 6*12+6 = 78; "Bb3" gives 4*12+10 = 58. "Cb4" yields
    // 59, the same as "B3".
    return (name[i] - '0' + 1) * 12 + step;
}

void AddPanned(TStereo& out, const std::vector<float>& note, long start, double gain, double pan, bool wrap) {
    // Equal-power law: pan 0 puts all gain left, and pan 0.5 gives each side about 0.707 of it, so
    // left squared plus right squared stays gain squared.
    const double gl = gain * std::cos(pan * kPi / 2), gr = gain * std::sin(pan * kPi / 2);
    const long n = long(out.Frames());
    // An empty buffer would make the modulo below divide by zero.
    if (n == 0) return;
    for (size_t i = 0; i < note.size(); ++i) {
        long at = start + long(i);
        if (wrap) {
            at %= n;
            // In C++ the remainder of a negative number is negative: with n = 100 and start -3, at
            // is -3 and becomes 97.
            if (at < 0) at += n;
        } else if (at < 0 || at >= n) {
            continue;
        }
        out.L[size_t(at)] += float(gl * note[i]);
        out.R[size_t(at)] += float(gr * note[i]);
    }
}

double Peak(const TStereo& s) {
    double peak = 0;
    for (size_t i = 0; i < s.Frames(); ++i) peak = std::max({peak, double(std::fabs(s.L[i])), double(std::fabs(s.R[i]))});
    return peak;
}

double MomentaryLoudness(const TStereo& s, int rate) {
    const size_t window = size_t(rate) / 10, hop = size_t(rate) / 100;
    double best = 0;
    for (size_t start = 0; start < s.Frames(); start += hop) {
        const size_t end = std::min(s.Frames(), start + window);
        double sum = 0;
        for (size_t i = start; i < end; ++i) sum += double(s.L[i]) * s.L[i] + double(s.R[i]) * s.R[i];
        // Dividing by the full window even for a short tail counts the missing frames as silence.
        // The sum over both channels divided by twice the frames is the mean square.
        best = std::max(best, sum / double(2 * window));
        // Once a window reaches the end, later windows would only be shorter tails of it.
        if (end == s.Frames()) break;
    }
    // 10 log10 of the mean square is 20 log10 of the RMS: a full-scale sine in both channels reads
    // about -3.0 dB. An empty or silent buffer reads -200.
    return best > 0 ? 10.0 * std::log10(best) : -200.0;
}

void Scale(TStereo& s, double gain) {
    for (size_t i = 0; i < s.Frames(); ++i) {
        s.L[i] = float(s.L[i] * gain);
        s.R[i] = float(s.R[i] * gain);
    }
}

void FadeEnds(TStereo& s, size_t fadeIn, size_t fadeOut) {
    const size_t n = s.Frames();
    for (size_t i = 0; i < std::min(fadeIn, n); ++i) {
        // With fadeIn 4 the gains are 0, .25, .5 and .75. A zero length runs no iteration, so
        // there is no division by zero.
        const float g = float(i) / float(fadeIn);
        s.L[i] *= g;
        s.R[i] *= g;
    }
    for (size_t i = 0; i < std::min(fadeOut, n); ++i) {
        const float g = float(i) / float(fadeOut);
        // Counts back from the last frame, which is multiplied by 0. Fades longer than half the
        // buffer overlap and multiply.
        s.L[n - 1 - i] *= g;
        s.R[n - 1 - i] *= g;
    }
}

std::vector<int16_t> ToPcm16(const TStereo& s, uint64_t seed) {
    TNoise noise(seed);
    std::vector<int16_t> out(s.Frames() * 2);
    auto convert = [&](float v) {
        // The average of two uniform values in [-1, 1) is triangular over (-1, 1), in units of one
        // 16-bit step.
        const double dither = 0.5 * (noise.Next() + noise.Next());  // triangular, +-1 LSB
        // The clamp is symmetric, so -32768 is never produced.
        return int16_t(std::clamp(std::lround(double(v) * 32767.0 + dither), -32767L, 32767L));
    };
    for (size_t i = 0; i < s.Frames(); ++i) {
        out[2 * i] = convert(s.L[i]);
        out[2 * i + 1] = convert(s.R[i]);
    }
    return out;
}

} // namespace zelkor::music
