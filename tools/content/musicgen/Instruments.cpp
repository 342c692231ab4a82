/*
 * Renders one note per Instrument into a fresh mono float buffer sized for the held time plus its
 * tail, by additive, noise-shaping or FM synthesis. Render picks the routine and its fixed
 * parameters. The routines share Samples for seconds-to-samples conversion, TSine for cheap
 * sinusoids and Gate for attack and release. Each routine seeds a TNoise from the note's Seed for
 * phases and noise, so the per-note variation follows that seed. Partials at or above 0.45 of the
 * rate are left out, and plucked strings also stop at 9000 Hz.
 */
#include "tools/content/musicgen/Instruments.h"

#include <algorithm>
#include <cmath>

#include "tools/content/musicgen/Signal.h"

namespace zelkor::music {

namespace {

// Truncates toward zero and turns negative times into zero; 0.006 s at 22050 Hz is 132.3, so 132
// samples.
size_t Samples(double seconds, int rate) { return size_t(std::max(0.0, seconds) * rate); }

// A sine by rotation: sin(w i + phase) for i = 0, 1, 2, ... without a call
// to sin per sample; the amplitude is renewed now and then against drift.
class TSine {
public:
    // (x_, y_) starts at (cos phase, sin phase), so the first Next returns sin(phase); c_ and s_
    // are the per-sample rotation by w.
    TSine(double w, double phase) : c_(std::cos(w)), s_(std::sin(w)), x_(std::cos(phase)), y_(std::sin(phase)) {}
    double Next() {
        const double out = y_;
        // Rotates the point by w; the new x waits in a temporary because the new y_ still needs
        // the old x_.
        const double x = x_ * c_ - y_ * s_;
        y_ = x_ * s_ + y_ * c_;
        x_ = x;
        // Every 4096 samples the point is pulled back to unit length, since rounding in the
        // repeated products would otherwise let the amplitude creep.
        if (++count_ % 4096 == 0) {
            const double r = 1.0 / std::sqrt(x_ * x_ + y_ * y_);
            x_ *= r;
            y_ *= r;
        }
        return out;
    }

private:
    double c_, s_, x_, y_;
    unsigned count_ = 0;
};

// Attack-release gate: a raised-cosine rise over `attack`, full while held,
// then an exponential release with time constant `release`.
double Gate(double t, double held, double attack, double release) {
    // The rise goes from 0 at t = 0 to 1 at t = attack, passing 0.5 halfway; one release time past
    // `held` the level is e^-1, about 0.37. A note shorter than its attack is released before it
    // reaches full level.
    double g = t < attack ? 0.5 - 0.5 * std::cos(kPi * t / attack) : 1.0;
    if (t > held) g *= std::exp(-(t - held) / release);
    return g;
}

// A struck or plucked string: harmonics with their own decays, brighter and
// shorter-lived up the series, slightly stretched like a real string.
std::vector<float> Plucked(const TNote& n, int rate, double pluckPoint, double ring, double damp) {
    const double f = n.Frequency;
    const double length = n.Seconds + damp * 6;
    // The tail is the shorter of six damping times and four ring times: 4.2 s for the harp (ring
    // 2.6, damp 0.7), 0.54 s for the lute (1.6, 0.09).
    std::vector<float> out(Samples(std::min(length, n.Seconds + ring * 4), rate));
    TNoise noise(n.Seed);
    // At 22050 Hz, 0.45 of the rate is about 9922 Hz, so the 9000 Hz cap is the one that applies.
    const double nyquist = std::min(0.45 * rate, 9000.0);
    // Low notes ring longer: the factor is 1 at 220 Hz and about 0.62 at 880 Hz.
    const double ring1 = ring * std::pow(220.0 / f, 0.35);
    // At most 24 partials; an A4 at 440 Hz gets 20, because 21 × 440 = 9240 Hz is past the cap.
    for (int k = 1; k * f < nyquist && k <= 24; ++k) {
        // The stretch makes harmonic 10 about 0.4% sharp of 10f.
        const double fk = k * f * std::sqrt(1.0 + 0.00008 * k * k);
        // Harmonics with a node at the pluck point drop out: with the harp's 0.3, k = 10 and k =
        // 20 give sin(3π) and sin(6π), which are zero. Velocity scales the level from 0.6 to 1.0.
        const double amp = std::fabs(std::sin(kPi * k * pluckPoint)) / std::pow(k, 1.15) * (0.6 + 0.4 * n.Velocity);
        // Higher harmonics and harder strikes die sooner: at velocity 0.8 the second harmonic
        // rings for ring1 / 1.405.
        const double decay = ring1 / (1.0 + 0.45 * (k - 1) * (1.3 - 0.5 * n.Velocity));
        const double phase = noise.Unit() * 2 * kPi;
        TSine sine(2 * kPi * fk / rate, phase);
        // The decays as per-sample factors: ringing, then dampened after the note.
        const double ringStep = std::exp(-1.0 / (decay * rate));
        // exp(-1/(τ·rate)) per sample lowers the envelope by a factor of e after τ seconds. The
        // damping time shrinks with sqrt(k), so upper partials stop first once the note is let go.
        const double dampStep = std::exp(-1.0 / (damp / std::sqrt(double(k)) * rate));
        const size_t held = Samples(n.Seconds, rate);
        double env = amp;
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] += float(env * sine.Next());
            // Damping multiplies in only after the held samples, on top of the ring decay.
            env *= i < held ? ringStep : ringStep * dampStep;
            // A partial stops 100 dB below its start, which saves work; later samples get nothing
            // more from it.
            if (env < 1e-5 * amp) break;
        }
    }
    // The pluck itself: a few milliseconds of soft noise.
    const size_t click = std::min(out.size(), Samples(0.006, rate));
    double lp = 0;
    for (size_t i = 0; i < click; ++i) {
        // A one-pole low-pass with coefficient 0.3 softens the noise, and a linear ramp takes it
        // to zero by the end of the click.
        lp += 0.3 * (noise.Next() - lp);
        out[i] += float(0.08 * n.Velocity * lp * (1.0 - double(i) / double(click)));
    }
    // No click at the onset.
    const size_t rise = std::min(out.size(), Samples(0.002, rate));
    // The fade-in lasts 2 ms, which is 44 samples at 22050 Hz; on an empty buffer `rise` is 0 and
    // the loop does not run.
    for (size_t i = 0; i < rise; ++i) out[i] *= float(double(i) / double(rise));
    // Velocity applies again here, on top of its part in the amplitudes, so the level grows faster
    // than linearly with it.
    for (float& v : out) v *= float(n.Velocity * 0.5);
    return out;
}

