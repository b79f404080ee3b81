#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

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

struct SdlTexture {
    SDL_Texture* texture = nullptr;
    int width = 0;
    int height = 0;
    int64_t lastUsed = 0;
};

struct SdlBackend::Impl {
    SdlOptions options;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool fullscreen = false;
    int windowedWidth = 0;  // the window's size before it went full screen
    int windowedHeight = 0;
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
    // On a window that is never shown (SDL's offscreen driver) a GL swap hands nothing to the
    // driver, so each frame's commands would pile up; these hand them over and wait for them.
    void (*flushFrame)() = nullptr;
    void (*finishFrame)() = nullptr;

    void UpdateScreenSize();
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
    float ToSdlY(float y) const { return static_cast<float>(height) - y; }
};

}  // namespace Lumo
