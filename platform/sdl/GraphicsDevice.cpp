/*
 * Draws with OpenGL 3.3 core into an off-screen back buffer and shows it letterboxed in an SDL
 * window. Drawing calls do not reach the driver at once: each setter and Draw appends an opcode
 * and its bytes to pending_, which starts with a snapshot of the draw state, and ExecutePending
 * replays the part not yet carried out through Execute. EndFrame keeps a frame that began with a
 * clear as held_, so an identical next recording is not drawn again, and Present skips the blit
 * and swap while the window already shows the picture. Textures are listed in one process-wide
 * list so that Release can empty them, and they flush pending drawing before their pixels change.
 */
#include "platform/sdl/GraphicsDevice.h"

#include <epoxy/gl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelkor {

namespace {

// uScale is 2/Width and 2/Height, so a position of 0 maps to -1 and one of Width to 1; y is not
// flipped, so the picture's y = 0 lands on the buffer's first row, which is OpenGL's bottom.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform vec2 uScale;
uniform float uBias;
out vec4 vColor;
out vec2 vUV;
void main() {
    // Back-buffer pixel centres sit on whole numbers; OpenGL's on halves.
    vec2 p = aPos + vec2(uBias);
    gl_Position = vec4(p.x * uScale.x - 1.0, p.y * uScale.y - 1.0, 0.0, 1.0);
    vColor = aColor;
    vUV = aUV;
}
)";

// With uCombine 0 the texel alone is the colour, so an untextured draw (the white texture) shows
// white; with 1 the vertex colour tints it. The alpha test drops fragments whose alpha would round
// to 0 in 8 bits.
const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTexture;
uniform int uCombine;
uniform int uAlphaTest;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUV);
    vec4 c = uCombine == 1 ? t * vColor : t;
    if (uAlphaTest == 1 && c.a < 0.5 / 255.0) discard;
    fragColor = c;
}
)";

// Textured primitives sit exactly on the shifted grid; untextured ones a
// 256th of a pixel up and left of it, so that no pixel centre lies on one of
// their edges (they cover the pixels whose centres are inside, top and left
// edges included, as in Direct3D).
constexpr float kTexturedBias = 0.5f;
// 0.5 - 1/256 is 0.49609375.
constexpr float kUntexturedBias = 0.5f - 1.0f / 256.0f;

// Indices 0 to 10 map in order onto the table, e.g. 5 gives GL_ONE_MINUS_SRC_ALPHA; anything else
// gives GL_ONE.
GLenum BlendFactor(int f) {
    static const GLenum factors[] = {GL_ZERO,
                                     GL_ONE,
                                     GL_SRC_COLOR,
                                     GL_ONE_MINUS_SRC_COLOR,
                                     GL_SRC_ALPHA,
                                     GL_ONE_MINUS_SRC_ALPHA,
                                     GL_DST_ALPHA,
                                     GL_ONE_MINUS_DST_ALPHA,
                                     GL_DST_COLOR,
                                     GL_ONE_MINUS_DST_COLOR,
                                     GL_SRC_ALPHA_SATURATE};
    return (f >= 0 && f <= 10) ? factors[f] : GL_ONE;
}

// 0 to 4 map onto the table; any other value adds.
GLenum BlendOperation(int op) {
    static const GLenum ops[] = {GL_FUNC_ADD, GL_FUNC_REVERSE_SUBTRACT, GL_FUNC_SUBTRACT, GL_MIN, GL_MAX};
    return (op >= 0 && op <= 4) ? ops[op] : GL_FUNC_ADD;
}

// Returns the shader's name, or 0 with the compiler's log (at most 1023 characters) in `error`,
// after deleting the failed shader.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string("shader: ") + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// CPU time used by the calling thread, not wall time: time the thread spends blocked does not
// count.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Adds the thread CPU time of its scope to a counter.
struct DriverTime {
    // Held by reference: a DriverTime must not outlive the counter it adds to.
    double& total;
    double start = ThreadSeconds();
    explicit DriverTime(double& t) : total(t) {}
    ~DriverTime() { total += ThreadSeconds() - start; }
};

// Every format numbered 0 to ColorFormatCount - 1; the device starts out accepting all of them.
std::vector<TColorFormat> AllFormats() {
    std::vector<TColorFormat> all;
    for (int i = 0; i < ColorFormatCount; ++i) all.push_back(static_cast<TColorFormat>(i));
    return all;
}

// Textures made by CreateTexture and not yet destroyed, shared by all devices; a function-local
// static, so it exists before the first texture does.
std::vector<TDeviceTexture*>& LiveTextures() {
    static std::vector<TDeviceTexture*> textures;
    return textures;
}

// Every texture upload gets a number of its own, so that a recorded frame
// names the pictures it drew with and not only the textures.
uint64_t NextGeneration() {
    // Pre-incremented, so the first upload gets 1 and 0 is left for "no texture" in the recorded
    // state.
    static uint64_t generation = 0;
    return ++generation;
}

// Vertices are recorded and compared byte for byte: no padding.
static_assert(sizeof(TVertex) == 5 * 4);

// Reads a value at `at` and moves past it; memcpy allows any alignment. The caller must read the
// types in the order Put wrote them, with that many bytes still left.
template <class T>
T Get(const std::vector<uint8_t>& bytes, size_t& at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    at += sizeof value;
    return value;
}

} // namespace

