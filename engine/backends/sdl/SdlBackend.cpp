#include "SdlBackend.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "SdlBackend_local.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/FileIo.h"
#include "engine/FileSystemCalls.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Time.h"
#include "engine/ui/FontMetrics.h"

namespace Lumo {

namespace {
constexpr int SpriteRasterWidth = 256;
constexpr int64_t TextKeepFrames = 120;
constexpr int64_t FramesInFlight = 3;

bool MapKey(SDL_Keycode code, Key& key) {
    switch (code) {
        case SDLK_BACKSPACE:
            key = Key::Backspace;
            return true;
        case SDLK_DELETE:
            key = Key::Delete;
            return true;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            key = Key::Return;
            return true;
        case SDLK_ESCAPE:
            key = Key::Escape;
            return true;
        case SDLK_LEFT:
            key = Key::Left;
            return true;
        case SDLK_RIGHT:
            key = Key::Right;
            return true;
        case SDLK_UP:
            key = Key::Up;
            return true;
        case SDLK_DOWN:
            key = Key::Down;
            return true;
        case SDLK_HOME:
            key = Key::Home;
            return true;
        case SDLK_END:
            key = Key::End;
            return true;
        case SDLK_TAB:
            key = Key::Tab;
            return true;
        case SDLK_F11:
            key = Key::F11;
            return true;
        case SDLK_SPACE:
            key = Key::Space;
            return true;
        case SDLK_F5:
            key = Key::F5;
            return true;
        case SDLK_PAGEUP:
            key = Key::PageUp;
            return true;
        case SDLK_PAGEDOWN:
            key = Key::PageDown;
            return true;
        default:
            return false;
    }
}

// The edit chords with Ctrl held.
bool MapChord(SDL_Keycode code, Uint16 mod, Key& key) {
    if (!(mod & KMOD_CTRL)) {
        return false;
    }
    switch (code) {
        case SDLK_z:
            key = (mod & KMOD_SHIFT) ? Key::Redo : Key::Undo;
            return true;
        case SDLK_y:
            key = Key::Redo;
            return true;
        case SDLK_c:
            key = Key::Copy;
            return true;
        case SDLK_v:
            key = Key::Paste;
            return true;
        case SDLK_s:
            key = Key::Save;
            return true;
        default:
            return false;
    }
}

int MapButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return 0;
    }
}
}  // namespace

bool SdlBackend::ShowMessage(const std::string& title, const std::string& text) {
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), nullptr) == 0;
}

SdlBackend::SdlBackend(SdlOptions options) : impl(std::make_unique<Impl>()) {
    impl->options = options;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    }
    if (TTF_Init() != 0) {
        SDL_Quit();
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    }
    IMG_Init(IMG_INIT_PNG);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    // The window is placed on a display that exists, whatever the settings remembered.
    std::vector<WindowPlacement::Area> displays;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 || SDL_GetDisplayBounds(i, &r) == 0) {
            displays.push_back({r.x, r.y, r.w, r.h});
        }
    }
    WindowPlacement wanted;
    wanted.width = std::max(1, options.width);
    wanted.height = std::max(1, options.height);
    wanted.positioned = options.positioned;
    wanted.x = options.x;
    wanted.y = options.y;
    wanted.display = options.display;
    // Only a window placed where it stood last time is kept on a display; one asked for by its
    // size alone gets that size, larger than the display or not.
    const WindowPlacement place = displays.empty() || !wanted.positioned ? wanted : wanted.ClampedTo(displays);
    const int centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(place.display));
    const Uint32 flags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    const auto open = [&](int w, int h) {
        impl->window = SDL_CreateWindow(options.title.c_str(), place.positioned ? place.x : centred,
                                        place.positioned ? place.y : centred, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!impl->window) {
            const std::string error = SDL_GetError();
            TTF_Quit();
            SDL_Quit();
            throw std::runtime_error("cannot open a window: " + error);
        }
        impl->renderer = SDL_CreateRenderer(impl->window, -1, flags);
        if (!impl->renderer) {
            impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!impl->renderer) {
            const std::string error = SDL_GetError();
            SDL_DestroyWindow(impl->window);
            TTF_Quit();
            SDL_Quit();
            throw std::runtime_error("cannot create a renderer: " + error);
        }
    };
    open(place.width, place.height);
    {
        // A driver that cannot tell its pixels per point gets the asked scale by a window with
        // that many more pixels; one that can (a high-DPI display) already has them. The window
        // is made anew at that size: not every driver's drawing surface follows a resize.
        int pixelsW = 0, pixelsH = 0, pointsW = 0, pointsH = 0;
        SDL_GetWindowSize(impl->window, &pointsW, &pointsH);
        if (SDL_GetRendererOutputSize(impl->renderer, &pixelsW, &pixelsH) != 0) {
            pixelsW = pointsW;
        }
        if (pixelsW <= pointsW && options.pixelScale > 1) {
            const float scale = std::min(options.pixelScale, 8.0f);
            SDL_DestroyRenderer(impl->renderer);
            SDL_DestroyWindow(impl->window);
            open(static_cast<int>(std::lround(static_cast<float>(place.width) * scale)),
                 static_cast<int>(std::lround(static_cast<float>(place.height) * scale)));
            impl->emulatedDensity = scale;
        }
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    if (SDL_RendererInfo info{}; SDL_GetRendererInfo(impl->renderer, &info) == 0) {
        impl->framesSupported = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    }
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && std::string_view(driver) == "offscreen") {
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(impl->renderer, &info) == 0 && info.name &&
            std::string_view(info.name).starts_with("opengl")) {
            impl->flushFrame = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
            impl->finishFrame = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
            if (SDL_GL_ExtensionSupported("GL_ARB_sync")) {
                impl->fenceSync = reinterpret_cast<void* (*)(unsigned, unsigned)>(SDL_GL_GetProcAddress("glFenceSync"));
                impl->clientWaitSync =
                    reinterpret_cast<unsigned (*)(void*, unsigned, uint64_t)>(SDL_GL_GetProcAddress("glClientWaitSync"));
                impl->deleteSync = reinterpret_cast<void (*)(void*)>(SDL_GL_GetProcAddress("glDeleteSync"));
            }
            // Its window is a pixel buffer: a swap has no effect on one, so what was copied
            // into it stays there.
            impl->windowKeeps = !options.pictureInTexture;
        }
    }
    SDL_StartTextInput();
    impl->OpenPads();
    impl->UpdateScreenSize();
    if (options.fullscreen) {
        ToggleFullscreen();
    }

    // A soft round dot for particles, drawn once.
    constexpr int DotSize = 32;
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, DotSize, DotSize, 32, SDL_PIXELFORMAT_RGBA32)) {
        auto* px = static_cast<Uint32*>(s->pixels);
        for (int y = 0; y < DotSize; ++y) {
            for (int x = 0; x < DotSize; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / DotSize * 2 - 1;
                const float dy = (static_cast<float>(y) + 0.5f) / DotSize * 2 - 1;
                const float d = std::sqrt(dx * dx + dy * dy);
                const float a = std::clamp((1 - d) * 3, 0.0f, 1.0f);
                px[y * (s->pitch / 4) + x] =
                    SDL_MapRGBA(s->format, 255, 255, 255, static_cast<Uint8>(a * 255));
            }
        }
        impl->dot = SDL_CreateTextureFromSurface(impl->renderer, s);
        SDL_FreeSurface(s);
    }

    if (options.audio) {
        impl->audioOpen = impl->audio.Open();
        if (impl->audioOpen) {
            SdlAudio* audio = &impl->audio;
            Audio::SetOutput([audio](const std::string& name, bool loop, bool stop, Audio::Channel channel) {
                if (stop) {
                    audio->Stop(name);
                } else {
                    audio->Play(
                        name, loop,
                        channel == Audio::Channel::Music ? SdlAudio::MusicGain : SdlAudio::EffectsGain);
                }
            });
        }
    }
}

