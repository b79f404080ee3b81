#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Backend.h"
#include "engine/Math.h"
#include "engine/WindowPlacement.h"

namespace Lumo {

struct SdlOptions {
    // The window's size in points; on a high-DPI display it has more pixels than that.
    int width = 540;
    int height = 960;
    // Where it stands (centred when not positioned) and whether it opens full screen; kept on
    // a display that exists.
    bool positioned = false;
    int x = 0;
    int y = 0;
    int display = 0;
    bool fullscreen = false;
    // Pixels per point where the video driver cannot tell (SDL's offscreen driver, X11): the
    // window then has this many pixels per point, as a high-DPI display would. 0: the driver's.
    float pixelScale = 0;
    std::string title = "Fondant";
    // Insets in pixels (left, top, right, bottom) that the safe area leaves out, as a phone
    // with a notch would.
    float safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
    bool vsync = true;
    bool audio = true;
    bool recordTextDraws = false;  // tests: keep TextDraws() of each frame
    // Tests: keep the picture in a texture and copy it to the window, as on a real display,
    // even where the window keeps its pixels (the offscreen driver).
    bool pictureInTexture = false;
};

// A window on SDL2: sprites through the main camera by sorting order, canvases above them,
// the immediate-mode pass on top; mouse and keyboard in; sound out. Runs on SDL's offscreen
// video driver too (SDL_VIDEODRIVER=offscreen), which is how screenshots work without a display.
class SdlBackend : public Backend {
public:
    // Throws std::runtime_error when SDL cannot open a window.
    explicit SdlBackend(SdlOptions options = {});
    ~SdlBackend() override;

    const char* Name() const override { return "sdl"; }
    void PollEvents(Engine& engine) override;
    void Render(Engine& engine) override;

    // The next Render saves what it drew as a PNG.
    void RequestScreenshot(std::string path);
    // Result of the last screenshot: empty when it was written, else what went wrong.
    const std::string& ScreenshotError() const;
    bool ScreenshotDone() const;
    void ToggleFullscreen();
    bool Fullscreen() const;
    // The window as it stands now, for the next start: size and position in points as they
    // were out of full screen, its display, and whether it is full screen.
    WindowPlacement Placement() const;
    // Pixels per point of the window (2 on a high-DPI display or with pixelScale 2).
    float PixelDensity() const;

    // With recordTextDraws, one line of text of the last frame drawn: how tall it stands on screen and how tall its
    // texture was rasterised; the two are equal when text is drawn at its full pixel size.
    struct TextDraw {
        std::string text;
        int pixelSize = 0;
        float drawnHeight = 0;
        int rasterHeight = 0;
    };
    std::vector<TextDraw> TextDraws() const;

    // A message in a small window of its own, with an OK button; waits until it is closed.
    // False when no window can be shown (no display).
    static bool ShowMessage(const std::string& title, const std::string& text);

    // Whether the last Render drew and presented a picture; a frame the same as the one on
    // screen is not drawn again.
    bool DrewLastFrame() const;
    int64_t FramesDrawn() const;
    // The share of the window's pixels the last drawn frame redrew (1: the whole picture).
    double RedrawnShare() const;
    // Seconds between two refreshes of the window's display (1/60 when it cannot tell).
    double RefreshSeconds() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl;
};

}  // namespace Lumo