// ---- Textures ----------------------------------------------------------------

TDeviceTexture::~TDeviceTexture() {
    // device_ is null when the device was released first. Otherwise, drawing already recorded with
    // this texture is carried out before it goes, and the device's state stops naming it.
    if (device_) {
        device_->BeforeTextureChange();
        device_->ForgetTexture(*this);
    }
    // The texture leaves the live list in every case, so Release never reaches a destroyed
    // texture.
    auto& live = LiveTextures();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    if (handle_) glDeleteTextures(1, &handle_);
}

// The staging buffer holds tightly packed rows, zeroed; nothing is read back, so the caller
// replaces the whole picture. A texture emptied by Release gives null.
uint8_t* TDeviceTexture::Lock(int& pitch) {
    if (!handle_) return nullptr;
    pitch = width_ * BytesPerPixel(format_);
    staging_.assign(size_t(pitch) * size_t(height_), 0);
    locked_ = true;
    return staging_.data();
}

// False when the texture was not locked or has been emptied.
bool TDeviceTexture::Unlock() {
    if (!locked_ || !handle_) return false;
    locked_ = false;
    // Pending drawing that samples the old picture is carried out first; the new generation then
    // tells frames drawn with the new picture from those drawn with the old.
    if (device_) device_->BeforeTextureChange();
    generation_ = NextGeneration();
    // WidenRow turns each row into 32-bit ARGB, so the upload has one layout whatever the
    // texture's format; swapping with an empty vector frees the staging memory.
    std::vector<uint32_t> argb(size_t(width_) * size_t(height_));
    const int pitch = width_ * BytesPerPixel(format_);
    for (int y = 0; y < height_; ++y)
        WidenRow(format_, &staging_[size_t(y) * size_t(pitch)], &argb[size_t(y) * size_t(width_)], width_);
    std::vector<uint8_t>().swap(staging_);
    // The binding is restored so that the texture bound for drawing stays bound.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, handle_);
    // Rows of 32-bit pixels are always 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, argb.data());
    // The smaller copies are regenerated after every upload.
    if (mipmaps_) glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // Any error flag still set from earlier calls also makes this false.
    return glGetError() == GL_NO_ERROR;
}

// ---- Device --------------------------------------------------------------------

TGraphicsDevice::TGraphicsDevice() : accepted_(AllFormats()) {}

TGraphicsDevice::~TGraphicsDevice() { Release(); }

// After video has started, each failure goes through Release, so a failed Create leaves nothing
// open and may be tried again.
bool TGraphicsDevice::Create(const TPresentParams& params, std::string& error) {
    if (Exists()) {
        error = "the device exists already";
        return false;
    }
    params_ = params;
    if (params_.Width <= 0 || params_.Height <= 0) {
        error = "a back buffer of " + std::to_string(params_.Width) + " x " + std::to_string(params_.Height);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    // A window on the off-screen or dummy drivers (what SDL falls back to
    // without a display) is seen by nobody: only hidden devices may use them.
    const char* driver = SDL_GetCurrentVideoDriver();
    // Hidden devices may use these drivers, since nobody needs to see their window.
    if (!params_.Hidden && driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
        error = std::string("no display (only the ") + driver + " video driver)";
        Release();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    // Opened as a window; full screen follows once the context is there.
    const Uint32 flags = SDL_WINDOW_OPENGL | (params_.Hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    window_ = SDL_CreateWindow(params_.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, params_.Width,
                               params_.Height, flags);
    if (!window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        Release();
        return false;
    }
    // A context that reports driver resets, where the driver offers one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_ROBUST_ACCESS_FLAG);
    // If the robust context cannot be made, a plain one is tried with the flags reset.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_LOSE_CONTEXT);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_RESET_NOTIFICATION, SDL_GL_CONTEXT_RESET_NO_NOTIFICATION);
        context_ = SDL_GL_CreateContext(window_);
    }
    if (!context_) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        Release();
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    // epoxy reports the version as major times ten plus minor, so 32 is shown as 3.2.
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 is needed, the driver offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        Release();
        return false;
    }
    // Only then does Present ask the driver whether the context was reset.
    robust_ = epoxy_has_gl_extension("GL_KHR_robustness") || epoxy_gl_version() >= 45;
    SDL_GL_SetSwapInterval(params_.VSync ? 1 : 0);
    // The window was opened shown at the picture's size; only full screen, a resizable window or a
    // large window needs more.
    if ((!params_.Windowed || params_.Resizable || params_.OpenLarge) && !ApplyWindowMode(error)) {
        Release();
        return false;
    }

    // The fragment shader is compiled only when the vertex shader compiled, so `error` names the
    // first failure.
    const GLuint vs = Compile(GL_VERTEX_SHADER, kVertexShader, error);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, kFragmentShader, error) : 0;
    if (!vs || !fs) {
        Release();
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // The linked program keeps what it needs; deleting the shaders now only frees them with it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        error = "the shaders do not link";
        Release();
        return false;
    }
    glUseProgram(program_);
    uniformScale_ = glGetUniformLocation(program_, "uScale");
    uniformBias_ = glGetUniformLocation(program_, "uBias");
    uniformCombine_ = glGetUniformLocation(program_, "uCombine");
    uniformAlphaTest_ = glGetUniformLocation(program_, "uAlphaTest");
    // The fragment shader samples texture unit 0, where every texture is bound.
    glUniform1i(glGetUniformLocation(program_, "uTexture"), 0);

    // The vertex array keeps the attribute layout and the element buffer binding, so binding it
    // again in Execute restores both.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(TVertex), reinterpret_cast<void*>(offsetof(TVertex, X)));
    glEnableVertexAttribArray(1);
    // Giving the size as GL_BGRA makes the four colour bytes of an ARGB value, little-endian in
    // memory, arrive as red, green, blue and alpha, normalised to 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(TVertex),
                          reinterpret_cast<void*>(offsetof(TVertex, Color)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TVertex), reinterpret_cast<void*>(offsetof(TVertex, U)));

    // A sampler bound to unit 0 overrides each texture's own filter and wrap settings, so
    // ApplyFilter alone decides the filtering for every texture.
    glGenSamplers(1, &sampler_);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindSampler(0, sampler_);

    // "No texture" reads as white.
    const uint32_t white = 0xFFFFFFFF;
    // A 1 x 1 white texture stands for "no texture": with modulation an untextured draw gets
    // exactly the vertex colour.
    glGenTextures(1, &white_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);

    // CreateTexture refuses sides larger than this.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Bufferw_ and bufferH_ at 0 make FitBackBuffer build a new buffer whatever size it picks.
    texture_ = nullptr;
    state_ = TDrawState{};
    bufferW_ = bufferH_ = 0;
    if (!FitBackBuffer(error)) {
        Release();
        return false;
    }
    ApplyState(state_);
    DropPending();
    held_.clear();
    windowCurrent_ = false;
    // Removed again in Release, which is why Release checks context_ before removing it.
    SDL_AddEventWatch(WatchWindow, this);
    lost_ = false;
    return true;
}