std::vector<float> Flute(const TNote& n, int rate) {
    const double f = n.Frequency;
    const double release = 0.12;
    // Six release times after the note, the gate is down to e^-6, about 0.0025.
    std::vector<float> out(Samples(n.Seconds + release * 6, rate));
    TNoise noise(n.Seed);
    static const double kHarmonics[] = {1.0, 0.32, 0.14, 0.06, 0.03, 0.015};
    double phase = noise.Unit() * 2 * kPi;
    double breath = 0, band = 0, bandV = 0;
    // A two-pole resonator tuned to the note shapes the breath.
    const double r = 0.995, theta = 2 * kPi * f / rate;
    // Poles at radius r = 0.995 and angle θ give a narrow peak at the note's frequency, so the
    // breath noise takes on its pitch.
    const double a1 = 2 * r * std::cos(theta), a2 = -r * r;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // The vibrato depth ramps from 0 at 0.25 s to its full 0.35% at 0.75 s, at 5.1 Hz; its
        // phase is offset by Seed % 7 radians, so notes differ.
        const double vib = 0.0035 * std::min(1.0, std::max(0.0, (t - 0.25) / 0.5)) * std::sin(2 * kPi * 5.1 * t + double(n.Seed % 7));
        phase += 2 * kPi * f * (1.0 + vib) / rate;
        // On top of the gate, a swell of up to 6% peaks halfway through the note and is gone by
        // its end; the 0.2 s floor keeps very short notes from swelling too quickly.
        const double env = Gate(t, n.Seconds, 0.07, release) * (1.0 + 0.06 * std::sin(kPi * std::min(1.0, t / std::max(0.2, n.Seconds))));
        // Once the release has made the envelope negligible, the loop stops and the remaining
        // samples stay zero.
        if (t > n.Seconds && env < 1e-5) break;
        double v = 0;
        for (size_t k = 0; k < std::size(kHarmonics); ++k) {
            // Harmonics rise with k, so the first one past 0.45 of the rate ends the loop.
            if (double(k + 1) * f > 0.45 * rate) break;
            // The upper harmonics speak a little late: the "chiff" of the attack.
            const double speak = std::min(1.0, t / (0.03 + 0.015 * double(k)));
            v += kHarmonics[k] * speak * std::sin(double(k + 1) * phase);
        }
        breath = noise.Next();
        const double y = breath + a1 * band + a2 * bandV;
        bandV = band;
        band = y;
        // The breath is four times louder at the onset and settles with a 40 ms time constant.
        const double chiff = 1.0 + 3.0 * std::exp(-t / 0.04);
        out[i] = float(env * n.Velocity * 0.45 * (v + 0.0025 * chiff * band));
    }
    return out;
}