SdlBackend::~SdlBackend() {
    Audio::SetOutput(nullptr);
    for (auto& [name, t] : impl->sprites) {
        if (t.texture)
            SDL_DestroyTexture(t.texture);
    }
    for (auto& [key, t] : impl->texts) {
        SDL_DestroyTexture(t.texture);
    }
    for (auto& [size, font] : impl->fonts) {
        TTF_CloseFont(font);
    }
    if (impl->dot)
        SDL_DestroyTexture(impl->dot);
    if (impl->frame)
        SDL_DestroyTexture(impl->frame);
    if (impl->under)
        SDL_DestroyTexture(impl->under);
    for (void* fence : impl->fences) {
        if (fence) {
            impl->deleteSync(fence);
        }
    }
    SDL_StopTextInput();
    impl->ClosePads();
    SDL_DestroyRenderer(impl->renderer);
    SDL_DestroyWindow(impl->window);
    // The audio device closes before SDL goes.
    impl.reset();
    IMG_Quit();
    TTF_Quit();
    SDL_Quit();
}

void SdlBackend::Impl::UpdateScreenSize() {
    // The layout follows the pixels the renderer really draws into, asked again at every
    // change: a window manager may refuse a size or full screen, and then nothing changed.
    int w = 0, h = 0, pointsW = 0, pointsH = 0;
    SDL_GetWindowSize(window, &pointsW, &pointsH);
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) {
        w = pointsW;
        h = pointsH;
    }
    width = std::max(1, w);
    height = std::max(1, h);
    pointerScaleX = pointsW > 0 ? static_cast<float>(width) / static_cast<float>(pointsW) : 1;
    pointerScaleY = pointsH > 0 ? static_cast<float>(height) / static_cast<float>(pointsH) : 1;
    density = emulatedDensity > 0 ? emulatedDensity : std::max(1.0f, pointerScaleY);
    if (Screen::Width() != width || Screen::Height() != height || Screen::SafeArea().width == 0) {
        Screen::SetSize(width, height);
    }
    Screen::SetPixelDensity(density);
    const SdlOptions& o = options;
    if (o.safeLeft > 0 || o.safeTop > 0 || o.safeRight > 0 || o.safeBottom > 0) {
        // The insets are in points, as a phone's notch is.
        const float l = o.safeLeft * density, t = o.safeTop * density, r = o.safeRight * density,
                    b = o.safeBottom * density;
        Screen::SetSafeArea(Rect{l, b, std::max(0.0f, static_cast<float>(width) - l - r),
                                 std::max(0.0f, static_cast<float>(height) - t - b)});
    }
}