// Runs for every SDL event; it only sets flags that Present reads.
int TGraphicsDevice::WatchWindow(void* device, SDL_Event* event) {
    // Whatever uncovers, shows, restores or resizes the window wants the
    // picture shown again, even when it has not changed.
    auto* self = static_cast<TGraphicsDevice*>(device);
    if (event->type != SDL_WINDOWEVENT || !self->window_ || event->window.windowID != SDL_GetWindowID(self->window_))
        return 1;
    switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Present then blits even an unchanged picture, and may resize the back buffer before the
        // next frame is drawn.
        self->windowCurrent_ = false;
        self->refit_ = true;
        break;
    default: break;
    }
    return 1;
}

// A hidden device counts as visible, since it draws off-screen; a shown window does not count
// while it is hidden or minimised.
bool TGraphicsDevice::WindowVisible() const {
    if (!window_ || params_.Hidden) return true;
    return (SDL_GetWindowFlags(window_) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

// Leaves the new framebuffer bound. The texture unit is rebound because creating the colour
// texture changed its binding.
bool TGraphicsDevice::CreateBackBuffer(std::string& error) {
    if (bufferW_ <= 0 || bufferH_ <= 0) bufferW_ = params_.Width, bufferH_ = params_.Height;
    glGenTextures(1, &colorBuffer_);
    glBindTexture(GL_TEXTURE_2D, colorBuffer_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, bufferW_, bufferH_, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorBuffer_, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "no back buffer of " + std::to_string(bufferW_) + " x " + std::to_string(bufferH_);
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, texture_ ? texture_->Handle() : white_);
    glViewport(0, 0, bufferW_, bufferH_);
    // E.g. a picture 640 wide on a buffer 1280 wide: a vertex at x = 640 still maps to 1, and the
    // viewport stretches it over 1280 pixels.
    glUseProgram(program_);
    // Positions stay in the picture's units whatever the buffer's pixels.
    glUniform2f(uniformScale_, 2.0f / float(params_.Width), 2.0f / float(params_.Height));
    ApplyState(state_);
    return true;
}

// The buffer takes the picture's size, unless Sharp is set and the shown width is at least
// kDetailThreshold times the picture's width; then it takes the shown size, so the picture is
// drawn at the window's own resolution.
bool TGraphicsDevice::FitBackBuffer(std::string& error) {
    ComputeLetterbox();
    int w = params_.Width, h = params_.Height;
    const int shownW = params_.Hidden ? params_.ShownWidth : viewW_, shownH = params_.Hidden ? params_.ShownHeight : viewH_;
    if (params_.Sharp && shownW >= params_.Width * kDetailThreshold && shownH > 0) w = shownW, h = shownH;
    // An unchanged size keeps the buffer and the picture it holds.
    if (w == bufferW_ && h == bufferH_ && fbo_) return true;
    DestroyBackBuffer();
    bufferW_ = w, bufferH_ = h;
    held_.clear();  // the new buffer holds no picture yet
    windowCurrent_ = false;
    if (CreateBackBuffer(error)) return true;
    // The driver could not make it that large: the picture's own size.
    DestroyBackBuffer();
    bufferW_ = params_.Width, bufferH_ = params_.Height;
    std::string again;
    return CreateBackBuffer(again);
}

// Zeroing the names makes a second call harmless.
void TGraphicsDevice::DestroyBackBuffer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colorBuffer_) glDeleteTextures(1, &colorBuffer_);
    fbo_ = colorBuffer_ = 0;
}

