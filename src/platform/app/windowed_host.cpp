#include "platform/app/windowed_host.h"

#include "platform/core/engine.h"
#include "platform/device/device.h"
#include "platform/render/display.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/ui_layer.h"
#include "platform/render/ui_painter.h"
#include "platform/ui/ui_system.h"

#include <epoxy/gl.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <initializer_list>

// Mesa's software rasteriser and the GL dispatch libraries keep a few hundred bytes every time a
// context comes and goes, which the leak checker of sanitizer builds reports at exit. The host keeps
// them loaded to the end, so that their frames carry their names, and lets go only of leaks that
// pass through them; a leak of the game's own is still reported.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\n"
           "leak:libEGL_mesa.so\n"
           "leak:libGLX_mesa.so\n"
           "leak:libGLX.so\n"
           "leak:libGL.so\n"
           "leak:libGLdispatch.so\n"
           "leak:libLLVM-15.so\n";
}

// The leak checker of GCC 12 follows the dynamic TLS of every thread through its hook on
// __tls_get_addr, and with the driver's threads of a longer windowed run it can record a range that
// is no memory at all and crash at exit while scanning it ("Tracer caught signal 11", "DTLS ... at
// 0x...22c7"). Only the driver's libraries keep dynamic TLS; the game's own memory is scanned as before.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }
#endif