Vec2 SdlBackend::Impl::PointerPixels(int x, int y) const {
    return {static_cast<float>(x) * pointerScaleX, ToSdlY(static_cast<float>(y) * pointerScaleY)};
}

void SdlBackend::PollEvents(Engine& engine) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                engine.NotifyQuit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                Input::QueuePointerDown(impl->PointerPixels(e.button.x, e.button.y), MapButton(e.button.button));
                break;
            case SDL_MOUSEBUTTONUP:
                Input::QueuePointerUp(impl->PointerPixels(e.button.x, e.button.y), MapButton(e.button.button));
                break;
            case SDL_MOUSEMOTION:
                Input::QueuePointerMove(impl->PointerPixels(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL: {
                const float steps = static_cast<float>(e.wheel.y);
                Input::QueueScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
                break;
            }
            case SDL_TEXTINPUT:
                Input::QueueText(e.text.text);
                break;
            case SDL_KEYDOWN: {
                // Paste arrives as typed text, so a focused field applies its own rules to it.
                if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                    if (char* clip = SDL_GetClipboardText()) {
                        Input::QueueText(clip);
                        SDL_free(clip);
                    }
                }
                Key key;
                if (MapChord(e.key.keysym.sym, e.key.keysym.mod, key)) {
                    Input::QueueKey(key);
                } else if (MapKey(e.key.keysym.sym, key)) {
                    if (key == Key::F11 && !e.key.repeat) {
                        ToggleFullscreen();
                    }
                    Input::QueueKey(key);
                }
                break;
            }
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // The game is quiet while another window has the keyboard.
                        impl->audio.SetPaused(false);
                        engine.NotifyFocus(true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        impl->audio.SetPaused(true);
                        engine.NotifyFocus(false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!impl->minimized) {
                            impl->minimized = true;
                            engine.NotifyPause(true);
                        }
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        impl->mustDraw = true;
                        if (impl->minimized) {
                            impl->minimized = false;
                            engine.NotifyPause(false);
                        }
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                        impl->UpdateScreenSize();
                        impl->mustDraw = true;
                        break;
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                        impl->UpdateScreenSize();
                        impl->mustDraw = true;  // what was on screen is gone
                        break;
                    default:
                        break;
                }
                break;
            default:
                impl->HandlePadEvent(e);
                break;
        }
    }
}

void SdlBackend::ToggleFullscreen() {
    impl->fullscreen = !impl->fullscreen;
    if (impl->fullscreen) {
        SDL_GetWindowSize(impl->window, &impl->windowedWidth, &impl->windowedHeight);
        SDL_GetWindowPosition(impl->window, &impl->windowedX, &impl->windowedY);
    }
    if (impl->fullscreen && !HasWindowManager(impl->window)) {
        // Nobody else will: the window itself takes its display's whole area.
        SDL_Rect area{};
        const int display = std::max(0, SDL_GetWindowDisplayIndex(impl->window));
        if (SDL_GetDisplayBounds(display, &area) == 0) {
            impl->selfFullscreen = true;
            SDL_SetWindowBordered(impl->window, SDL_FALSE);
            SDL_SetWindowPosition(impl->window, area.x, area.y);
            SDL_SetWindowSize(impl->window, area.w, area.h);
        } else {
            impl->fullscreen = false;
        }
    } else if (impl->selfFullscreen) {
        impl->selfFullscreen = false;
        SDL_SetWindowBordered(impl->window, SDL_TRUE);
        SDL_SetWindowSize(impl->window, impl->windowedWidth, impl->windowedHeight);
        SDL_SetWindowPosition(impl->window, impl->windowedX, impl->windowedY);
    } else {
        if (SDL_SetWindowFullscreen(impl->window, impl->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            Log::Warning(std::string("Full screen could not be switched: ") + SDL_GetError());
            impl->fullscreen = !impl->fullscreen;
        }
        if (!impl->fullscreen && impl->windowedWidth > 0 && impl->windowedHeight > 0) {
            // Not every video driver gives the window its size back by itself.
            SDL_SetWindowSize(impl->window, impl->windowedWidth, impl->windowedHeight);
        }
    }
    impl->UpdateScreenSize();
    impl->mustDraw = true;
}

bool SdlBackend::Fullscreen() const {
    return impl->fullscreen;
}

float SdlBackend::PixelDensity() const {
    return impl->density;
}

WindowPlacement SdlBackend::Placement() const {
    WindowPlacement p;
    int w = 0, h = 0, x = 0, y = 0;
    SDL_GetWindowSize(impl->window, &w, &h);
    SDL_GetWindowPosition(impl->window, &x, &y);
    if (impl->fullscreen) {
        w = impl->windowedWidth;
        h = impl->windowedHeight;
        x = impl->windowedX;
        y = impl->windowedY;
    }
    // SDL's window units are points, except where the pixels per point are emulated.
    const float perPoint = impl->emulatedDensity > 0 ? impl->emulatedDensity : 1.0f;
    p.width = std::max(WindowPlacement::SmallestSide, static_cast<int>(std::lround(static_cast<float>(w) / perPoint)));
    p.height = std::max(WindowPlacement::SmallestSide, static_cast<int>(std::lround(static_cast<float>(h) / perPoint)));
    p.positioned = true;
    p.x = x;
    p.y = y;
    p.display = std::max(0, SDL_GetWindowDisplayIndex(impl->window));
    p.fullscreen = impl->fullscreen;
    return p;
}

std::vector<SdlBackend::TextDraw> SdlBackend::TextDraws() const {
    return impl->shownTextDraws;
}

void SdlBackend::RequestScreenshot(std::string path) {
    impl->screenshotPath = std::move(path);
    impl->screenshotDone = false;
    impl->screenshotError.clear();
}

const std::string& SdlBackend::ScreenshotError() const {
    return impl->screenshotError;
}
bool SdlBackend::ScreenshotDone() const {
    return impl->screenshotDone;
}

void SdlBackend::Impl::SaveScreenshot() {
    const std::string path = std::move(screenshotPath);
    screenshotPath.clear();
    screenshotDone = true;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        screenshotError = SDL_GetError();
        return;
    }
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
        screenshotError = SDL_GetError();
    } else {
        // Encoded in memory, then written by the one durable write: a failed write leaves no
        // half image, and a link planted beside the target is never followed.
        std::string png;
        SDL_RWops* out = SDL_AllocRW();
        if (!out) {
            screenshotError = SDL_GetError();
        } else {
            // Every operation is set: SDL_AllocRW leaves them unset. Only writing is needed.
            out->hidden.unknown.data1 = &png;
            out->size = [](SDL_RWops*) -> Sint64 { return -1; };
            out->seek = [](SDL_RWops*, Sint64, int) -> Sint64 { return -1; };
            out->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
            out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
                static_cast<std::string*>(rw->hidden.unknown.data1)
                    ->append(static_cast<const char*>(data), size * count);
                return count;
            };
            out->close = [](SDL_RWops* rw) {
                SDL_FreeRW(rw);
                return 0;
            };
            if (IMG_SavePNG_RW(shot, out, 1) != 0) {
                screenshotError = IMG_GetError();
            } else if (const auto failure =
                           ReplaceFile(FileSystemCalls::System(), path, png, FileAccess::Shared)) {
                screenshotError = failure->Message();
            }
        }
    }
    SDL_FreeSurface(shot);
}

