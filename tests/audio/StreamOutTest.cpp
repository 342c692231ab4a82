/*
 * Tests the streaming output, which pulls decoded audio from an input and feeds it to the sound
 * device, by capturing what reaches the device through the disk driver set up by DiskAudio. A
 * plain decode of the same tone file is the reference that the captured output is checked against,
 * sample for sample. A wrapping input counts the bytes the output takes and tracks whether it is
 * open, so a test can tell when reading has stopped. Each test creates its DiskAudio before any
 * output opens. Status changes and events are awaited by pumping the application's message loop.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "audio/Mp3Input.h"
#include "audio/StreamAudio.h"
#include "tests/audio/AudioFixture.h"

using namespace zelkor;
using namespace zelkor::testing_support;
using namespace std::chrono_literals;

namespace {

// Reads the whole file once, without looping, as interleaved 16-bit samples. A 4096-sample buffer
// is refilled until Read returns 0, and only the got / 2 samples that Read filled are appended.
std::vector<int16_t> DecodeOnce(const std::string& file) {
    TMP3In in;
    in.SetFileName(file);
    EXPECT_TRUE(in.Valid());
    std::vector<int16_t> all(4096);
    std::vector<int16_t> out;
    for (;;) {
        const size_t got = in.Read(reinterpret_cast<uint8_t*>(all.data()), all.size() * 2);
        if (!got) break;
        out.insert(out.end(), all.begin(), all.begin() + long(got / 2));
    }
    return out;
}

// Returns the index of the first nonzero sample, or the size when every sample is zero. It lines
// up the captured output, which may begin with silence, against the decoded reference.
size_t FirstSound(const std::vector<int16_t>& s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) return i;
    return s.size();
}

// An input in front of another that counts what the output takes from it.
class CountingInput : public TAudioInput {
public:
    explicit CountingInput(TAudioInput& source) : source_(source) {}
    bool Open(std::string& error) override {
        open_ = source_.Open(error);
        return open_;
    }
    void Close() override {
        source_.Close();
        open_ = false;
    }
    TPcmFormat Format() const override { return source_.Format(); }
    // Counts the bytes actually delivered, which can be fewer than requested, so BytesRead is what
    // the output really took.
    size_t Read(uint8_t* buffer, size_t bytes) override {
        const size_t got = source_.Read(buffer, bytes);
        bytes_ += got;
        return got;
    }
    uint64_t BytesRead() const { return bytes_; }
    bool IsOpen() const { return open_; }

private:
    TAudioInput& source_;
    // These are atomic because the output's worker reads through this object while the test thread
    // polls BytesRead and IsOpen.
    std::atomic<uint64_t> bytes_{0};
    std::atomic<bool> open_{false};
};

} // namespace

// The decoded music reaches the mixer's output in order, and loops without
// a gap or a jump: sample for sample it is the file, again and again.
TEST(StreamOut, PlaysTheMusicInOrderAndLoopsWithoutAGap) {
    DiskAudio disk;
    const auto once = DecodeOnce(ToneFile(44100, 2));
    ASSERT_GT(once.size(), 10000u);
    TMP3In in;
    in.SetFileName(ToneFile(44100, 2));
    in.SetLoop(true);
    ASSERT_TRUE(in.Valid());
    TStreamOut out;
    out.SetInput(&in);
    out.SetFramesInBuffer(8192);
    out.SetPollingInterval(20);
    int underruns = 0;
    // Any underrun during the 1.6 s of playback fails the test, so the 8192-frame buffer must stay
    // ahead of the device the whole time.
    out.OnUnderrun = [&](TObject*) { ++underruns; };
    out.Run();
    EXPECT_EQ(out.Status(), TOutputStatus::tosPlaying);
    Wait(1600ms);
    out.Stop(false);
    EXPECT_EQ(out.Status(), TOutputStatus::tosIdle);
    EXPECT_EQ(underruns, 0);

    const auto output = disk.Samples();
    const size_t start = FirstSound(output);
    const size_t reference = FirstSound(once);
    ASSERT_LT(start, output.size());
    // At most two loops of samples are compared. More than one and a half loops are required so
    // that the comparison crosses the file's end at least once.
    const size_t compared = std::min(output.size() - start, once.size() * 2);
    ASSERT_GT(compared, once.size() + once.size() / 2) << "less than one and a half loops were played";
    for (size_t i = 0; i < compared; ++i)
        ASSERT_EQ(output[start + i], once[(reference + i) % once.size()]) << "at output sample " << i;
}

// Run with no input throws "Input is not assigned". Run while already playing throws "Component is
// Busy". After Stop(false) the output is idle and runs again.
TEST(StreamOut, RunRefusesABusyOutputAndAMissingInput) {
    DiskAudio disk;
    TStreamOut out;
    try {
        out.Run();
        // This is reached only if Run returned without throwing.
        FAIL() << "no error";
    } catch (const EAudioException& e) {
        EXPECT_STREQ(e.what(), "Input is not assigned");
    }
    TMP3In in;
    in.SetFileName(ToneFile(22050, 1));
    in.SetLoop(true);
    out.SetInput(&in);
    out.Run();
    try {
        out.Run();
        FAIL() << "no error";
    } catch (const EAudioException& e) {
        EXPECT_STREQ(e.what(), "Component is Busy");
    }
    out.Stop(false);
    EXPECT_EQ(out.Status(), TOutputStatus::tosIdle);
    out.Run();  // idle again: it starts
    out.Stop(false);
}

// Without looping the input ends. The output must then reach idle on its own, fire OnDone exactly
// once with itself as sender, and leave no error behind.
TEST(StreamOut, AnEndingInputPlaysOutAndTheOutputGoesIdle) {
    DiskAudio disk;
    TMP3In in;
    in.SetFileName(ToneFile(44100, 1));
    TStreamOut out;
    out.SetInput(&in);
    out.SetFramesInBuffer(4096);
    out.SetPollingInterval(20);
    int done = 0;
    out.OnDone = [&](TObject* sender) {
        EXPECT_EQ(sender, &out);
        ++done;
    };
    out.Run();
    ASSERT_TRUE(TApplication::Instance().ProcessUntil([&] { return out.Status() == TOutputStatus::tosIdle; }, 10s));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(out.LastError(), "");
}

// The worker's failures are reported rather than thrown to the caller. A bad device number arrives
// through OnThreadException, and an input that cannot open shows up in LastError. Both leave the
// output idle, and the same output can be run again in between.
TEST(StreamOut, WorkerErrorsEndPlaybackAndAreReported) {
    DiskAudio disk;
    TMP3In in;
    in.SetFileName(ToneFile(44100, 2));
    TStreamOut out;
    out.SetInput(&in);
    out.SetDeviceNumber(99);
    std::string reported;
    out.OnThreadException = [&](TObject*, const std::string& message) { reported = message; };
    out.Run();
    ASSERT_TRUE(TApplication::Instance().ProcessUntil([&] { return out.Status() == TOutputStatus::tosIdle; }, 10s));
    EXPECT_EQ(reported, "Invalid device number");

    TMP3In missing;
    missing.SetFileName("/nonexistent/theme.mp3");
    out.SetInput(&missing);
    // The device number is put back so that the second failure comes from the missing file, not
    // from the device.
    out.SetDeviceNumber(0);
    out.Run();
    ASSERT_TRUE(TApplication::Instance().ProcessUntil([&] { return out.Status() == TOutputStatus::tosIdle; }, 10s));
    EXPECT_NE(out.LastError().find("cannot open"), std::string::npos);
}

// Destroying a playing output stops it: once the output is gone nothing
// more is taken from its input, the input is closed, and the sound device
// (released by its last user) writes nothing more.
TEST(StreamOut, DestroyingAPlayingOutputStopsIt) {
    DiskAudio disk;
    TMP3In mp3;
    mp3.SetFileName(ToneFile(48000, 2));
    mp3.SetLoop(true);
    CountingInput in(mp3);
    constexpr int frames = 4096;
    {
        TStreamOut out;
        out.SetInput(&in);
        out.SetFramesInBuffer(frames);
        out.SetPollingInterval(20);
        out.Run();
        // Playing: the worker has come back for more after its first fill,
        // and the sound has reached the device.
        const uint64_t firstFill = uint64_t(frames) * 4;
        ASSERT_TRUE(TApplication::Instance().ProcessUntil(
            [&] { return in.BytesRead() > firstFill && !disk.Samples().empty(); }, 10s));
    }
    // The output was destroyed at the closing brace while it was still playing. Its destructor
    // must have closed the input through Close.
    EXPECT_FALSE(in.IsOpen());
    const uint64_t taken = in.BytesRead();
    const size_t written = disk.Samples().size();
    Wait(500ms);  // many polling intervals: a worker still playing would have read again
    EXPECT_EQ(in.BytesRead(), taken) << "the input is still being read";
    EXPECT_EQ(disk.Samples().size(), written) << "the device is still playing";
}