namespace hh {

namespace {

void keepGlDriversLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    for (const char* lib : {"libGL.so.1", "libEGL_mesa.so.0", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen(lib, RTLD_NOW | RTLD_NODELETE); // one that is missing is simply not kept
#endif
}

constexpr const char* kInterfaceFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kLargeFontPixels = 72.0f;
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;

template <class S, class... Args>
S& ensureSystem(Engine& engine, Args&&... args) {
    if (S* s = engine.findSystem<S>()) return *s;
    return engine.addSystem<S>(std::forward<Args>(args)...);
}

double secondsSince(std::uint64_t counter) {
    return static_cast<double>(SDL_GetPerformanceCounter() - counter) / static_cast<double>(SDL_GetPerformanceFrequency());
}

} // namespace

WindowedHost::WindowedHost(Engine& engine, WindowOptions options)
    : m_engine(engine), m_options(std::move(options)), m_device(ensureSystem<Device>(engine, engine.log())),
      m_display(ensureSystem<Display>(engine)), m_painter(ensureSystem<UiPainter>(engine, engine)) {}

WindowedHost::~WindowedHost() {
    if (m_imguiStarted) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    m_renderer.reset(); // its GL objects go while the context is still there
    m_uiLayer.reset();
    if (m_context) SDL_GL_DeleteContext(m_context);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_sdlStarted) {
        m_input.closePads(); // before their subsystem stops
        if (m_sensorsStarted) SDL_QuitSubSystem(SDL_INIT_SENSOR);
        SDL_QuitSubSystem(kSubsystems);
    }
}

bool WindowedHost::open() {
    if (m_window) return true;
    Log& log = m_engine.log();
    keepGlDriversLoaded();
    // Only the subsystems this host uses: sound belongs to the audio layer and may run without it.
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        log.errorf("No window: SDL video does not start ({})", SDL_GetError());
        return false;
    }
    m_sdlStarted = true;
    // Tilt steering needs an accelerometer; a desktop without one simply offers no tilt.
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) == 0) {
        m_sensorsStarted = true;
        m_input.openSensors(m_engine.input());
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (m_options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    m_window = SDL_CreateWindow(m_options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                m_options.width, m_options.height, flags);
    if (!m_window) {
        log.errorf("No window: {}", SDL_GetError());
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context) {
        log.errorf("No OpenGL 3.3 core context: {}", SDL_GetError());
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_context);
    try {
        m_renderer = std::make_unique<GlRenderer>(log);
        m_renderer->setFrameBudget(m_options.frameBudgetSeconds);
    } catch (const std::exception& e) {
        log.errorf("The renderer does not start: {}", e.what());
        return false;
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr; // window layouts are the game's, not the player's
    std::error_code ec;
    if (std::filesystem::exists(kInterfaceFont, ec)) {
        io.Fonts->AddFontFromFileTTF(kInterfaceFont, Display::kFontPixels);
        // A second, larger cut keeps titles sharp: the interface painter draws each label from the
        // nearest cut at or above its size. Big letters need no sideways oversampling.
        ImFontConfig large;
        large.OversampleH = 1;
        io.Fonts->AddFontFromFileTTF(kInterfaceFont, kLargeFontPixels, &large);
    } else {
        log.warnf("{} is missing (package fonts-dejavu-core); the interface uses ImGui's own font", kInterfaceFont);
        io.Fonts->AddFontDefault();
    }
    ImGui_ImplSDL2_InitForOpenGL(m_window, m_context);
    ImGui_ImplOpenGL3_Init("#version 330 core");
    m_imguiStarted = true;
    // The font atlas goes to the GPU now; after that its pixels and the font files are never read again
    // (about 4 MB the atlas would otherwise hold for the whole run). The glyph metrics stay.
    ImGui_ImplOpenGL3_CreateDeviceObjects();
    io.Fonts->ClearTexData();
    io.Fonts->ClearInputData();
    m_uiLayer = std::make_unique<UiLayer>();

    updateSize();
    applyDeviceSettings();
    m_lastCounter = SDL_GetPerformanceCounter();
    m_startGameTime = m_engine.time().time();
    m_startRealTime = m_engine.time().unscaledTime();
    log.infof("Window {}x{} on {}", m_pixelWidth, m_pixelHeight, reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    return true;
}

double WindowRun::medianFrameSeconds() const {
    if (frameWorkSeconds.empty()) return 0.0;
    std::vector<float> sorted = frameWorkSeconds;
    const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
}

WindowRun WindowedHost::run() {
    if (!open()) return m_run;
    while (frame()) {
    }
    return m_run;
}

bool WindowedHost::frame() {
    if (!m_window || m_quit) return false;
    const std::uint64_t frameStart = SDL_GetPerformanceCounter();
    const double elapsed = static_cast<double>(frameStart - m_lastCounter) / static_cast<double>(SDL_GetPerformanceFrequency());
    m_lastCounter = frameStart;
    // The first frame has no previous one to measure from.
    const float realDt = m_run.frames == 0 ? 1.0f / 60.0f : static_cast<float>(elapsed);
    const float dt = m_options.frameSeconds ? *m_options.frameSeconds : std::min(realDt, m_options.maxFrameDelta);

    pollEvents();
    applyDeviceSettings();
    m_engine.runFrame(dt);
    ++m_run.frames;
    m_run.gameSeconds = m_engine.time().time() - m_startGameTime;
    if (m_engine.quitRequested()) m_quit = true;

    const bool last = m_quit || m_endAfterNextFrame || timeIsUp();
    if (!last && m_drawEvery > 1 && m_run.frames % static_cast<std::uint64_t>(m_drawEvery) != 0) return true;
    m_renderer->render(m_engine, m_pixelWidth, m_pixelHeight);
    m_display.recordShadowMap(m_renderer->stats().shadowMapSize);
    m_display.recordAntiAliasing(m_renderer->stats().samples, m_renderer->stats().smoothedEdges,
                                 m_renderer->stats().smoothingHeldBack);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // The widgets go under everything else ImGui draws: debug windows and overlays stay readable.
    m_painter.paint(*ImGui::GetBackgroundDrawList());
    m_display.drawInterface();
    ImGui::Render();
    // The game's interface (painted into the background list) goes through its cache; ImGui's own
    // windows, over it, are drawn as they are.
    ImDrawData& frameData = *ImGui::GetDrawData();
    ImDrawList* interfaceList = ImGui::GetBackgroundDrawList();
    std::vector<ImDrawList*> others;
    ImDrawData rest = frameData;
    rest.TotalVtxCount = rest.TotalIdxCount = 0;
    for (int i = 0; i < frameData.CmdListsCount; ++i) {
        if (frameData.CmdLists[i] == interfaceList) continue;
        others.push_back(frameData.CmdLists[i]);
        rest.TotalVtxCount += frameData.CmdLists[i]->VtxBuffer.Size;
        rest.TotalIdxCount += frameData.CmdLists[i]->IdxBuffer.Size;
    }
    m_uiLayer->draw(*interfaceList, frameData, m_pixelWidth, m_pixelHeight);
    rest.CmdLists = others.data();
    rest.CmdListsCount = static_cast<int>(others.size());
    if (!others.empty()) ImGui_ImplOpenGL3_RenderDrawData(&rest);

    if (last && !m_options.screenshot.empty())
        m_run.screenshotWritten = m_renderer->writeScreenshot(m_options.screenshot, m_pixelWidth, m_pixelHeight);
    m_renderer->frameDrawn();
    SDL_GL_SwapWindow(m_window);
    m_renderer->frameShown();
    const double work = secondsSince(frameStart);
    m_display.recordFrame(static_cast<float>(work));
    m_renderer->frameWorked(static_cast<float>(work));
    m_run.workSeconds += work;
    if (m_options.seconds) m_run.frameWorkSeconds.push_back(static_cast<float>(work));

    if (m_device.vSyncCount() == 0 && m_options.frameRateCap > 0 && !last) {
        const double left = 1.0 / m_options.frameRateCap - secondsSince(frameStart);
        if (left > 0.001) SDL_Delay(static_cast<Uint32>(left * 1000.0));
    }
    if (last) m_quit = true;
    return !m_quit;
}

bool WindowedHost::offscreen() const {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "offscreen";
}

bool WindowedHost::timeIsUp() const {
    if (!m_options.seconds) return false;
    const double realPassed = m_engine.time().unscaledTime() - m_startRealTime;
    // Half a frame of slack, so that S seconds of 1/60 s frames are S * 60 frames.
    return m_run.gameSeconds + 0.5 / 60.0 >= *m_options.seconds || realPassed >= m_options.realSecondsLimit;
}

void WindowedHost::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        ImGui_ImplSDL2_ProcessEvent(&e);
        m_input.handle(e, m_engine.input());
        if (e.type == SDL_QUIT) m_quit = true;
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_quit = true;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) updateSize();
        }
    }
}

