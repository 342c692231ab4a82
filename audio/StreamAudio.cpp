/*
 * Runs audio playback on a dedicated worker. Run marks the output playing and wakes TAudioThread,
 * whose Body waits for run_ or terminate_ and then calls Play. Play opens the input, acquires a
 * device and a stream buffer, fills the buffer, and then polls every pollingInterval_ to refill
 * whatever has drained, passing events to the main thread through Notify. Stop sets stop_, which
 * cuts every Sleep short; a synchronous Stop pumps messages until Play puts status_ back to idle.
 */
#include "audio/StreamAudio.h"

#include <chrono>
#include <cmath>
#include <vector>

#include "platform/Application.h"
#include "platform/sdl/AudioDevice.h"
#include "platform/MainThreadQueue.h"
#include "platform/ThreadName.h"

namespace zelkor {

// ---- Worker ----------------------------------------------------------------------

TAudioThread::TAudioThread(TStreamOut& owner) : owner_(owner), thread_([this] { Body(); }) {}

// stop_ is set along with terminate_, so a Play still running leaves its sleep and returns before
// Body sees terminate_.
TAudioThread::~TAudioThread() {
    {
        std::lock_guard lock(mutex_);
        terminate_ = true;
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TAudioThread::Wake() {
    {
        std::lock_guard lock(mutex_);
        run_ = true;
        // Clearing stop_ keeps a stop from the previous run from ending the new one at once.
        stop_ = false;
    }
    wake_.notify_all();
}

void TAudioThread::RequestStop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

bool TAudioThread::Sleep(int ms) {
    std::unique_lock lock(mutex_);
    // Returns early once stop_ is set, and false in that case.
    wake_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return stop_.load(); });
    return !stop_;
}

void TAudioThread::Body() {
    NameCurrentThread("audio-stream");
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return run_ || terminate_; });
            if (terminate_) {
                // The device's per-thread state is released on the worker itself, before the
                // thread ends.
                TAudioDevice::ReleaseThreadState();
                return;
            }
            // run_ is cleared under the lock, so each Wake leads to one Play.
            run_ = false;
        }
        owner_.Play();
    }
}

// ---- Output ------------------------------------------------------------------------

TStreamOut::TStreamOut() : worker_(std::make_unique<TAudioThread>(*this)) {}

TStreamOut::~TStreamOut() {
    // Stops synchronously before the worker is destroyed, so Play's main-thread calls are run
    // while this waits.
    Stop(false);
    worker_.reset();
}

void TStreamOut::SetFramesInBuffer(int value) {
    // Ignored unless idle; the value is clamped, so 100 becomes 256.
    if (status_ == TOutputStatus::tosIdle) framesInBuffer_ = std::clamp(value, 256, 1 << 22);
}

std::string TStreamOut::LastError() const {
    std::lock_guard lock(errorLock_);
    return lastError_;
}

void TStreamOut::Run() {
    if (status_ != TOutputStatus::tosIdle) throw EAudioException("Component is Busy");
    if (!input_) throw EAudioException("Input is not assigned");
    {
        std::lock_guard lock(errorLock_);
        lastError_.clear();
    }
    status_ = TOutputStatus::tosPlaying;
    worker_->Wake();
}

void TStreamOut::Stop(bool async) {
    if (status_ == TOutputStatus::tosIdle) return;
    worker_->RequestStop();
    if (async) return;
    TApplication& app = TApplication::Instance();
    while (status_ != TOutputStatus::tosIdle) {
        app.ProcessMessages();  // the worker's notifications must not wait forever
        // Waits up to 5 ms for queued calls or for the Wake that Play sends when it ends, then
        // pumps messages again.
        if (status_ != TOutputStatus::tosIdle) TMainThreadQueue::Instance().WaitForCalls(std::chrono::milliseconds(5));
    }
}

void TStreamOut::Notify(const std::function<void()>& call) {
    TMainThreadQueue::Instance().Synchronize(call);
}

void TStreamOut::Play() {
    std::string error;
    std::shared_ptr<TAudioDevice> device;
    std::unique_ptr<TStreamBuffer> stream;
    TAudioInput* input = input_;
    try {
        if (deviceNumber_ < 0 || deviceNumber_ >= TAudioDevice::DeviceCount()) throw EAudioException("Invalid device number");
        if (!input->Open(error)) throw EAudioException(error);
        const TPcmFormat format = input->Format();
        device = TAudioDevice::Acquire(deviceNumber_, error);
        if (!device) throw EAudioException("Failed to create audio device: " + error);
        stream = device->CreateStream(format, framesInBuffer_, error);
        if (!stream) throw EAudioException("Failed to create audio buffer: " + error);
        const int frameBytes = format.FrameBytes();
        // 8-bit samples are unsigned, so their silence is 128; for all other depths it is 0.
        const uint8_t silence = format.Bits == 8 ? 128 : 0;
        std::vector<uint8_t> chunk;
        bool exhausted = false;
        // Reads `frames` frames from the input, silence after its end.
        auto fill = [&](int frames) {
            chunk.assign(size_t(frames) * size_t(frameBytes), silence);
            if (!exhausted) {
                const size_t got = input->Read(chunk.data(), chunk.size());
                // After a short read the rest of the chunk stays silent, and later fills write
                // only silence.
                if (got < chunk.size()) exhausted = true;
            }
            stream->Write(chunk.data(), frames);
        };

        // The whole buffer is filled before playback starts.
        fill(stream->Frames());
        stream->Play();
        while (!worker_->StopRequested()) {
            if (!worker_->Sleep(pollingInterval_)) break;
            int writable = stream->Writable();
            // Gives up after 16 extra polls with nothing writable; at the default 200 ms that is
            // about 3.2 s.
            for (int empty = 0; writable == 0;) {
                if (++empty > 16) throw EAudioException("Audio output error");
                if (!worker_->Sleep(pollingInterval_)) break;
                writable = stream->Writable();
            }
            if (worker_->StopRequested()) break;
            fill(writable);
            if (stream->TakeRanDry() && OnUnderrun) Notify([this] { Fire(OnUnderrun, this); });
            if (OnProgress) {
                const uint64_t played = stream->PlayedFrames();
                Notify([this, played] { Fire(OnProgress, this, played); });
            }
            if (exhausted) {
                // Let what is in the buffer play out, writing silence behind it.
                const int seconds = int(std::lround(double(stream->Frames()) / format.Rate));
                for (int t = 0; t < seconds * 10 && worker_->Sleep(100); ++t) fill(stream->Writable());
                break;
            }
        }
    } catch (const EAudioException& e) {
        {
            std::lock_guard lock(errorLock_);
            lastError_ = e.what();
        }
        if (OnThreadException) {
            const std::string message = e.what();
            Notify([this, message] { Fire(OnThreadException, this, message); });
        }
    }
    // The stream is stopped before it and the device are released, and the input is closed last.
    if (stream) stream->Stop();
    stream.reset();
    device.reset();
    input->Close();
    if (OnDone) Notify([this] { Fire(OnDone, this); });
    // Set after OnDone has been dispatched, so a synchronous Stop returns only after OnDone has
    // run.
    status_ = TOutputStatus::tosIdle;
    // A synchronous Stop waits for this on the main thread: end its wait now.
    TMainThreadQueue::Instance().Wake();
}

} // namespace zelkor