// A hidden device has no window mode to apply.
bool TGraphicsDevice::ApplyWindowMode(std::string& error) {
    if (params_.Hidden) return true;
    if (params_.Windowed) {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowResizable(window_, params_.Resizable ? SDL_TRUE : SDL_FALSE);
        // E.g. 640 x 480 opens at 1280 x 960 when WindowScale finds room for it.
        const int scale = params_.Resizable || params_.OpenLarge ? WindowScale() : 1;
        // A quarter of the picture, e.g. 160 x 120 for 640 x 480, never below 1 x 1.
        if (params_.Resizable) SDL_SetWindowMinimumSize(window_, std::max(1, params_.Width / 4), std::max(1, params_.Height / 4));
        SDL_SetWindowSize(window_, params_.Width * scale, params_.Height * scale);
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return true;
    }
    // The window is made borderless and as large as its display first:
    // where no window manager honours the full-screen request (a bare X
    // server) this is all the full screen there is, and where one does,
    // the request below makes it a proper full-screen window.
    SDL_Rect bounds{};
    // An index below 0 means the display is not known; display 0 is used then.
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, bounds.x, bounds.y);
        SDL_SetWindowSize(window_, bounds.w, bounds.h);
    }
    // The desktop's own mode is kept; only the window covers it.
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        error = std::string("cannot go full screen: ") + SDL_GetError();
        return false;
    }
    return true;
}

// Keeps the context, the textures and the programs; only the window mode, vsync and the back
// buffer change.
bool TGraphicsDevice::Reset(const TPresentParams& params, std::string& error) {
    if (!Exists()) {
        error = "there is no device to reset";
        return false;
    }
    if (params.Width <= 0 || params.Height <= 0) {
        error = "a back buffer of " + std::to_string(params.Width) + " x " + std::to_string(params.Height);
        return false;
    }
    SDL_GL_MakeCurrent(window_, context_);
    ExecutePending();  // what was drawn before the change goes where it was meant to
    // The back buffer may be replaced, so the held picture can no longer be counted on.
    held_.clear();
    windowCurrent_ = false;
    params_ = params;
    if (!ApplyWindowMode(error)) return false;
    SDL_GL_SetSwapInterval(params_.VSync ? 1 : 0);
    if (!FitBackBuffer(error)) return false;
    lost_ = false;
    return true;
}

// Works on a device in any state, including one half made by a failed Create: each name is checked
// before it is deleted.
void TGraphicsDevice::Release() {
    if (context_) SDL_DelEventWatch(WatchWindow, this);
    DropPending();
    held_.clear();
    // The context is made current so that the deletions reach this context.
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
        // These textures keep existing for their owners: with no handle, Lock gives null, Unlock
        // fails and the destructor does not call back into a device.
        for (TDeviceTexture* t : LiveTextures()) {
            if (t->handle_) glDeleteTextures(1, &t->handle_);
            t->handle_ = 0;  // the texture outlives the device: it is empty now
            t->device_ = nullptr;
        }
        DestroyBackBuffer();
        if (white_) glDeleteTextures(1, &white_);
        if (sampler_) glDeleteSamplers(1, &sampler_);
        if (vbo_) glDeleteBuffers(1, &vbo_);
        if (ibo_) glDeleteBuffers(1, &ibo_);
        if (vao_) glDeleteVertexArrays(1, &vao_);
        if (program_) glDeleteProgram(program_);
        white_ = sampler_ = vbo_ = ibo_ = vao_ = program_ = 0;
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
    texture_ = nullptr;
}

// Draws go to the back buffer, never straight to the window.
void TGraphicsDevice::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, bufferW_, bufferH_);
}

// Nothing reaches the driver here; the clear is recorded with the colour as four bytes.
void TGraphicsDevice::Clear(uint32_t argb) {
    if (!Exists()) return;
    // A clear after everything so far has been carried out (a frame read
    // back and not presented) begins the next frame.
    if (!pending_.empty() && executed_ == pending_.size()) EndFrame();
    // E.g. after ReadBackBuffer has carried out a whole frame, this clear first ends that frame,
    // so it may become held_, and then starts a new recording with a fresh state snapshot.
    Record(TOp::Clear);
    Put(argb);
}

// ---- Recording and carrying out -------------------------------------------------

void TGraphicsDevice::Record(TOp op) {
    // Each recording starts with a snapshot of the state, so it can be replayed from nothing and
    // compared byte for byte with held_. pendingStart_ notes whether a clear or a draw came first;
    // state changes before either leave it open.
    if (pending_.empty()) RecordState();
    if (pendingStart_ == TFrameStart::Open && (op == TOp::Clear || op == TOp::Draw))
        pendingStart_ = op == TOp::Clear ? TFrameStart::Clear : TFrameStart::Draw;
    pending_.push_back(static_cast<uint8_t>(op));
}

// Copies the value's raw bytes in host layout, so T must be trivially copyable and Execute must
// read the same type.
template <class T>
void TGraphicsDevice::Put(const T& value) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    pending_.insert(pending_.end(), bytes, bytes + sizeof value);
}

