#include "Text.h"

#include <algorithm>

#include "FontMetrics.h"
#include "RectTransform.h"

namespace Lumo::UI {

namespace {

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

float Text::LineHeight() const {
    return FontMetrics::LineHeight(static_cast<float>(fontSize)) * lineSpacing;
}

std::vector<std::string> Text::WrapLines(float width) const {
    std::vector<std::string> out;
    if (text.empty()) {
        return out;
    }
    const float size = static_cast<float>(fontSize);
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
    const std::vector<std::string> wrapped = WrapLines(r.width);
    const float lineHeight = LineHeight();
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
    const float size = static_cast<float>(fontSize);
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
    const float size = static_cast<float>(fontSize);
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
    return LineHeight() * static_cast<float>(WrapLines(width).size());
}

}  // namespace Lumo::UI