SdlTexture* SdlBackend::Impl::Sprite(const std::string& name) {
    auto it = sprites.find(name);
    if (it == sprites.end()) {
        SdlTexture t;
        const std::string path = (Paths::AssetsPath() / "Sprites" / (name + ".svg")).string();
        SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
        // Art is rasterised for the display's pixels, not stretched up from a small bitmap.
        const int rasterWidth = static_cast<int>(static_cast<float>(SpriteRasterWidth) * std::min(density, 4.0f));
        SDL_Surface* surface = rw ? IMG_LoadSizedSVG_RW(rw, rasterWidth, 0) : nullptr;
        if (rw)
            SDL_RWclose(rw);
        if (surface) {
            t.texture = SDL_CreateTextureFromSurface(renderer, surface);
            t.width = surface->w;
            t.height = surface->h;
            SDL_FreeSurface(surface);
            if (t.texture)
                SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        } else {
            Log::Warning("Sprite missing or unreadable: " + name);
        }
        it = sprites.emplace(name, t).first;
    }
    return it->second.texture ? &it->second : nullptr;
}

TTF_Font* SdlBackend::Impl::Font(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 4, 400);
    auto it = fonts.find(pixelSize);
    if (it != fonts.end()) {
        return it->second;
    }
    TTF_Font* font = TTF_OpenFont(UI::FontMetrics::FontFile(), pixelSize);
    if (!font) {
        Log::Warning(std::string("Font missing: ") + TTF_GetError());
    } else {
        // Same rules as the metrics table, so lines are as wide as the layout thinks.
        TTF_SetFontKerning(font, 0);
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    fonts[pixelSize] = font;
    return font;
}

SdlTexture* SdlBackend::Impl::TextLine(const std::string& text, int pixelSize) {
    const auto key = std::make_pair(text, pixelSize);
    auto it = texts.find(key);
    if (it == texts.end()) {
        TTF_Font* font = Font(pixelSize);
        if (!font || text.empty()) {
            return nullptr;
        }
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) {
            return nullptr;
        }
        SdlTexture t;
        t.texture = SDL_CreateTextureFromSurface(renderer, surface);
        t.width = surface->w;
        t.height = surface->h;
        SDL_FreeSurface(surface);
        if (!t.texture) {
            return nullptr;
        }
        it = texts.emplace(key, t).first;
    }
    it->second.lastUsed = Time::FrameCount();
    return &it->second;
}

