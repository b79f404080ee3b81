/*
 * Turns one frame into a list of DrawOps: sprites, particles, canvas graphics and the
 * immediate-mode GUI each append to ops, and Execute replays a single op through the SDL renderer.
 * Recording is kept apart from drawing, and operator== can tell whether two recorded ops match.
 * List order is painting order, so a later op covers an earlier one, and a Clip op governs those
 * behind it until the next Clip. World, canvas and FillRect coordinates have y pointing up while
 * an op's rect is in SDL pixels with y pointing down; ToSdlY joins the two.
 */
#include <algorithm>
#include <cmath>

#include "SdlBackend_local.h"
#include "SdlLooks.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/SpriteRenderer.h"
#include "engine/Time.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Lumo {

namespace {

// Clamps before scaling, so a colour above 1 or below 0 cannot wrap around in the byte: 1.5 gives
// 255, -0.2 gives 0, and 0.5 (127.5) rounds to 128.
Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Adds the local rotations up the parent chain, in degrees: a child at 30 under a parent at 90
// gives 120. A null object gives 0.
float WorldRotation(const Object* o) {
    float degrees = 0;
    for (; o; o = o->Parent()) {
        degrees += o->LocalRotation();
    }
    return degrees;
}

SDL_Color ColorBytes(Color c) {
    return SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

}  // namespace

// Floats are compared exactly, so the smallest move makes two ops differ. The texture is compared
// by pointer: new pixels inside the same SDL_Texture do not show up here.
bool DrawOp::operator==(const DrawOp& o) const {
    return kind == o.kind && flip == o.flip && color.r == o.color.r && color.g == o.color.g &&
           color.b == o.color.b && color.a == o.color.a && texture == o.texture && rect.x == o.rect.x &&
           rect.y == o.rect.y && rect.w == o.rect.w && rect.h == o.rect.h && angle == o.angle;
}

void SdlBackend::Impl::FillRect(const Rect& r, Color c) {
    DrawOp op;
    op.kind = DrawOp::Kind::Fill;
    op.color = SDL_Color{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
    // SDL wants the top edge, which is r.y + r.height while y points up.
    op.rect = SDL_FRect{r.x, ToSdlY(r.y + r.height), r.width, r.height};
    ops.push_back(op);
}

// dst is already in SDL's space, unlike the Rect that FillRect takes.
void SdlBackend::Impl::PushCopy(SDL_Texture* texture, const SDL_FRect& dst, SDL_Color color) {
    DrawOp op;
    op.kind = DrawOp::Kind::Copy;
    op.texture = texture;
    op.rect = dst;
    op.color = color;
    ops.push_back(op);
}

void SdlBackend::Impl::PushOutline(const SDL_FRect& rect, SDL_Color color) {
    DrawOp op;
    op.kind = DrawOp::Kind::Outline;
    op.rect = rect;
    op.color = color;
    ops.push_back(op);
}

void SdlBackend::Impl::PushClip(const SDL_Rect* clip) {
    DrawOp op;
    op.kind = DrawOp::Kind::Clip;
    // A null clip leaves the op's rect at its default; Execute lifts the clip for a width that is
    // not above 0.
    if (clip) {
        op.rect = SDL_FRect{static_cast<float>(clip->x), static_cast<float>(clip->y),
                            static_cast<float>(clip->w), static_cast<float>(clip->h)};
    }
    ops.push_back(op);
}

void SdlBackend::Impl::Execute(const DrawOp& op) {
    switch (op.kind) {
        case DrawOp::Kind::Copy:
        case DrawOp::Kind::CopyEx:
            // Colour and alpha modulation are state kept on the texture, and one texture can serve
            // many ops with different tints, so both are set before each copy.
            SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
            SDL_SetTextureAlphaMod(op.texture, op.color.a);
            if (op.kind == DrawOp::Kind::Copy) {
                SDL_RenderCopyF(renderer, op.texture, nullptr, &op.rect);
            } else {
                // The null centre makes SDL turn the picture about the middle of its rect; angle
                // is in degrees, clockwise.
                SDL_RenderCopyExF(renderer, op.texture, nullptr, &op.rect, op.angle, nullptr,
                                  static_cast<SDL_RendererFlip>(op.flip));
            }
            break;
        case DrawOp::Kind::Fill:
            SDL_SetRenderDrawColor(renderer, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderFillRectF(renderer, &op.rect);
            break;
        case DrawOp::Kind::Outline:
            SDL_SetRenderDrawColor(renderer, op.color.r, op.color.g, op.color.b, op.color.a);
            SDL_RenderDrawRectF(renderer, &op.rect);
            break;
        case DrawOp::Kind::Clip:
            if (op.rect.w > 0) {
                const SDL_Rect clip{static_cast<int>(op.rect.x), static_cast<int>(op.rect.y),
                                    static_cast<int>(op.rect.w), static_cast<int>(op.rect.h)};
                SDL_RenderSetClipRect(renderer, &clip);
            } else {
                SDL_RenderSetClipRect(renderer, nullptr);
            }
            break;
    }
}

void SdlBackend::Impl::DrawSprites() {
    Camera* camera = Camera::Main();
    const Color bg = camera ? camera->backgroundColor : Color{0.13f, 0.10f, 0.18f, 1};
    // Set before the camera check, so the frame has a background colour even when there is no
    // camera. Its alpha is always opaque.
    clearColor = SDL_Color{ToByte(bg.r), ToByte(bg.g), ToByte(bg.b), 255};
    if (!camera) {
        return;
    }
    if (camera->clipRect.width > 0 && camera->clipRect.height > 0) {
        const Rect& c = camera->clipRect;
        // Position rounds down and size rounds up to whole pixels. A clip 0.3 pixels wide thus
        // becomes 1 wide and not 0, which Execute would take as no clip at all.
        const SDL_Rect clip{static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(ToSdlY(c.YMax()))),
                            static_cast<int>(std::ceil(c.width)), static_cast<int>(std::ceil(c.height))};
        PushClip(&clip);
    }
    std::vector<SpriteRenderer*> list = Object::FindObjectsOfType<SpriteRenderer>();
    std::erase_if(list, [](const SpriteRenderer* s) { return !s->Enabled() || s->color.a <= 0; });
    // The stable sort keeps sprites of equal sortingOrder in the order they were found; an
    // unstable one could swap overlapping sprites.
    std::stable_sort(list.begin(), list.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    // The lower bound avoids dividing by zero. With 0.01 units per pixel, one unit covers 100
    // pixels.
    const float pixelsPerUnit = 1.0f / std::max(1e-6f, camera->UnitsPerPixel());
    // Read once, so all animated sprites of the frame are posed for the same instant.
    const double now = Time::Now();
    for (const SpriteRenderer* s : list) {
        const Object* o = s->GetObject();
        SpriteLook look;
        if (const Animator* animator = o->GetComponent<Animator>(); animator && animator->Enabled()) {
            look = LookOf(*animator, now);
        }
        const float alpha = s->color.a * look.alpha;
        // 0.004 is about 1/255, so what is skipped would reach the screen with an alpha byte of 1
        // at most. A look scaled to nothing is skipped as well.
        if (alpha <= 0.004f || look.scaleX <= 0 || look.scaleY <= 0) {
            continue;
        }
        const Vec3 scale = o->LossyScale();
        // Size uses the absolute scale; the sign is turned into a flip further down. A size of 2
        // at scale -1 and 100 pixels per unit is 200 pixels wide, mirrored.
        const float w = s->size.x * std::abs(scale.x) * look.scaleX * pixelsPerUnit;
        const float h = s->size.y * std::abs(scale.y) * look.scaleY * pixelsPerUnit;
        Vec3 centre = o->Position();
        // offsetY is a share of the sprite's unanimated height: 0.1 on a sprite 2 units high lifts
        // it by 0.2 units.
        centre.y += look.offsetY * s->size.y * std::abs(scale.y);
        const Vec3 screen = camera->WorldToScreenPoint(centre);
        // drawOffset is in screen pixels with y up, so it is added before ToSdlY; half the size
        // then leads from the centre to the top left corner.
        const SDL_FRect dst{screen.x + camera->drawOffset.x - w / 2,
                            ToSdlY(screen.y + camera->drawOffset.y) - h / 2, w, h};
        // Sprites wholly outside the window add no op, so their movement out there leaves the list
        // unchanged.
        if (dst.x > static_cast<float>(width) || dst.y > static_cast<float>(height) || dst.x + w < 0 ||
            dst.y + h < 0) {
            continue;
        }
        const Color c{s->color.r, s->color.g, s->color.b, alpha};
        SdlTexture* texture = s->sprite.empty() ? nullptr : Sprite(s->sprite);
        if (!texture) {
            // Without a texture the sprite becomes a plain, unrotated rectangle in its own colour.
            // dst is already in SDL's space, so its bottom edge is converted back to the y-up Rect
            // that FillRect expects.
            FillRect(Rect{dst.x, ToSdlY(dst.y + h), w, h}, c);
            continue;
        }
        const int flip = (scale.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (scale.y < 0 ? SDL_FLIP_VERTICAL : 0);
        DrawOp op;
        op.kind = DrawOp::Kind::CopyEx;
        op.texture = texture->texture;
        op.rect = dst;
        op.color = ColorBytes(c);
        // World angles grow counter-clockwise with y up, while SDL turns clockwise, hence the
        // minus sign.
        op.angle = -WorldRotation(o);
        op.flip = static_cast<uint8_t>(flip);
        ops.push_back(op);
    }
}

// No particle is stored between frames: each piece's place, size and tint follow from the time
// since the burst started, its index and the object's serial. The same moment therefore always
// gives the same ops.
void SdlBackend::Impl::DrawParticles() {
    Camera* camera = Camera::Main();
    if (!camera || !dot) {
        return;
    }
    const float pixelsPerUnit = 1.0f / std::max(1e-6f, camera->UnitsPerPixel());
    for (const ParticleSystem* p : Object::FindObjectsOfType<ParticleSystem>()) {
        if (!p->Enabled() || !p->IsPlaying()) {
            continue;
        }
        const float t = std::clamp(
            static_cast<float>((Time::Now() - p->StartTime()) / std::max(0.01f, p->duration)), 0.0f, 1.0f);
        // Fast at first, then slowing: halfway through the duration the pieces have covered 0.75
        // of their reach.
        const float eased = 1 - (1 - t) * (1 - t);
        const Vec3 centre = p->GetObject()->Position();
        // Each burst turns by its object's serial, so neighbouring bursts do not look stamped.
        const uint64_t serial = p->GetObject()->Serial();
        // Degrees to radians: serial 370 leaves 10 degrees, about 0.17.
        const float turn = static_cast<float>(serial % 360) * 0.01745f;
        SDL_Texture* piece = dot;
        if (!p->sprite.empty()) {
            if (SdlTexture* texture = Sprite(p->sprite)) {
                piece = texture->texture;
            }
        }
        // Fades slowly at first and is gone at the end: t 0.5 keeps 0.75 of the alpha, t 1 keeps
        // none.
        const SDL_Color tint = ColorBytes(Color{p->color.r, p->color.g, p->color.b, p->color.a * (1 - t * t)});
        const int count = std::max(1, p->count);
        for (int i = 0; i < count; ++i) {
            const float angle = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
            // Pieces fly unevenly far: a fixed pattern by index, the same every frame.
            const float spread = 0.65f + 0.35f * static_cast<float>((i * 7 + serial) % 5) / 4.0f;
            const float reach = p->reach * eased * spread;
            const Vec3 world{centre.x + std::cos(angle) * reach,
                             centre.y + std::sin(angle) * reach - p->gravity * t * t, centre.z};
            const Vec3 screen = camera->WorldToScreenPoint(world);
            const float size = p->pieceSize * (1 - 0.6f * t) * pixelsPerUnit;
            DrawOp op;
            op.kind = DrawOp::Kind::CopyEx;
            op.texture = piece;
            op.color = tint;
            op.rect = SDL_FRect{screen.x + camera->drawOffset.x - size / 2,
                                ToSdlY(screen.y + camera->drawOffset.y) - size / 2, size, size};
            // A piece starts turned by its direction of flight, converted to degrees. spin counts
            // full turns over the duration, and odd pieces turn the other way.
            op.angle = angle * 57.29578f + 360.0f * p->spin * t * (i % 2 == 0 ? 1.0f : -1.0f);
            ops.push_back(op);
        }
    }
}

void SdlBackend::Impl::DrawTextAt(const std::string& text, int pixelSize, float left, float top,
                                  SDL_Color color) {
    SdlTexture* line = TextLine(text, pixelSize);
    if (!line) {
        return;
    }
    // Whole-pixel corners and the texture's own size copy the line pixel for pixel; a fractional
    // position would blur the glyphs.
    const SDL_FRect dst{std::round(left), std::round(top), static_cast<float>(line->width),
                        static_cast<float>(line->height)};
    PushCopy(line->texture, dst, color);
    if (options.recordTextDraws) {
        textDraws.push_back({text, pixelSize, dst.h, line->height});
    }
}

void SdlBackend::Impl::DrawCanvases() {
    UI::CollectGraphics(graphics);
    for (const UI::GraphicEntry& e : graphics) {
        Color c = Multiply(e.graphic->color, e.graphic->tint);
        c.a *= e.alpha;
        if (c.a <= 0.004f) {
            continue;
        }
        if (const auto* image = dynamic_cast<const UI::Image*>(e.graphic)) {
            Rect r = e.screenRect;
            SdlTexture* texture = image->sprite.empty() ? nullptr : Sprite(image->sprite);
            if (!texture) {
                FillRect(r, c);
                continue;
            }
            if (image->preserveAspect && texture->width > 0 && texture->height > 0) {
                const float aspect = static_cast<float>(texture->width) / static_cast<float>(texture->height);
                // Fits the picture inside the rect and centres it. A 200 by 100 texture in a 100
                // by 100 rect has aspect 2, so it is drawn 100 by 50 with 25 pixels free above and
                // below.
                const float w = std::min(r.width, r.height * aspect), h = w / aspect;
                r = Rect{r.x + (r.width - w) / 2, r.y + (r.height - h) / 2, w, h};
            }
            const SDL_FRect dst{r.x, ToSdlY(r.y + r.height), r.width, r.height};
            PushCopy(texture->texture, dst, ColorBytes(c));
        } else if (const auto* text = dynamic_cast<const UI::Text*>(e.graphic)) {
            const float scale = std::abs(e.frame.scale.y);
            const float drawnSize = text->DrawnSize();
            // Rasterised at the size it stands on screen, so no line is a stretched bitmap.
            const int pixelSize = static_cast<int>(std::lround(drawnSize * scale));
            if (pixelSize < 2) {
                continue;
            }
            const SDL_Color sc{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
            const float lineHeight = text->LineHeight();
            const Rect& local = e.frame.rect;
            const std::vector<UI::Text::Line> lines = text->Layout();
            for (const UI::Text::Line& line : lines) {
                // line.y is the line's lower edge in the text's local space; adding lineHeight
                // gives the top, which DrawTextAt needs.
                const Vec2 topLeft = e.frame.ToScreen({local.x + line.x, local.y + line.y + lineHeight});
                DrawTextAt(line.text, pixelSize, topLeft.x, ToSdlY(topLeft.y), sc);
            }
            // The caret shows for the first half of each real second. It stands inside the text
            // only for a single line with a caretPosition of 0 or more; otherwise it follows the
            // last line, or, with no lines, stands at the left edge or in the middle.
            if (text->showCaret && std::fmod(Time::RealtimeSinceStartup(), 1.0) < 0.5) {
                float x = local.x, y = local.y + (local.height - lineHeight) / 2;
                if (!lines.empty() && text->caretPosition >= 0 && lines.size() == 1) {
                    const UI::Text::Line& line = lines.front();
                    // caretPosition indexes bytes of the string and is capped at its length, so 10
                    // in "abc" puts the caret after the c, and substr stays in range.
                    const size_t at = std::min(static_cast<size_t>(text->caretPosition), line.text.size());
                    x = local.x + line.x +
                        UI::FontMetrics::Width(std::string_view(line.text).substr(0, at), drawnSize);
                    y = local.y + line.y;
                } else if (!lines.empty()) {
                    x = local.x + lines.back().x + lines.back().width;
                    y = local.y + lines.back().y;
                } else if (static_cast<int>(text->alignment) % 3 == 1) {
                    x = local.x + local.width / 2;
                }
                const Vec2 bottom = e.frame.ToScreen({x, y});
                // The caret scales with the text but is at least one pixel wide, so it does not
                // vanish on a small canvas.
                FillRect(Rect{bottom.x + 1, bottom.y, std::max(1.0f, 2 * scale), lineHeight * scale}, c);
            }
        }
    }
}

// Commands are drawn in the order they were issued. Their areas have a top left origin, so
// outlines and text use them directly, and only FillRect needs them turned by GuiToScreen.
void SdlBackend::Impl::DrawGui() {
    const std::vector<UI::Gui::Command>& commands = UI::Gui::Commands();
    if (commands.empty()) {
        return;
    }
    const int pixelSize = static_cast<int>(UI::Gui::FontSize);
    const float lineHeight = UI::FontMetrics::LineHeight(UI::Gui::FontSize);
    const SDL_Color white{240, 240, 240, 255};
    for (const UI::Gui::Command& cmd : commands) {
        const Rect& a = cmd.area;  // GUI space: top-left origin, the same as SDL's
        const float textWidth = UI::FontMetrics::Width(cmd.text, UI::Gui::FontSize);
        switch (cmd.kind) {
            case UI::Gui::Command::Kind::Box: {
                FillRect(UI::Gui::GuiToScreen(a), Color{0.08f, 0.08f, 0.1f, 0.88f});
                PushOutline(SDL_FRect{a.x, a.y, a.width, a.height}, SDL_Color{120, 120, 130, 255});
                if (!cmd.text.empty()) {
                    DrawTextAt(cmd.text, pixelSize, a.x + (a.width - textWidth) / 2, a.y + 4, white);
                }
                break;
            }
            case UI::Gui::Command::Kind::Label:
                DrawTextAt(cmd.text, pixelSize, a.x, a.y + (a.height - lineHeight) / 2, white);
                break;
            case UI::Gui::Command::Kind::Button: {
                // A pressed button is darker than one at rest.
                const float shade = cmd.pressed ? 0.22f : 0.34f;
                FillRect(UI::Gui::GuiToScreen(a), Color{shade, shade, shade + 0.04f, 1});
                PushOutline(SDL_FRect{a.x, a.y, a.width, a.height}, SDL_Color{150, 150, 160, 255});
                DrawTextAt(cmd.text, pixelSize, a.x + (a.width - textWidth) / 2,
                           a.y + (a.height - lineHeight) / 2, white);
                break;
            }
        }
    }
}

}  // namespace Lumo
