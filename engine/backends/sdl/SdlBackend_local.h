#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "SdlAudio.h"
#include "SdlBackend.h"
#include "engine/ui/CanvasWalk.h"

namespace Lumo {

class Engine;

// Whether the window's desktop has a window manager to make a window full screen. Without one
// on X11 SDL asks nobody, believes the window took the screen's size, and draws a layout that
// size into the unchanged window. True wherever it cannot tell.
bool HasWindowManager(SDL_Window* window);

struct SdlTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int64_t lastUsed = 0;
};

// One drawing command of a frame. A frame is first written down as a list of these, so that a
// frame the same as the one on screen is not drawn at all, and one that differs in a few
// commands is redrawn only where they draw.
struct DrawOp {
    enum class Kind : uint8_t { Copy, CopyEx, Fill, Outline, Clip };
    Kind kind = Kind::Fill;
    uint8_t flip = 0;
    SDL_Color color{255, 255, 255, 255};
    SDL_Texture* texture = nullptr;
    SDL_FRect rect{};  // the destination; for Clip the clip rectangle, none when empty
    float angle = 0;
    bool operator==(const DrawOp& other) const;
};

struct SdlBackend::Impl {
    SdlOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool fullscreen = false;
    bool selfFullscreen = false;  // full screen by our own size and place: no window manager
    int windowedWidth = 0;  // the window's size (SDL's units) and place before it went full screen
    int windowedHeight = 0;
    int windowedX = 0;
    int windowedY = 0;
    // Pixels per point reported to the layout, and pixels per unit of SDL's window coordinates
    // (what pointer events come in): both 2 on a real high-DPI display; with an emulated scale
    // the window itself has the pixels, so its coordinates already are pixels.
    float density = 1;
    float emulatedDensity = 0;  // SdlOptions::pixelScale where the driver could not tell
    float pointerScaleX = 1;
    float pointerScaleY = 1;
    bool minimized = false;
    int width = 0;
    int height = 0;

    std::unordered_map<std::string, SdlTexture> sprites;      // by sprite name; null texture: missing
    std::map<int, TTF_Font*> fonts;                           // by pixel size
    std::map<std::pair<std::string, int>, SdlTexture> texts;  // rendered lines, white
    SDL_Texture* dot = nullptr;                               // particles
    SdlAudio audio;
    bool audioOpen = false;

    std::string screenshotPath;
    std::string screenshotError;
    bool screenshotDone = false;

    std::vector<UI::GraphicEntry> graphics;  // reused each frame

    std::vector<DrawOp> ops;       // this frame's, being written
    SDL_Color clearColor{};        // this frame's background
    std::vector<DrawOp> shownOps;  // the frame on screen
    SDL_Color shownClear{};
    bool mustDraw = true;  // the window's contents were lost or changed size
    bool drewLastFrame = false;
    int64_t framesDrawn = 0;
    std::vector<SDL_Rect> changedAreas;  // this frame's, apart; kept to reuse
    std::vector<int32_t> matchSlots;     // the shown frame's commands by value, kept to reuse
    double redrawnShare = 0;  // of the last frame drawn

    // The picture as last drawn, kept in a texture: the next frame redraws what changed.
    SDL_Texture* frame = nullptr;
    int frameWidth = 0;
    int frameHeight = 0;
    bool frameValid = false;
    bool framesSupported = false;
    // Whether the window keeps its pixels from one frame to the next (the offscreen driver's
    // buffer, which a swap leaves as it is), and whether it holds the picture as of the last
    // frame drawn: then the next one is drawn straight into it, only where it changed.
    bool windowKeeps = false;
    bool windowHoldsFrame = false;
    SDL_Texture* drawTarget = nullptr;  // where this frame is drawn: `frame`, or the window itself
    // The layers under everything that moves (the background, the board's frame and cells,
    // the panels): the first commands of the frame, once they have stayed the same for a few
    // frames, are drawn into `under`, so a redrawn area starts from a copy of them
    // instead of drawing them again. `underOps` are the commands it holds, none when unusable.
    SDL_Texture* under = nullptr;
    std::vector<DrawOp> underOps;
    // Drawn straight into the window: the commands whose pixels `under` holds, usable or not.
    std::vector<DrawOp> underHeld;
    SDL_Color underHeldClear{};
    std::vector<Uint32> underPixels;  // the window's pixels read back for `under`, kept to reuse
    SDL_Color underClear{};
    size_t steadyOps = 0;  // the shortest equal first run over the last `steadyFrames` frames
    int steadyFrames = 0;
    // On a window that is never shown (SDL's offscreen driver) a GL swap hands nothing to the
    // driver, so each frame's commands would pile up; these hand them over and wait for them.
    void (*flushFrame)() = nullptr;
    void (*finishFrame)() = nullptr;
    // Where the driver has them, marks to wait for one frame's drawing instead of all of it.
    void* (*fenceSync)(unsigned condition, unsigned flags) = nullptr;
    unsigned (*clientWaitSync)(void* fence, unsigned flags, uint64_t timeoutNs) = nullptr;
    void (*deleteSync)(void* fence) = nullptr;
    std::array<void*, 3> fences{};  // by frame drawn, FramesInFlight of them

    // Open game controllers by SDL's instance id.
    std::map<SDL_JoystickID, SDL_GameController*> pads;
    bool padsOpen = false;

    void UpdateScreenSize();
    Vec2 PointerPixels(int x, int y) const;
    std::vector<SdlBackend::TextDraw> textDraws;  // this frame's, being written
    std::vector<SdlBackend::TextDraw> shownTextDraws;
    SdlTexture* Sprite(const std::string& name);
    TTF_Font* Font(int pixelSize);
    SdlTexture* TextLine(const std::string& text, int pixelSize);
    void EvictTexts();
    void SaveScreenshot();

    // SdlBackend_Draw.cpp
    void DrawSprites();
    void DrawParticles();
    void DrawCanvases();
    void DrawGui();
    void DrawTextAt(const std::string& text, int pixelSize, float left, float top, SDL_Color color);
    void FillRect(const Rect& screenRect, Color color);
    void PushCopy(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color color);
    void PushOutline(const SDL_FRect& rect, SDL_Color color);
    void PushClip(const SDL_Rect* clip);
    void Execute(const DrawOp& op);
    // SdlBackend_Pad.cpp
    void OpenPads();
    void ClosePads();
    // True when the event was a game controller's (handled or not).
    bool HandlePadEvent(const SDL_Event& e);
    // SdlBackend.cpp
    void DrawFrame();
    // Fills `changedAreas` with where this frame's commands differ from the ones on screen.
    void ChangedAreas();
    void AddChanged(SDL_Rect area);
    // Draws the commands from `from` up to `to` over `area` only: over a copy of `under` when
    // `from` is past the commands it holds, else over the background colour.
    void DrawArea(const SDL_Rect& area, size_t from = 0, size_t to = SIZE_MAX);
    // Keeps `under` true to this frame's first commands, and makes it anew once a longer run
    // of them has rested. False when there is none to draw from. `straight`: the window is
    // drawn straight into, and the layer is drawn there and read back (UnderFromWindow).
    bool UpdateUnder(bool straight);
    void UnderFromWindow();
    float ToSdlY(float y) const { return static_cast<float>(height) - y; }
};

}  // namespace Lumo