void SdlBackend::Impl::EvictTexts() {
    const int64_t now = Time::FrameCount();
    for (auto it = texts.begin(); it != texts.end();) {
        if (now - it->second.lastUsed > TextKeepFrames) {
            // A new texture may come at its address: no command kept for comparing may name it.
            SDL_Texture* gone = it->second.texture;
            const auto names = [gone](const DrawOp& op) { return op.texture == gone; };
            if (std::any_of(shownOps.begin(), shownOps.end(), names)) {
                frameValid = false;
            }
            if (std::any_of(underHeld.begin(), underHeld.end(), names)) {
                underHeld.clear();
            }
            if (std::any_of(underOps.begin(), underOps.end(), names)) {
                underOps.clear();
            }
            SDL_DestroyTexture(gone);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
}

namespace {
bool SameColor(SDL_Color a, SDL_Color b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Pixels an op may touch: a rotated copy anywhere within its circle, and a pixel of margin
// for the edges a filtered copy blends.
SDL_Rect OpBounds(const DrawOp& op) {
    float x = op.rect.x, y = op.rect.y, w = op.rect.w, h = op.rect.h;
    if (op.kind == DrawOp::Kind::CopyEx && op.angle != 0) {
        const float r = std::sqrt(w * w + h * h) / 2;
        x += w / 2 - r;
        y += h / 2 - r;
        w = h = 2 * r;
    }
    const int x0 = static_cast<int>(std::floor(x)) - 2, y0 = static_cast<int>(std::floor(y)) - 2;
    const int x1 = static_cast<int>(std::ceil(x + w)) + 2, y1 = static_cast<int>(std::ceil(y + h)) + 2;
    return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void Unite(SDL_Rect& into, const SDL_Rect& more) {
    if (more.w <= 0 || more.h <= 0) {
        return;
    }
    if (into.w <= 0 || into.h <= 0) {
        into = more;
        return;
    }
    SDL_UnionRect(&into, &more, &into);
}

int64_t Area(const SDL_Rect& r) {
    return static_cast<int64_t>(r.w) * r.h;
}

// The screen's pixels a clip command lets through: all of them for none, nothing for one that
// is empty (its commands are never drawn).
SDL_Rect ClipArea(const DrawOp& clip, const SDL_Rect& whole) {
    if (clip.rect.w <= 0) {
        return whole;
    }
    const SDL_Rect own{static_cast<int>(clip.rect.x), static_cast<int>(clip.rect.y),
                       static_cast<int>(clip.rect.w), static_cast<int>(clip.rect.h)};
    SDL_Rect through{0, 0, 0, 0};
    return SDL_IntersectRect(&own, &whole, &through) ? through : SDL_Rect{0, 0, 0, 0};
}

uint64_t HashOp(const DrawOp& op) {
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    const auto bits = [](float f) {
        uint32_t u = 0;
        std::memcpy(&u, &f, sizeof u);
        return static_cast<uint64_t>(u);
    };
    mix(static_cast<uint64_t>(op.kind) | static_cast<uint64_t>(op.flip) << 8 |
        static_cast<uint64_t>(op.color.r) << 16 | static_cast<uint64_t>(op.color.g) << 24 |
        static_cast<uint64_t>(op.color.b) << 32 | static_cast<uint64_t>(op.color.a) << 40);
    mix(reinterpret_cast<uintptr_t>(op.texture));
    mix(bits(op.rect.x) | bits(op.rect.y) << 32);
    mix(bits(op.rect.w) | bits(op.rect.h) << 32);
    mix(bits(op.angle));
    return h ^ (h >> 29);
}

// Changed areas closer than this are redrawn as one.
constexpr int NearChanges = 24;
// At most this many areas are redrawn apart; past it a new one joins the one it grows least.
constexpr size_t MostChangedAreas = 6;
}  // namespace

void SdlBackend::Impl::AddChanged(SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) {
        return;
    }
    const auto near = [](const SDL_Rect& a, const SDL_Rect& b) {
        return a.x < b.x + b.w + NearChanges && b.x < a.x + a.w + NearChanges && a.y < b.y + b.h + NearChanges &&
               b.y < a.y + a.h + NearChanges;
    };
    size_t into = changedAreas.size();
    for (size_t k = 0; k < changedAreas.size(); ++k) {
        if (near(changedAreas[k], r)) {
            into = k;
            break;
        }
    }
    if (into == changedAreas.size() && changedAreas.size() >= MostChangedAreas) {
        int64_t least = INT64_MAX;
        for (size_t k = 0; k < changedAreas.size(); ++k) {
            SDL_Rect u = changedAreas[k];
            Unite(u, r);
            if (Area(u) - Area(changedAreas[k]) < least) {
                least = Area(u) - Area(changedAreas[k]);
                into = k;
            }
        }
    }
    if (into == changedAreas.size()) {
        changedAreas.push_back(r);
        return;
    }
    Unite(changedAreas[into], r);
    // The grown area may now reach others: they become one, so no pixel is drawn twice.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t k = 0; k < changedAreas.size(); ++k) {
            if (k != into && near(changedAreas[k], changedAreas[into])) {
                Unite(changedAreas[into], changedAreas[k]);
                changedAreas[k] = changedAreas.back();
                changedAreas.pop_back();
                if (into == changedAreas.size()) {
                    into = k;
                }
                merged = true;
                break;
            }
        }
    }
}

// The parts of the screen that differ from the frame on screen; the whole screen when the
// frames cannot be compared command by command. The commands of both frames are matched in
// order, equal with equal (a burst or a pop-up that came or went leaves the rest matched);
// the ones left over, before or now, are redrawn where they draw, within the clip they stand
// under. The matched ones keep their pixels only under the same clips, so every clip must be
// matched.
void SdlBackend::Impl::ChangedAreas() {
    const SDL_Rect whole{0, 0, width, height};
    changedAreas.clear();
    const auto everything = [&] {
        changedAreas.assign(1, whole);
    };
    if (!frameValid || frameWidth != width || frameHeight != height || !SameColor(clearColor, shownClear)) {
        everything();
        return;
    }
    size_t first = 0;
    const size_t shorter = std::min(ops.size(), shownOps.size());
    while (first < shorter && ops[first] == shownOps[first]) {
        ++first;
    }
    size_t fromEnd = 0;  // equal commands at the ends of both lists, after the first run
    while (fromEnd < shorter - first && ops[ops.size() - 1 - fromEnd] == shownOps[shownOps.size() - 1 - fromEnd]) {
        ++fromEnd;
    }
    const size_t iEnd = ops.size() - fromEnd, jEnd = shownOps.size() - fromEnd;
    SDL_Rect clip = whole;  // the clip in effect, the same in both frames up to `first`
    for (size_t k = first; k-- > 0;) {
        if (ops[k].kind == DrawOp::Kind::Clip) {
            clip = ClipArea(ops[k], whole);
            break;
        }
    }
    const auto changedOp = [&](const DrawOp& op) {
        const SDL_Rect bounds = OpBounds(op);
        SDL_Rect seen{0, 0, 0, 0};
        if (SDL_IntersectRect(&bounds, &clip, &seen)) {
            AddChanged(seen);
        }
    };
    // The earliest place of each of the shown frame's changed commands, by value.
    size_t slots = 16;
    while (slots < 2 * (jEnd - first)) {
        slots *= 2;
    }
    const size_t mask = slots - 1;
    matchSlots.assign(slots, -1);
    for (size_t k = jEnd; k-- > first;) {
        size_t slot = HashOp(shownOps[k]) & mask;
        while (matchSlots[slot] >= 0 && !(shownOps[static_cast<size_t>(matchSlots[slot])] == shownOps[k])) {
            slot = (slot + 1) & mask;
        }
        matchSlots[slot] = static_cast<int32_t>(k);
    }
    size_t j = first;
    for (size_t i = first; i < iEnd; ++i) {
        const DrawOp& op = ops[i];
        size_t slot = HashOp(op) & mask;
        while (matchSlots[slot] >= 0 && !(shownOps[static_cast<size_t>(matchSlots[slot])] == op)) {
            slot = (slot + 1) & mask;
        }
        const int32_t at = matchSlots[slot];
        if (at >= 0 && static_cast<size_t>(at) >= j) {
            for (; j < static_cast<size_t>(at); ++j) {  // gone from the shown frame
                if (shownOps[j].kind == DrawOp::Kind::Clip) {
                    everything();  // a clip changed: what it lets through may differ anywhere
                    return;
                }
                changedOp(shownOps[j]);
            }
            ++j;
            if (op.kind == DrawOp::Kind::Clip) {
                clip = ClipArea(op, whole);
            }
            continue;
        }
        if (op.kind == DrawOp::Kind::Clip) {
            everything();
            return;
        }
        changedOp(op);
    }
    for (; j < jEnd; ++j) {
        if (shownOps[j].kind == DrawOp::Kind::Clip) {
            everything();
            return;
        }
        changedOp(shownOps[j]);
    }
}

// Draws the commands over `area` only: each clip of the frame is narrowed to it.
void SdlBackend::Impl::DrawArea(const SDL_Rect& area, size_t from, size_t to) {
    const SDL_Rect whole{0, 0, width, height};
    const bool everything = SDL_RectEquals(&area, &whole);
    SDL_RenderSetClipRect(renderer, everything ? nullptr : &area);
    if (from > 0) {
        SDL_RenderCopy(renderer, under, &area, &area);
    } else if (everything) {
        SDL_SetRenderDrawColor(renderer, clearColor.r, clearColor.g, clearColor.b, 255);
        SDL_RenderClear(renderer);
    } else {
        SDL_SetRenderDrawColor(renderer, clearColor.r, clearColor.g, clearColor.b, 255);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer, &area);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    }
    bool clippedAway = false;  // SDL takes an empty clip for none: such commands are skipped
    const auto setClip = [&](const DrawOp& op) {
        SDL_Rect clip = area;
        clippedAway = false;
        if (op.rect.w > 0) {
            const SDL_Rect own{static_cast<int>(op.rect.x), static_cast<int>(op.rect.y),
                               static_cast<int>(op.rect.w), static_cast<int>(op.rect.h)};
            clippedAway = !SDL_IntersectRect(&own, &area, &clip);
        }
        if (!clippedAway) {
            SDL_RenderSetClipRect(renderer, everything && op.rect.w <= 0 ? nullptr : &clip);
        }
    };
    for (size_t i = from; i-- > 0;) {
        if (ops[i].kind == DrawOp::Kind::Clip) {
            setClip(ops[i]);  // the clip the first command drawn here stands under
            break;
        }
    }
    for (size_t i = from; i < std::min(to, ops.size()); ++i) {
        const DrawOp& op = ops[i];
        if (op.kind == DrawOp::Kind::Clip) {
            setClip(op);
            continue;
        }
        if (clippedAway) {
            continue;
        }
        if (!everything) {
            const SDL_Rect bounds = OpBounds(op);
            if (!SDL_HasIntersection(&bounds, &area)) {
                continue;
            }
        }
        Execute(op);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
}

namespace {
// Frames a run of first commands must stay the same before it is drawn into a layer of its
// own, and the fewest commands worth one.
constexpr int SteadyFramesForUnder = 4;
constexpr size_t FewestUnderOps = 8;
}  // namespace

// Drawn in the window itself and read back: a texture and the window settle an edge through
// the centres of a row of pixels on different sides, so a layer drawn into a texture could
// differ by a row from what the window draws around it. Only where the layer's commands and
// the new run differ is it drawn and read again (a candy that began to move, a sweep's end),
// and there the window holds the layer alone until the frame is drawn over it.
void SdlBackend::Impl::UnderFromWindow() {
    const SDL_Rect whole{0, 0, width, height};
    size_t common = 0;
    bool some = !underHeld.empty() && SameColor(underHeldClear, clearColor);
    if (some) {
        const size_t shorter = std::min(underHeld.size(), steadyOps);
        while (common < shorter && underHeld[common] == ops[common]) {
            ++common;
        }
        const auto clipAmong = [](auto from, auto to) {
            return std::any_of(from, to, [](const DrawOp& op) { return op.kind == DrawOp::Kind::Clip; });
        };
        some = !clipAmong(underHeld.begin() + static_cast<std::ptrdiff_t>(common), underHeld.end()) &&
               !clipAmong(ops.begin() + static_cast<std::ptrdiff_t>(common),
                          ops.begin() + static_cast<std::ptrdiff_t>(steadyOps));
    }
    // The layer's areas to draw again, gathered apart from the frame's own.
    std::vector<SDL_Rect> frameAreas;
    frameAreas.swap(changedAreas);
    if (!some) {
        changedAreas.assign(1, whole);
    } else {
        const auto add = [&](const DrawOp& op) {
            const SDL_Rect bounds = OpBounds(op);
            SDL_Rect seen{0, 0, 0, 0};
            if (SDL_IntersectRect(&bounds, &whole, &seen)) {
                AddChanged(seen);
            }
        };
        std::for_each(underHeld.begin() + static_cast<std::ptrdiff_t>(common), underHeld.end(), add);
        std::for_each(ops.begin() + static_cast<std::ptrdiff_t>(common),
                      ops.begin() + static_cast<std::ptrdiff_t>(steadyOps), add);
    }
    std::vector<SDL_Rect> layerAreas;
    layerAreas.swap(changedAreas);
    changedAreas.swap(frameAreas);
    underHeld.clear();
    underOps.clear();
    bool read = true;
    for (const SDL_Rect& r : layerAreas) {
        DrawArea(r, 0, steadyOps);
        underPixels.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
        const int pitch = r.w * static_cast<int>(sizeof(Uint32));
        read = read && SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ARGB8888, underPixels.data(), pitch) == 0 &&
               SDL_UpdateTexture(under, &r, underPixels.data(), pitch) == 0;
        AddChanged(r);  // the window holds the layer alone there
    }
    if (read) {
        underHeld.assign(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(steadyOps));
        underHeldClear = clearColor;
        underOps = underHeld;
        underClear = clearColor;
    }
}