// The fields and their types must match the TOp::State case in Execute one for one; adding a field
// to one means adding it to the other.
void TGraphicsDevice::RecordState() {
    pending_.push_back(static_cast<uint8_t>(TOp::State));
    Put(uint8_t(state_.Blend));
    Put(int32_t(state_.Source));
    Put(int32_t(state_.Dest));
    Put(int32_t(state_.Operation));
    Put(uint8_t(state_.AlphaTest));
    Put(uint8_t(state_.Modulate));
    Put(uint8_t(state_.Linear));
    Put(uint32_t(state_.Texture));
    Put(state_.TextureGeneration);
    Put(state_.PointSize);
}

// Forgets the recording without carrying out anything still pending.
void TGraphicsDevice::DropPending() {
    pending_.clear();
    executed_ = 0;
    tainted_ = false;
    pendingStart_ = TFrameStart::Open;
}

// executed_ marks how much of pending_ has reached the driver, so calling this several times in a
// frame (reads, texture changes, Present) carries out each operation once.
void TGraphicsDevice::ExecutePending() {
    if (!Exists() || executed_ >= pending_.size()) return;
    // Only at the start of a recording can it match held_: the comparison needs the whole
    // recording, which has to start with a clear, and no texture may have changed during it.
    if (executed_ == 0) {
        if (!tainted_ && pendingStart_ == TFrameStart::Clear && pending_ == held_) {
            // The back buffer holds this very picture.
            executed_ = pending_.size();
            return;
        }
        // Drawing now overwrites the held picture, and the window no longer shows what the buffer
        // holds.
        held_.clear();
        windowCurrent_ = false;
    }
    // Only the driver work is timed; a matched frame above costs nothing.
    DriverTime timing(driverSeconds_);
    BindForDrawing();
    Execute(executed_);
    executed_ = pending_.size();
}

// One of three outcomes. A frame carried out in full and equal to held_ only counts as repeated. A
// frame that began with a clear and saw no texture change becomes held_; the swap moves it without
// copying, and DropPending clears the old bytes. Anything else leaves nothing held.
void TGraphicsDevice::EndFrame() {
    if (pending_.empty()) return;
    if (executed_ == pending_.size() && pending_ == held_)
        ++framesRepeated_;
    else if (!tainted_ && pendingStart_ == TFrameStart::Clear)
        held_.swap(pending_);
    else
        held_.clear();
    DropPending();
}

void TGraphicsDevice::BeforeTextureChange() {
    ExecutePending();
    // The recording now used the old picture while the texture holds the new one, so replaying it
    // would give another frame: it may be neither held nor matched.
    if (!pending_.empty()) tainted_ = true;
}

// Compared by handle, as the state records it; texture_ by address.
void TGraphicsDevice::ForgetTexture(const TDeviceTexture& texture) {
    // The next frame must not start from a texture that is gone.
    if (state_.Texture == texture.handle_) {
        state_.Texture = 0;
        state_.TextureGeneration = 0;
    }
    if (texture_ == &texture) texture_ = nullptr;
}

// Sets every part of the state at once, for a recorded snapshot and for a new back buffer; the
// bias follows from whether a texture is bound.
void TGraphicsDevice::ApplyState(const TDrawState& state) {
    if (state.Blend)
        glEnable(GL_BLEND);
    else
        glDisable(GL_BLEND);
    glBlendFunc(BlendFactor(state.Source), BlendFactor(state.Dest));
    glBlendEquation(BlendOperation(state.Operation));
    glUniform1i(uniformAlphaTest_, state.AlphaTest ? 1 : 0);
    glUniform1i(uniformCombine_, state.Modulate ? 1 : 0);
    ApplyFilter(state.Linear);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, state.Texture ? state.Texture : white_);
    glUniform1f(uniformBias_, state.Texture ? kTexturedBias : kUntexturedBias);
    ApplyPointSize(state.PointSize);
}

void TGraphicsDevice::ApplyFilter(bool linear) {
    // Drawn at the picture's own size, a texture's pixels land on whole
    // pixels. At another resolution a linear filter also reads the
    // texture's smaller copies (where it has them) when a picture is shrunk,
    // a little towards the sharper copy, so that a double-detail picture
    // drawn between one and two times stays crisp without flickering.
    const bool scaled = bufferW_ != params_.Width;
    // Only widths are compared. E.g. a picture 640 wide on a buffer 1920 wide draws with mipmapped
    // linear filtering and a bias of -0.5; at 640 wide it uses plain linear filtering and no bias.
    glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER,
                        linear ? (scaled ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR) : GL_NEAREST);
    glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glSamplerParameterf(sampler_, GL_TEXTURE_LOD_BIAS, scaled ? -0.5f : 0.0f);
}

// E.g. size 2 with a buffer 1280 wide for a picture 640 wide gives 4 pixels.
void TGraphicsDevice::ApplyPointSize(float size) {
    // A point covers the same part of the picture at every resolution.
    glPointSize(size * float(bufferW_) / float(params_.Width));
}