std::vector<float> Pad(const TNote& n, int rate) {
    const double attack = 0.9, release = 1.4;
    std::vector<float> out(Samples(n.Seconds + release * 5, rate));
    TNoise noise(n.Seed);
    // Three copies, slightly flat, in tune and slightly sharp by unequal amounts, beat slowly
    // against each other.
    const double detune[3] = {-0.004, 0.0, 0.0043};
    for (double d : detune) {
        const double f = n.Frequency * (1.0 + d);
        for (int k = 1; k <= 10 && k * f < 0.45 * rate; ++k) {
            // Partial levels fall off quickly: about 0.73 for k = 1 and 0.27 for k = 2.
            const double amp = std::exp(-double(k) / 3.2) / k;
            TSine sine(2 * kPi * f * k / rate, noise.Unit() * 2 * kPi);
            for (float& v : out) v += float(amp * sine.Next());
        }
    }
    const double lfoPhase = noise.Unit() * 2 * kPi;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // A slow 0.23 Hz swell of ±8% rides on the gate.
        const double env = Gate(t, n.Seconds, attack, release) * (1.0 + 0.08 * std::sin(2 * kPi * 0.23 * t + lfoPhase));
        out[i] = float(out[i] * env * n.Velocity * 0.22);
    }
    return out;
}

// Two-operator FM with a decaying modulation index.
std::vector<float> Fm(const TNote& n, int rate, double ratio, double index, double indexDecay, double decay,
                      double release) {
    const double f = n.Frequency;
    // Higher notes die sooner; at 440 Hz the ring time equals `decay`.
    const double ring = decay * std::pow(440.0 / f, 0.3);
    // The buffer ends at whichever comes first, six release times after the note or five ring
    // times; for a bell at 440 Hz that is note + 9 s against 12 s.
    std::vector<float> out(Samples(std::min(n.Seconds + release * 6, ring * 5), rate));
    TNoise noise(n.Seed);
    double phase = noise.Unit() * 2 * kPi;
    const double wc = 2 * kPi * f / rate, wm = 2 * kPi * f * ratio / rate;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // The modulation index settles from its full value to 30% of it and is scaled from half to
        // full by velocity, so the tone starts bright and mellows. The bell's ratio of 3.5 puts
        // the sidebands off the harmonic series.
        const double I = index * (0.3 + 0.7 * std::exp(-t / indexDecay)) * (0.5 + 0.5 * n.Velocity);
        // The 1.5 ms attack avoids a click, and the ring decay acts even while the note is held.
        const double env = Gate(t, n.Seconds, 0.0015, release) * std::exp(-t / ring);
        out[i] = float(env * n.Velocity * 0.5 * std::sin(wc * double(i) + I * std::sin(wm * double(i) + phase)));
    }
    return out;
}

std::vector<float> Bass(const TNote& n, int rate) {
    const double release = 0.25;
    std::vector<float> out(Samples(n.Seconds + release * 6, rate));
    const double w = 2 * kPi * n.Frequency / rate;
    TSine h1(w, 0), h2(2 * w, 0), h3(3 * w, 0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // The body starts at full level and settles toward 0.65 with a 0.8 s time constant.
        const double env = Gate(t, n.Seconds, 0.03, release) * (0.65 + 0.35 * std::exp(-t / 0.8));
        out[i] = float(env * n.Velocity * 0.6 * (h1.Next() + 0.28 * h2.Next() + 0.08 * h3.Next()));
    }
    return out;
}