bool SdlBackend::Impl::UpdateUnder(bool straight) {
    if (!underOps.empty() &&
        (underOps.size() > ops.size() || !SameColor(underClear, clearColor) ||
         !std::equal(underOps.begin(), underOps.end(), ops.begin()))) {
        underOps.clear();
    }
    size_t equalRun = 0;
    if (frameValid && SameColor(clearColor, shownClear)) {
        const size_t shorter = std::min(ops.size(), shownOps.size());
        while (equalRun < shorter && ops[equalRun] == shownOps[equalRun]) {
            ++equalRun;
        }
    }
    steadyOps = steadyFrames == 0 ? equalRun : std::min(steadyOps, equalRun);
    steadyFrames = equalRun >= FewestUnderOps ? steadyFrames + 1 : 0;
    if (steadyFrames >= SteadyFramesForUnder && steadyOps > underOps.size() + FewestUnderOps) {
        if (!under) {
            under = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                      straight ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_TARGET, width,
                                      height);
            if (!under) {
                return false;
            }
            SDL_SetTextureBlendMode(under, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(under, SDL_ScaleModeNearest);
        }
        const SDL_Rect whole{0, 0, width, height};
        if (straight) {
            UnderFromWindow();
            steadyFrames = 0;
            return !underOps.empty();
        }
        // Drawn by the same commands over the same background as the picture, so a copy of
        // it is, pixel for pixel, what drawing them there would give.
        if (SDL_SetRenderTarget(renderer, under) == 0) {
            DrawArea(whole, 0, steadyOps);
            underOps.assign(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(steadyOps));
            underClear = clearColor;
        }
        steadyFrames = 0;
        SDL_SetRenderTarget(renderer, drawTarget);
    }
    return !underOps.empty();
}