// Each case reads exactly the bytes its recorder wrote, in the same order, so `at` always stays on
// an opcode boundary.
void TGraphicsDevice::Execute(size_t from) {
    const std::vector<uint8_t>& f = pending_;
    size_t at = from;
    while (at < f.size()) {
        switch (static_cast<TOp>(f[at++])) {
        case TOp::State: {
            TDrawState s;
            s.Blend = Get<uint8_t>(f, at) != 0;
            s.Source = Get<int32_t>(f, at);
            s.Dest = Get<int32_t>(f, at);
            s.Operation = Get<int32_t>(f, at);
            s.AlphaTest = Get<uint8_t>(f, at) != 0;
            s.Modulate = Get<uint8_t>(f, at) != 0;
            s.Linear = Get<uint8_t>(f, at) != 0;
            s.Texture = Get<uint32_t>(f, at);
            s.TextureGeneration = Get<uint64_t>(f, at);
            s.PointSize = Get<float>(f, at);
            ApplyState(s);
            break;
        }
        case TOp::Clear: {
            // E.g. 0xFF102030 clears to red 0x10, green 0x20 and blue 0x30, each over 255, with
            // alpha 1.
            const auto argb = Get<uint32_t>(f, at);
            glClearColor(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                         float(argb & 0xFF) / 255.0f, float(argb >> 24) / 255.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            break;
        }
        case TOp::Blend: {
            // All three values are read even when blending is off, to keep `at` in step.
            const bool enabled = Get<uint8_t>(f, at) != 0;
            const int source = Get<int32_t>(f, at), dest = Get<int32_t>(f, at), operation = Get<int32_t>(f, at);
            if (!enabled) {
                glDisable(GL_BLEND);
                break;
            }
            glEnable(GL_BLEND);
            glBlendFunc(BlendFactor(source), BlendFactor(dest));
            glBlendEquation(BlendOperation(operation));
            break;
        }
        case TOp::AlphaTest: glUniform1i(uniformAlphaTest_, Get<uint8_t>(f, at)); break;
        case TOp::Combine: glUniform1i(uniformCombine_, Get<uint8_t>(f, at)); break;
        case TOp::Filter: ApplyFilter(Get<uint8_t>(f, at) != 0); break;
        case TOp::Texture: {
            const auto handle = Get<uint32_t>(f, at);
            at += sizeof(uint64_t);  // the picture's generation: for comparing frames only
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, handle ? handle : white_);
            glUniform1f(uniformBias_, handle ? kTexturedBias : kUntexturedBias);
            break;
        }
        case TOp::PointSize: ApplyPointSize(Get<float>(f, at)); break;
        case TOp::Draw: {
            const auto kind = static_cast<TPrimitiveKind>(Get<uint8_t>(f, at));
            const auto vertexCount = Get<int32_t>(f, at), indexCount = Get<int32_t>(f, at);
            // A draw is laid out as kind, vertex count, index count, then 20 bytes for each vertex
            // and 2 for each index; the pointers point into pending_.
            const uint8_t* vertices = f.data() + at;
            at += size_t(vertexCount) * sizeof(TVertex);
            const uint8_t* indices = f.data() + at;
            at += size_t(indexCount) * sizeof(uint16_t);
            glBindVertexArray(vao_);
            glBindBuffer(GL_ARRAY_BUFFER, vbo_);
            const auto vertexBytes = static_cast<GLsizeiptr>(size_t(vertexCount) * sizeof(TVertex));
            glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW);  // a fresh buffer each time
            glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, vertices);
            // Points are recorded with an index count of 0 and drawn straight from the vertices.
            if (kind == TPrimitiveKind::Points) {
                glDrawArrays(GL_POINTS, 0, vertexCount);
            } else {
                const auto indexBytes = static_cast<GLsizeiptr>(size_t(indexCount) * sizeof(uint16_t));
                // The element buffer binding belongs to the vertex array bound above.
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STREAM_DRAW);
                glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, indexBytes, indices);
                glDrawElements(kind == TPrimitiveKind::Lines ? GL_LINES : GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT,
                               nullptr);
            }
            break;
        }
        }
    }
}