std::vector<float> Drum(const TNote& n, int rate) {
    // The length is a fixed 0.9 s, whatever the note's held time.
    std::vector<float> out(Samples(0.9, rate));
    TNoise noise(n.Seed);
    double phase = 0, lp = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // The pitch starts 70% above the note and falls to it with a 25 ms time constant;
        // accumulating the phase keeps the sweep continuous.
        phase += 2 * kPi * n.Frequency * (1.0 + 0.7 * std::exp(-t / 0.025)) / rate;
        const double body = std::sin(phase) * std::exp(-t / 0.2);
        const double x = noise.Next();
        lp += 0.25 * (x - lp);
        const double slap = lp * std::exp(-t / 0.018);
        const double rise = std::min(1.0, t / 0.001);
        out[i] = float(rise * n.Velocity * (0.7 * body + 0.25 * slap));
    }
    return out;
}

// A small hard block: a handful of inharmonic modes that die within
// a tenth of a second, and the tap's noise.
std::vector<float> Wood(const TNote& n, int rate) {
    // The length is a fixed 0.5 s; the note's Seconds only stretches the ring below.
    std::vector<float> out(Samples(0.5, rate));
    TNoise noise(n.Seed);
    struct Mode {
        double ratio, amp, decay;
    } modes[] = {{1.0, 1.0, 0.055}, {2.32, 0.55, 0.03}, {4.25, 0.35, 0.018}, {6.9, 0.2, 0.01}, {9.6, 0.1, 0.006}};
    for (const Mode& m : modes) {
        const double f = n.Frequency * m.ratio;
        // Modes above 0.45 of the rate are dropped: an A6 at 1760 Hz keeps the first three at
        // 22050 Hz, because 6.9 × 1760 is about 12144 Hz.
        if (f > 0.45 * rate) continue;
        const double phase = noise.Unit() * 0.5;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / rate;
            // Decay times are scaled by 0.8 + 0.4 × Seconds: 0.8 times at 0 s, 1.2 times at 1 s.
            const double env = std::exp(-t / (m.decay * (0.8 + 0.4 * n.Seconds)));
            if (env < 1e-5) break;
            out[i] += float(m.amp * env * std::sin(2 * kPi * f * t + phase));
        }
    }
    double lp = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        lp += 0.5 * (noise.Next() - lp);
        out[i] += float(0.35 * lp * std::exp(-t / 0.003));
        // The 0.5 ms rise and the velocity scale come after the noise is added, so they cover both
        // parts.
        out[i] *= float(n.Velocity * 0.5 * std::min(1.0, t / 0.0005));
    }
    return out;
}

} // namespace

// Lute and harp share the plucked model: the lute's 0.09 s damping silences it soon after release,
// while the harp's 0.7 s lets it ring. Bell and celesta share FM, with ratio 3.5 for the bell and
// 1.0 for the celesta's harmonic tone.
std::vector<float> Render(Instrument instrument, const TNote& note, int rate) {
    switch (instrument) {
    case Instrument::Lute: return Plucked(note, rate, 0.18, 1.6, 0.09);
    case Instrument::Harp: return Plucked(note, rate, 0.3, 2.6, 0.7);
    case Instrument::Flute: return Flute(note, rate);
    case Instrument::Pad: return Pad(note, rate);
    case Instrument::Bell: return Fm(note, rate, 3.5, 2.2, 0.25, 2.4, 1.5);
    case Instrument::Celesta: return Fm(note, rate, 1.0, 1.4, 0.35, 1.6, 0.6);
    case Instrument::Bass: return Bass(note, rate);
    case Instrument::Drum: return Drum(note, rate);
    case Instrument::Wood: return Wood(note, rate);
    }
    // Only an Instrument value outside the listed ones reaches this line, and it gets an empty
    // buffer.
    return {};
}

} // namespace zelkor::music