// The picture is kept in a texture of its own: a frame redraws only the areas that changed
// there (a pulsing hint, a ticking clock), then copies the picture to the window. A window
// that keeps its pixels from frame to frame is its own copy of the picture: drawn straight
// into, with no texture and no copy between, and every pixel of it by the same commands.
void SdlBackend::Impl::DrawFrame() {
    const bool straight = windowKeeps && framesSupported;
    const bool resized = frameWidth != width || frameHeight != height;
    if (framesSupported && (resized || (!straight && !frame))) {
        if (frame) {
            SDL_DestroyTexture(frame);
            frame = nullptr;
        }
        if (!straight) {
            frame = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width,
                                      height);
            if (frame) {
                SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
            }
        }
        frameWidth = width;
        frameHeight = height;
        frameValid = false;
        if (under) {
            SDL_DestroyTexture(under);
            under = nullptr;
        }
        underOps.clear();
        underHeld.clear();
        steadyFrames = 0;
    }
    drawTarget = straight ? nullptr : frame;
    if (!framesSupported || (!straight && !frame) || SDL_SetRenderTarget(renderer, drawTarget) != 0) {
        if (framesSupported) {
            Log::Warning("The renderer cannot draw into a texture; every frame is drawn whole");
            framesSupported = false;
        }
        SDL_SetRenderTarget(renderer, nullptr);
        DrawArea(SDL_Rect{0, 0, width, height});
        windowHoldsFrame = false;
        redrawnShare = 1;
        return;
    }
    if (straight && !windowHoldsFrame) {
        frameValid = false;  // the window lost its pixels or is new: drawn whole
    }
    ChangedAreas();
    int64_t redrawn = 0;
    for (const SDL_Rect& r : changedAreas) {
        redrawn += Area(r);
    }
    redrawnShare = static_cast<double>(redrawn) / (static_cast<double>(width) * height);
    const bool fromUnder = UpdateUnder(straight);
    for (const SDL_Rect& r : changedAreas) {
        DrawArea(r, fromUnder ? underOps.size() : 0);
    }
    frameValid = true;
    if (straight) {
        windowHoldsFrame = true;
        return;
    }
    SDL_SetRenderTarget(renderer, nullptr);
    SDL_RenderCopy(renderer, frame, nullptr, nullptr);
}