// Returns 1 when the display cannot be queried.
int TGraphicsDevice::WindowScale() const {
    // Twice the size where the display, and the part of it that windows may
    // take, have room for it.
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    SDL_Rect bounds{}, usable{};
    if (SDL_GetDisplayBounds(display, &bounds) != 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return 1;
    // With OpenLarge and a room size given, that size must fit; otherwise twice the picture does,
    // e.g. 1280 x 960 for 640 x 480, in both the display and its usable area.
    const bool room = params_.OpenLarge && params_.RoomWidth > 0 && params_.RoomHeight > 0;
    const int w = room ? params_.RoomWidth : 2 * params_.Width, h = room ? params_.RoomHeight : 2 * params_.Height;
    return bounds.w >= w && bounds.h >= h && usable.w >= w && usable.h >= h ? 2 : 1;
}

// Fits the picture into the drawable area at its own shape, centred. E.g. a drawable 1920 x 1080
// and a picture 640 x 480: the scale is min(3, 2.25) = 2.25, the view is 1440 x 1080, at x 240 and
// y 0.
void TGraphicsDevice::ComputeLetterbox() {
    int dw = params_.Width, dh = params_.Height, ww = params_.Width, wh = params_.Height;
    if (window_ && !params_.Hidden) {
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        SDL_GetWindowSize(window_, &ww, &wh);
    }
    // A hidden device, or a drawable area that reports nothing, letterboxes onto the picture's own
    // size.
    if (dw <= 0 || dh <= 0) dw = params_.Width, dh = params_.Height;
    // Drawable pixels per window unit, e.g. 2 on a high-density display; WindowToBackBuffer uses
    // it.
    pixelRatio_ = ww > 0 ? float(dw) / float(ww) : 1.0f;
    const double scale = std::min(double(dw) / params_.Width, double(dh) / params_.Height);
    viewW_ = std::max(1, int(std::lround(params_.Width * scale)));
    viewH_ = std::max(1, int(std::lround(params_.Height * scale)));
    viewX_ = (dw - viewW_) / 2;
    viewY_ = (dh - viewH_) / 2;
}

// Once the device is lost it reports DeviceLost on every call until Create or Reset clears lost_.
// Of the driver's errors, only running out of memory becomes DriverError.
TPresentResult TGraphicsDevice::Present() {
    if (!Exists()) return TPresentResult::DriverError;
    // The reset status is read only while not yet lost, and only with robustness.
    if (!lost_ && robust_ && glGetGraphicsResetStatus() != GL_NO_ERROR) lost_ = true;
    if (lost_) {
        // Nothing drawn on a lost device shows.
        DropPending();
        held_.clear();
        windowCurrent_ = false;
        return TPresentResult::DeviceLost;
    }
    if (!params_.Hidden && refit_ && executed_ == 0) {
        // The window changed: the frame is drawn at the resolution it
        // wants now (nothing of the frame has been drawn yet; else the
        // next frame is).
        refit_ = false;
        std::string error;
        // The refit happens only before anything of the frame was carried out; otherwise refit_
        // stays set for the next frame.
        if (!FitBackBuffer(error)) return TPresentResult::DriverError;
    }
    // Carry out the rest, then end the frame, so that an identical recording is matched before any
    // drawing.
    ExecutePending();
    EndFrame();
    // Skipped while the window already shows the buffer, e.g. a repeated frame with no expose
    // event: then nothing is swapped and framesShown_ stays. A hidden device never swaps.
    if (!params_.Hidden && !windowCurrent_) {
        ComputeLetterbox();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        glViewport(0, 0, dw, dh);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // At a whole multiple of its size the picture's pixels are repeated,
        // sharp; between them they are blended.
        const bool whole = viewW_ % bufferW_ == 0 && viewH_ % bufferH_ == 0 && viewW_ / bufferW_ == viewH_ / bufferH_;
        // The back buffer's top row is its first: flip it onto the window.
        glBlitFramebuffer(0, 0, bufferW_, bufferH_, viewX_, viewY_ + viewH_, viewX_ + viewW_, viewY_,
                          GL_COLOR_BUFFER_BIT, whole ? GL_NEAREST : GL_LINEAR);
        // E.g. a buffer 640 x 480 in a view 1280 x 960 is a whole multiple (2 and 2) and blits
        // with nearest; a view of 1440 x 1080 (2.25) blends.
        SDL_GL_SwapWindow(window_);
        windowCurrent_ = true;
        ++framesShown_;
    }
    // The blit left the window bound for drawing; the next draws go to the back buffer again.
    BindForDrawing();
    const GLenum failure = glGetError();
    return failure == GL_OUT_OF_MEMORY ? TPresentResult::DriverError : TPresentResult::Ok;
}

// Only the recording carries this to the driver; state_ is what the next recording's snapshot
// starts from.
void TGraphicsDevice::SetBlend(bool enabled, int sourceFactor, int destFactor, int operation) {
    if (!Exists()) return;
    Record(TOp::Blend);
    Put(uint8_t(enabled));
    Put(int32_t(sourceFactor));
    Put(int32_t(destFactor));
    Put(int32_t(operation));
    // Switched off, blending keeps its factors for the next time it is on.
    state_.Blend = enabled;
    if (enabled) {
        state_.Source = sourceFactor;
        state_.Dest = destFactor;
        state_.Operation = operation;
    }
}

void TGraphicsDevice::SetAlphaTest(bool enabled) {
    if (!Exists()) return;
    Record(TOp::AlphaTest);
    Put(uint8_t(enabled));
    state_.AlphaTest = enabled;
}

void TGraphicsDevice::SetCombine(TTextureCombine combine) {
    if (!Exists()) return;
    Record(TOp::Combine);
    Put(uint8_t(combine == TTextureCombine::Modulate));
    state_.Modulate = combine == TTextureCombine::Modulate;
}

// Checks sampler_ rather than Exists(); the sampler exists only between Create and Release.
void TGraphicsDevice::SetFilter(bool linear) {
    if (!sampler_) return;
    Record(TOp::Filter);
    Put(uint8_t(linear));
    state_.Linear = linear;
}

void TGraphicsDevice::SetTexture(const TDeviceTexture* texture) {
    if (!Exists()) return;
    // A texture emptied by Release has handle 0 and counts as none, so the white texture is bound.
    texture_ = texture && texture->Handle() ? texture : nullptr;
    state_.Texture = texture_ ? texture_->Handle() : 0;
    // The generation is recorded too, so that two frames using the same handle with different
    // uploads do not compare equal.
    state_.TextureGeneration = texture_ ? texture_->generation_ : 0;
    Record(TOp::Texture);
    Put(uint32_t(state_.Texture));
    Put(state_.TextureGeneration);
}

void TGraphicsDevice::SetPointSize(float size) {
    if (!Exists()) return;
    Record(TOp::PointSize);
    Put(size);
    state_.PointSize = size;
}

// False, with nothing recorded, on a lost device or when there is nothing to draw; lines and
// triangles also need indices.
bool TGraphicsDevice::Draw(TPrimitiveKind kind, const TVertex* vertices, int vertexCount, const uint16_t* indices,
                           int indexCount) {
    if (!Exists() || lost_ || vertexCount <= 0 || kind == TPrimitiveKind::None) return false;
    if (kind != TPrimitiveKind::Points && (indexCount <= 0 || !indices)) return false;
    // Points ignore any indices given.
    if (kind == TPrimitiveKind::Points) indexCount = 0;
    Record(TOp::Draw);
    Put(uint8_t(kind));
    Put(int32_t(vertexCount));
    Put(int32_t(indexCount));
    const auto* v = reinterpret_cast<const uint8_t*>(vertices);
    pending_.insert(pending_.end(), v, v + size_t(vertexCount) * sizeof(TVertex));
    const auto* i = reinterpret_cast<const uint8_t*>(indices);
    if (indexCount > 0) pending_.insert(pending_.end(), i, i + size_t(indexCount) * sizeof(uint16_t));
    // Counts recorded draws, including those a matched frame never sends to the driver.
    ++drawCalls_;
    return true;
}

// A linear search of the accepted list.
bool TGraphicsDevice::AcceptsFormat(TColorFormat format) const {
    return std::find(accepted_.begin(), accepted_.end(), format) != accepted_.end();
}

// Storage is always GL_RGBA8 whatever the format, since Unlock widens every format to 32-bit ARGB.
std::unique_ptr<TDeviceTexture> TGraphicsDevice::CreateTexture(int width, int height, TColorFormat format,
                                                               bool mipmaps, std::string& error) {
    if (!Exists()) {
        error = "no device";
        return nullptr;
    }
    if (!AcceptsFormat(format)) {
        error = std::string("the device takes no ") + std::string(ColorFormatName(format)) + " textures";
        return nullptr;
    }
    if (width <= 0 || height <= 0 || width > maxTextureSize_ || height > maxTextureSize_) {
        error = "a texture of " + std::to_string(width) + " x " + std::to_string(height) + " (at most " +
                std::to_string(maxTextureSize_) + " a side)";
        return nullptr;
    }
    std::unique_ptr<TDeviceTexture> t(new TDeviceTexture);
    t->device_ = this;
    t->generation_ = NextGeneration();
    t->width_ = width;
    t->height_ = height;
    t->format_ = format;
    t->mipmaps_ = mipmaps;
    glGenTextures(1, &t->handle_);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, t->handle_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    // 1000 lets glGenerateMipmap fill every level; 0 makes the texture complete with its first
    // level alone.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, mipmaps ? 1000 : 0);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    // Returning null destroys t: its destructor carries out pending drawing, clears the state's
    // reference and deletes the GL name.
    if (glGetError() != GL_NO_ERROR) {
        error = "the driver cannot make a texture of " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    // Only a texture made successfully is registered.
    LiveTextures().push_back(t.get());
    return t;
}

// Carries out the pending drawing first, so the pixels hold everything drawn so far; the frame
// stays open, and a later Clear ends it.
bool TGraphicsDevice::ReadBackBuffer(std::vector<uint32_t>& pixels) {
    if (!Exists()) return false;
    ExecutePending();
    // The back buffer's size, which may be larger than the picture with Sharp. The picture's y = 0
    // is the buffer's first row, so rows come out top first.
    pixels.assign(size_t(bufferW_) * size_t(bufferH_), 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, bufferW_, bufferH_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    return glGetError() == GL_NO_ERROR;
}

// Maps a window point (in window units, top down) to picture pixels through the last letterbox
// ComputeLetterbox made. E.g. with a view of 1440 x 1080 at x 240 and a picture 640 wide, wx 960
// gives (960 - 240) x 640 / 1440 = 320.
bool TGraphicsDevice::WindowToBackBuffer(int wx, int wy, int& bx, int& by) const {
    int dh = params_.Height;
    if (window_ && !params_.Hidden) {
        int dw = 0;
        SDL_GL_GetDrawableSize(window_, &dw, &dh);
    }
    const float px = float(wx) * pixelRatio_;
    const float py = float(wy) * pixelRatio_;
    const float top = float(dh - viewY_ - viewH_);  // the picture's top edge, from the window's top
    const float fx = (px - float(viewX_)) * float(params_.Width) / float(viewW_);
    const float fy = (py - top) * float(params_.Height) / float(viewH_);
    // floor rather than truncation, so a point just left of or above the picture gives -1 and not
    // 0.
    bx = int(std::floor(fx));
    by = int(std::floor(fy));
    // bx and by are set even for points outside the picture; only the result says whether they lie
    // in it.
    return bx >= 0 && by >= 0 && bx < params_.Width && by < params_.Height;
}

} // namespace zelkor