void WindowedHost::applyDeviceSettings() {
    if (m_device.vSyncCount() != m_appliedVSync) {
        m_appliedVSync = m_device.vSyncCount();
        if (SDL_GL_SetSwapInterval(m_appliedVSync) != 0)
            m_engine.log().warnf("Vertical sync {} is not available: {}", m_appliedVSync, SDL_GetError());
    }
    const int orientation = static_cast<int>(m_device.orientation());
    if (orientation != m_appliedOrientation) {
        const bool first = m_appliedOrientation < 0;
        m_appliedOrientation = orientation;
        const bool portrait = m_device.orientation() == ScreenOrientation::Portrait;
        if (!m_options.fullscreen && first && portrait) {
            // Opened for an upright scene: keep the height asked for, in a phone's shape.
            int w = 0, h = 0;
            SDL_GetWindowSize(m_window, &w, &h);
            SDL_SetWindowSize(m_window, static_cast<int>(std::lround(h * 9.0 / 16.0)), h);
        } else if (!m_options.fullscreen && !first) {
            // The window turns as a phone would (1280 x 720 becomes 720 x 1280), shrunk to fit the
            // desktop when it is not that tall.
            int w = 0, h = 0;
            SDL_GetWindowSize(m_window, &w, &h);
            const bool turned = (h > w) != portrait;
            if (turned && m_sizeBeforeTurnW > 0 && (m_sizeBeforeTurnH > m_sizeBeforeTurnW) == portrait) {
                // Turning back: the size the window had before it turned.
                w = m_sizeBeforeTurnW;
                h = m_sizeBeforeTurnH;
                m_sizeBeforeTurnW = m_sizeBeforeTurnH = 0;
                SDL_SetWindowSize(m_window, w, h);
                updateSize();
                return;
            }
            if (turned) {
                m_sizeBeforeTurnW = w;
                m_sizeBeforeTurnH = h;
                std::swap(w, h);
            }
            SDL_Rect usable{};
            const int display = SDL_GetWindowDisplayIndex(m_window);
            if (turned && display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
                const double fit = std::min({1.0, static_cast<double>(usable.w) / w, static_cast<double>(usable.h) / h});
                w = static_cast<int>(std::lround(w * fit));
                h = static_cast<int>(std::lround(h * fit));
            }
            SDL_SetWindowSize(m_window, w, h);
        }
        updateSize();
    }
}

void WindowedHost::updateSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    SDL_GL_GetDrawableSize(m_window, &m_pixelWidth, &m_pixelHeight);
    m_input.setWindowSize(w, h, m_pixelWidth, m_pixelHeight);
    m_device.setScreenSize(m_pixelWidth, m_pixelHeight);
    // The interface lays itself out, and takes the pointer, in the window's pixels.
    if (UiSystem* ui = m_engine.findSystem<UiSystem>()) ui->setScreenSize(m_pixelWidth, m_pixelHeight);
}

} // namespace hh
