#include "Text.h"

#include <algorithm>
#include <cmath>

#include "FontMetrics.h"
#include "RectTransform.h"
#include "engine/Input.h"

namespace Lumo::UI {

namespace {

float gSizeScale = 1;
float gMinimumPoints = 0;
uint64_t gGeneration = 1;  // moves on whenever a setting above changes
constexpr int FitSteps = 8;

// Breaks one paragraph greedily at spaces; a word wider than the line is broken between
// characters so nothing spills out of the rectangle.
void WrapParagraph(std::string_view para, float width, float size, std::vector<std::string>& out) {
    std::string line;
    float lineWidth = 0;
    size_t pos = 0;
    while (pos < para.size()) {
        // Next word, with the spaces before it.
        size_t wordStart = pos;
        while (wordStart < para.size() && para[wordStart] == ' ') {
            ++wordStart;
        }
        size_t wordEnd = wordStart;
        while (wordEnd < para.size() && para[wordEnd] != ' ') {
            ++wordEnd;
        }
        const std::string_view spaces = para.substr(pos, wordStart - pos);
        const std::string_view word = para.substr(wordStart, wordEnd - wordStart);
        pos = wordEnd;
        const float spacesWidth = FontMetrics::Width(spaces, size);
        const float wordWidth = FontMetrics::Width(word, size);
        if (lineWidth + spacesWidth + wordWidth <= width + 1e-3f) {
            line.append(spaces);
            line.append(word);
            lineWidth += spacesWidth + wordWidth;
            continue;
        }
        // The spaces at a break vanish.
        if (!line.empty()) {
            out.push_back(line);
            line.clear();
            lineWidth = 0;
        }
        if (wordWidth <= width + 1e-3f) {
            line.append(word);
            lineWidth = wordWidth;
            continue;
        }
        // The word does not fit on a line of its own: break it by characters.
        for (size_t i = 0; i < word.size();) {
            const size_t start = i;
            const char32_t cp = FontMetrics::NextCodepoint(word, i);
            const float w = FontMetrics::Advance(cp, size);
            if (lineWidth + w > width + 1e-3f && lineWidth > 0) {
                out.push_back(line);
                line.clear();
                lineWidth = 0;
            }
            line.append(word.substr(start, i - start));
            lineWidth += w;
        }
    }
    out.push_back(line);
}

}  // namespace

void Text::SetSizeScale(float scale) {
    scale = std::clamp(scale, 0.5f, 3.0f);
    if (scale != gSizeScale) {
        gSizeScale = scale;
        ++gGeneration;
    }
}
float Text::SizeScale() {
    return gSizeScale;
}
void Text::SetMinimumPoints(float points) {
    points = std::max(0.0f, points);
    if (points != gMinimumPoints) {
        gMinimumPoints = points;
        ++gGeneration;
    }
}
float Text::MinimumPoints() {
    return gMinimumPoints;
}

namespace {
// The floor in canvas units for a text drawn at `pixelsPerUnit`.
float Floor(float pixelsPerUnit) {
    if (gMinimumPoints <= 0 || pixelsPerUnit <= 0) {
        return 0;
    }
    return gMinimumPoints * Screen::PixelDensity() / pixelsPerUnit;
}
}  // namespace

float Text::SmallestSize() const {
    const RectTransform* rt = GetRectTransform();
    return rt ? Floor(std::abs(rt->Frame().scale.y)) : 0;
}

float Text::WantedSize() const {
    return std::max(static_cast<float>(fontSize) * gSizeScale, SmallestSize());
}

// Whether every word stays whole on its line and every line is shown at `size`.
bool Text::FitsAt(float size, const Rect& rect, size_t maxLines) const {
    const std::vector<std::string> lines = WrapLinesAt(rect.width, size);
    if (lines.size() > maxLines) {
        return false;
    }
    const float slack = 0.5f;
    if (horizontalOverflow == HorizontalWrapMode::Overflow) {
        for (const std::string& line : lines) {
            if (FontMetrics::Width(line, size) > rect.width + slack) {
                return false;
            }
        }
    } else {
        for (size_t start = 0; start < text.size();) {
            const size_t end = std::min(text.find_first_of(" \n", start), text.size());
            if (FontMetrics::Width(std::string_view(text).substr(start, end - start), size) > rect.width + slack) {
                return false;
            }
            start = end + 1;
        }
    }
    if (verticalOverflow == VerticalWrapMode::Overflow) {
        return true;
    }
    const float lineHeight = FontMetrics::LineHeight(size) * lineSpacing;
    if (lines.size() <= 1) {
        // One line may stand as tall as its box, or as its design made it.
        const float designed = FontMetrics::LineHeight(static_cast<float>(fontSize)) * lineSpacing;
        return lineHeight <= std::max(rect.height, designed) + slack;
    }
    return lineHeight * static_cast<float>(lines.size()) <= rect.height + slack;
}

float Text::DrawnSize() const {
    const float designed = static_cast<float>(fontSize);
    const RectTransform* rt = GetRectTransform();
    if (!rt) {
        return designed * gSizeScale;
    }
    const RectFrame frame = rt->Frame();
    const float pixelsPerUnit = std::abs(frame.scale.y);
    const int modes = static_cast<int>(horizontalOverflow) * 2 + static_cast<int>(verticalOverflow);
    if (fit.fontSize == fontSize && fit.generation == gGeneration && fit.scale == pixelsPerUnit && fit.density == Screen::PixelDensity() &&
        fit.rect == frame.rect && fit.lineSpacing == lineSpacing && fit.modes == modes && fit.text == text) {
        return fit.size;
    }
    const float smallest = Floor(pixelsPerUnit);
    const float wanted = std::max(designed * gSizeScale, smallest);
    // Without a floor a text never shrinks below its own size.
    const float lowest = smallest > 0 ? smallest : std::min(designed, wanted);
    // A label that stands on one line at its own size stays on one line as it grows.
    const float own = std::max(designed, smallest);
    const bool oneLine = horizontalOverflow == HorizontalWrapMode::Wrap && own < wanted && !text.empty() &&
                         WrapLinesAt(frame.rect.width, own).size() <= 1;
    const size_t maxLines = oneLine ? 1 : text.size() + 1;
    const float from = oneLine ? own : lowest;
    float size = wanted;
    if (!text.empty() && wanted > from && !FitsAt(wanted, frame.rect, maxLines)) {
        float fits = from, fails = wanted;
        for (int i = 0; i < FitSteps; ++i) {
            const float mid = (fits + fails) / 2;
            (FitsAt(mid, frame.rect, maxLines) ? fits : fails) = mid;
        }
        // Whole pixels, rounded down: a line drawn a fraction of a pixel larger than it was
        // measured would stand out of its box.
        size = pixelsPerUnit > 0 ? std::max(from, std::floor(fits * pixelsPerUnit) / pixelsPerUnit) : fits;
    }
    fit = Fit{text, fontSize, frame.rect, pixelsPerUnit, Screen::PixelDensity(), gGeneration, lineSpacing, modes, size};
    return size;
}

float Text::LineHeight() const {
    return FontMetrics::LineHeight(DrawnSize()) * lineSpacing;
}

std::vector<std::string> Text::WrapLines(float width) const {
    return WrapLinesAt(width, DrawnSize());
}

std::vector<std::string> Text::WrapLinesAt(float width, float size) const {
    std::vector<std::string> out;
    if (text.empty()) {
        return out;
    }
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string_view para =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!para.empty() && para.back() == '\r') {
            para.remove_suffix(1);
        }
        if (horizontalOverflow == HorizontalWrapMode::Overflow) {
            out.emplace_back(para);
        } else {
            WrapParagraph(para, std::max(0.0f, width), size, out);
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    // Trailing spaces take no room at the end of a wrapped line.
    if (horizontalOverflow == HorizontalWrapMode::Wrap) {
        for (std::string& line : out) {
            while (!line.empty() && line.back() == ' ') {
                line.pop_back();
            }
        }
    }
    return out;
}

std::vector<Text::Line> Text::Layout() const {
    const RectTransform* rt = GetRectTransform();
    const Rect r = rt ? rt->GetRect() : Rect{};
    const float size = DrawnSize();
    const std::vector<std::string> wrapped = WrapLinesAt(r.width, size);
    const float lineHeight = FontMetrics::LineHeight(size) * lineSpacing;
    size_t count = wrapped.size();
    if (verticalOverflow == VerticalWrapMode::Truncate) {
        // Only whole lines that fit; at least the first line, so short boxes still show text.
        const size_t fit = lineHeight > 0 ? static_cast<size_t>((r.height + 1e-3f) / lineHeight) : count;
        count = std::min(count, std::max<size_t>(fit, 1));
    }
    const float blockHeight = lineHeight * static_cast<float>(count);
    const int column = static_cast<int>(alignment) % 3;  // left, centre, right
    const int row = static_cast<int>(alignment) / 3;     // upper, middle, lower
    float top = r.height;
    if (row == 1) {
        top = (r.height + blockHeight) / 2;
    } else if (row == 2) {
        top = blockHeight;
    }
    std::vector<Line> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        Line line;
        line.text = wrapped[i];
        line.width = FontMetrics::Width(line.text, size);
        line.x = column == 0 ? 0 : column == 1 ? (r.width - line.width) / 2 : r.width - line.width;
        line.y = top - lineHeight * static_cast<float>(i + 1);
        out.push_back(std::move(line));
    }
    return out;
}

float Text::PreferredWidth() const {
    const float size = WantedSize();
    float best = 0;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        const std::string_view para =
            std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start);
        best = std::max(best, FontMetrics::Width(para, size));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return best;
}

float Text::PreferredHeight() const {
    const RectTransform* rt = GetRectTransform();
    const float width = rt ? rt->GetRect().width : 0;
    const float size = WantedSize();
    return FontMetrics::LineHeight(size) * lineSpacing * static_cast<float>(WrapLinesAt(width, size).size());
}

}  // namespace Lumo::UI