void SdlBackend::Render(Engine& /*engine*/) {
    if (impl->minimized && impl->screenshotPath.empty()) {
        return;
    }
    impl->ops.clear();
    impl->textDraws.clear();
    impl->DrawSprites();
    impl->PushClip(nullptr);
    impl->DrawParticles();
    impl->DrawCanvases();
    impl->DrawGui();
    if (Time::FrameCount() % 60 == 0) {
        impl->EvictTexts();
    }
    // A frame the same as the one on screen is not drawn: a still screen costs the walk that
    // wrote its commands down, not a redraw.
    impl->drewLastFrame = impl->mustDraw || !impl->screenshotPath.empty() ||
                          !SameColor(impl->clearColor, impl->shownClear) || impl->ops != impl->shownOps;
    if (!impl->drewLastFrame) {
        return;
    }
    if (impl->mustDraw) {
        impl->windowHoldsFrame = false;  // the window may have lost its pixels or changed size
    }
    impl->DrawFrame();
    if (!impl->screenshotPath.empty()) {
        impl->SaveScreenshot();
    }
    SDL_RenderPresent(impl->renderer);
    ++impl->framesDrawn;
    impl->mustDraw = false;
    std::swap(impl->ops, impl->shownOps);
    std::swap(impl->textDraws, impl->shownTextDraws);
    impl->shownClear = impl->clearColor;
    if (impl->flushFrame && impl->fenceSync && impl->clientWaitSync && impl->deleteSync) {
        // Each frame is handed over with a mark; the one handed over `FramesInFlight` frames
        // ago is waited for (a second at most), so the drawing threads always have the next
        // frames to draw instead of running dry at every wait.
        SDL_RenderFlush(impl->renderer);
        impl->flushFrame();
        constexpr unsigned SyncGpuCommandsComplete = 0x9117, SyncFlushCommands = 0x1;
        void*& slot = impl->fences[static_cast<size_t>(impl->framesDrawn % FramesInFlight)];
        if (slot) {
            impl->clientWaitSync(slot, SyncFlushCommands, 1000000000ull);
            impl->deleteSync(slot);
        }
        slot = impl->fenceSync(SyncGpuCommandsComplete, 0);
    } else if (impl->flushFrame && impl->finishFrame) {
        // Handed over each frame so drawing overlaps the next frame's work; waited for every
        // few frames so that no more than those stay in flight.
        SDL_RenderFlush(impl->renderer);
        if (impl->framesDrawn % FramesInFlight == 0) {
            impl->finishFrame();
        } else {
            impl->flushFrame();
        }
    }
    if (impl->framesDrawn == 1) {
        // The window appears with its first picture in it, not black while start-up goes on.
        SDL_ShowWindow(impl->window);
        impl->mustDraw = true;
    }
}

bool SdlBackend::DrewLastFrame() const {
    return impl->drewLastFrame;
}

int64_t SdlBackend::FramesDrawn() const {
    return impl->framesDrawn;
}

double SdlBackend::RedrawnShare() const {
    return impl->redrawnShare;
}

double SdlBackend::RefreshSeconds() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(impl->window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        return 1.0 / mode.refresh_rate;
    }
    return 1.0 / 60;
}

}  // namespace Lumo
