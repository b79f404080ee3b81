#!/usr/bin/env python3
"""Draws the game's sprites as SVG files into assets/Sprites (run from the repository root).

Every candy colour has its own shape as well, so the colours can be told apart without colour.
The rasteriser we use (SDL_image) knows no clip paths, so stripes are cut to the shape here.
"""
import math
import os
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join("assets", "Sprites")

COLORS = {
    # name: (light, mid, dark, shape)
    "Blue": ("#8fd3ff", "#2f8ff0", "#17418f", "diamond"),
    "Green": ("#b6f28a", "#45b83a", "#1d5e1f", "square"),
    "Orange": ("#ffd08a", "#ff8c1a", "#9a4504", "hexagon"),
    "Purple": ("#e2b0ff", "#9b4fd6", "#4e1d78", "triangle"),
    "Red": ("#ff9d9d", "#e8323c", "#7d0f19", "circle"),
    "Yellow": ("#fff6a0", "#f7cf1d", "#8f6a00", "star"),
}


def poly(points):
    return "M" + " L".join(f"{x:.2f},{y:.2f}" for x, y in points) + " Z"


def regular(n, r, start_deg, cx=50, cy=50):
    return [(cx + r * math.cos(math.radians(start_deg + 360 * i / n)),
             cy + r * math.sin(math.radians(start_deg + 360 * i / n))) for i in range(n)]


def shape_points(shape, scale=1.0):
    if shape == "circle":
        return regular(48, 38 * scale, 0)
    if shape == "diamond":
        return regular(4, 40 * scale, -90)
    if shape == "square":
        return regular(4, 44 * scale, -45)
    if shape == "hexagon":
        return regular(6, 39 * scale, -90)
    if shape == "triangle":
        return [(x, y + 6) for x, y in regular(3, 42 * scale, -90)]
    if shape == "star":
        pts = []
        for i in range(10):
            r = (42 if i % 2 == 0 else 22) * scale
            a = math.radians(-90 + 36 * i)
            pts.append((50 + r * math.cos(a), 52 + r * math.sin(a)))
        return pts
    raise ValueError(shape)


def chords(points, value, horizontal):
    """Where the line y = value (or x = value) crosses the polygon, as (start, end) pairs."""
    hits = []
    n = len(points)
    for i in range(n):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
        a1, a2 = (y1, y2) if horizontal else (x1, x2)
        b1, b2 = (x1, x2) if horizontal else (y1, y2)
        if (a1 <= value < a2) or (a2 <= value < a1):
            t = (value - a1) / (a2 - a1)
            hits.append(b1 + t * (b2 - b1))
    hits.sort()
    return [(hits[i], hits[i + 1]) for i in range(0, len(hits) - 1, 2)]


def gradient(gid, light, mid, dark):
    return (f'<radialGradient id="{gid}" cx="38" cy="34" r="62" gradientUnits="userSpaceOnUse">'
            f'<stop offset="0" stop-color="{light}"/><stop offset="0.55" stop-color="{mid}"/>'
            f'<stop offset="1" stop-color="{dark}"/></radialGradient>')


def svg(body, defs="", w=100, h=100):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<defs>{defs}</defs>{body}</svg>\n')


def candy_body(color, extra=""):
    light, mid, dark, shape = COLORS[color]
    pts = shape_points(shape)
    d = poly(pts)
    body = (f'<path d="{d}" fill="{dark}" stroke="{dark}" stroke-width="10" stroke-linejoin="round"/>'
            f'<path d="{d}" fill="url(#g)" stroke="url(#g)" stroke-width="3" stroke-linejoin="round"/>'
            + extra +
            '<ellipse cx="38" cy="32" rx="13" ry="7" fill="#ffffff" fill-opacity="0.55" transform="rotate(-25 38 32)"/>')
    return svg(body, gradient("g", light, mid, dark))


def stripes(color, horizontal):
    _, _, _, shape = COLORS[color]
    inner = shape_points(shape, 0.82)
    out = ""
    for value in (30, 42, 54, 66):
        for a, b in chords(inner, value, horizontal):
            if b - a < 6:
                continue
            x1, y1, x2, y2 = (a, value, b, value) if horizontal else (value, a, value, b)
            out += (f'<line x1="{x1:.2f}" y1="{y1:.2f}" x2="{x2:.2f}" y2="{y2:.2f}" stroke="#ffffff" '
                    f'stroke-opacity="0.9" stroke-width="5" stroke-linecap="round"/>')
    return out


def wrapped(color):
    light, mid, dark, _ = COLORS[color]
    wings = (f'<path d="M14,50 L2,36 L2,64 Z" fill="{light}" stroke="{dark}" stroke-width="3" stroke-linejoin="round"/>'
             f'<path d="M86,50 L98,36 L98,64 Z" fill="{light}" stroke="{dark}" stroke-width="3" stroke-linejoin="round"/>')
    band = (f'<rect x="22" y="44" width="56" height="12" rx="5" fill="{light}" fill-opacity="0.85" '
            f'stroke="#ffffff" stroke-width="2"/>')
    # Wings first, under the body.
    text = candy_body(color, band)
    return text.replace("</defs>", "</defs>" + wings, 1)


def write(name, text):
    with open(os.path.join(OUT, name + ".svg"), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    os.makedirs(OUT, exist_ok=True)
    for color in COLORS:
        write(f"{color}Candy", candy_body(color))
        write(f"{color}CandyHorizontalStriped", candy_body(color, stripes(color, True)))
        write(f"{color}CandyVerticalStriped", candy_body(color, stripes(color, False)))
        write(f"{color}CandyWrapped", wrapped(color))

    sprinkles = ""
    palette = [c[1] for c in COLORS.values()]
    for i in range(14):
        a = math.radians(i * 137.5)
        r = 10 + (i * 7) % 24
        x, y = 50 + r * math.cos(a), 50 + r * math.sin(a)
        sprinkles += (f'<rect x="{x - 5:.1f}" y="{y - 2:.1f}" width="10" height="4" rx="2" fill="{palette[i % 6]}" '
                      f'transform="rotate({(i * 53) % 180} {x:.1f} {y:.1f})"/>')
    write("ColorBomb", svg(
        '<circle cx="50" cy="50" r="40" fill="#2b140a"/><circle cx="50" cy="50" r="37" fill="url(#g)"/>' + sprinkles +
        '<ellipse cx="37" cy="32" rx="12" ry="6" fill="#ffffff" fill-opacity="0.4" transform="rotate(-25 37 32)"/>',
        gradient("g", "#8a5a3c", "#4a2612", "#1e0c04")))

    write("Marshmallow", svg(
        '<rect x="8" y="10" width="84" height="80" rx="24" fill="#d9a7b8"/>'
        '<rect x="10" y="10" width="80" height="74" rx="22" fill="url(#g)"/>'
        '<ellipse cx="36" cy="30" rx="16" ry="7" fill="#ffffff" fill-opacity="0.8"/>',
        gradient("g", "#ffffff", "#fde6ee", "#f2bfd0")))

    grid = "".join(f'<path d="M{v},8 L{v},92 M8,{v} L92,{v}" stroke="#3b1d0c" stroke-width="3"/>' for v in (36, 64))
    write("Chocolate", svg(
        '<rect x="6" y="6" width="88" height="88" rx="8" fill="#3b1d0c"/>'
        '<rect x="9" y="9" width="82" height="82" rx="6" fill="url(#g)"/>' + grid +
        '<path d="M14,14 L30,14" stroke="#b07850" stroke-width="3" stroke-linecap="round"/>',
        gradient("g", "#9a6236", "#6e3c1b", "#4a2410")))

    rivets = "".join(f'<circle cx="{x}" cy="{y}" r="5" fill="#cfd3d8" stroke="#5c6168" stroke-width="2"/>'
                     for x, y in ((20, 20), (80, 20), (20, 80), (80, 80)))
    write("Unbreakable", svg(
        '<rect x="5" y="5" width="90" height="90" rx="10" fill="#3e4349"/>'
        '<rect x="9" y="9" width="82" height="82" rx="8" fill="url(#g)"/>'
        '<path d="M30,50 L70,50 M50,30 L50,70" stroke="#5c6168" stroke-width="6" stroke-linecap="round"/>' + rivets,
        gradient("g", "#c3c8ce", "#8d949c", "#5c6168")))

    write("Honey", svg(
        '<rect x="3" y="3" width="94" height="94" rx="12" fill="#f2a516" fill-opacity="0.55" stroke="#c77a00" stroke-width="3"/>'
        '<path d="M3,30 Q15,44 25,30 Q35,52 48,30 Q60,46 72,30 Q84,50 97,30 L97,3 L3,3 Z" fill="#ffc23a" fill-opacity="0.75"/>'
        '<ellipse cx="26" cy="16" rx="10" ry="4" fill="#fff3c4" fill-opacity="0.8"/>'))

    write("Ice", svg(
        '<rect x="3" y="3" width="94" height="94" rx="10" fill="#bfe9ff" fill-opacity="0.55" stroke="#ffffff" stroke-width="4"/>'
        '<path d="M16,30 L36,12 M18,50 L52,16 M64,88 L88,62" stroke="#ffffff" stroke-opacity="0.85" stroke-width="5" stroke-linecap="round"/>'))

    write("Syrup1", svg(
        '<rect x="3" y="3" width="94" height="94" rx="14" fill="#ff6fa8" fill-opacity="0.35" stroke="#e0407f" stroke-width="3"/>'
        '<circle cx="26" cy="24" r="6" fill="#ffffff" fill-opacity="0.6"/>'))
    write("Syrup2", svg(
        '<rect x="3" y="3" width="94" height="94" rx="14" fill="#e0307a" fill-opacity="0.6" stroke="#a3134f" stroke-width="4"/>'
        '<circle cx="26" cy="24" r="6" fill="#ffffff" fill-opacity="0.6"/><circle cx="72" cy="74" r="9" fill="#ffffff" fill-opacity="0.3"/>'))

    write("Cherry", svg(
        '<path d="M40,62 Q46,30 66,12 M66,62 Q64,36 66,12" stroke="#3d6b1f" stroke-width="5" fill="none" stroke-linecap="round"/>'
        '<path d="M66,12 Q80,8 86,20 Q74,24 66,12 Z" fill="#5aa832"/>'
        '<circle cx="36" cy="68" r="20" fill="#7d0f19"/><circle cx="36" cy="68" r="17" fill="url(#g)"/>'
        '<circle cx="68" cy="68" r="20" fill="#7d0f19"/><circle cx="68" cy="68" r="17" fill="url(#g)"/>'
        '<circle cx="30" cy="61" r="5" fill="#ffffff" fill-opacity="0.6"/><circle cx="62" cy="61" r="5" fill="#ffffff" fill-opacity="0.6"/>',
        gradient("g", "#ff8088", "#d61e2b", "#7d0f19")))

    seeds = "".join(f'<ellipse cx="{x}" cy="{y}" rx="2.2" ry="3.5" fill="#1a1a1a"/>'
                    for x, y in ((30, 40), (44, 50), (58, 50), (72, 40), (38, 30), (64, 30), (51, 38)))
    write("Watermelon", svg(
        '<path d="M6,22 L94,22 A44,44 0 0 1 6,22 Z" fill="#2f7d32"/>'
        '<path d="M12,22 L88,22 A38,38 0 0 1 12,22 Z" fill="#e9f7d0"/>'
        '<path d="M17,22 L83,22 A33,33 0 0 1 17,22 Z" fill="#f0405a"/>' + seeds))

    write("CellBackgroundLight", svg('<rect x="2" y="2" width="96" height="96" rx="10" fill="#f5e9ff" fill-opacity="0.55"/>'))
    write("CellBackgroundDark", svg('<rect x="2" y="2" width="96" height="96" rx="10" fill="#c9b3e6" fill-opacity="0.55"/>'))
    write("CellBackground", svg('<rect x="2" y="2" width="96" height="96" rx="10" fill="#e3d3f5" fill-opacity="0.55"/>'))

    # Effects.
    write("Sparkle", svg('<path d="M50,4 L58,42 L96,50 L58,58 L50,96 L42,58 L4,50 L42,42 Z" fill="#ffffff"/>'
                         '<circle cx="50" cy="50" r="10" fill="#fff7c2"/>'))
    write("ExplosionRing", svg('<circle cx="50" cy="50" r="40" fill="none" stroke="#ffffff" stroke-width="10" stroke-opacity="0.9"/>'
                               '<circle cx="50" cy="50" r="28" fill="#fff3b0" fill-opacity="0.35"/>'))
    write("StripeBeam", svg('<rect x="0" y="38" width="100" height="24" rx="12" fill="#ffffff" fill-opacity="0.6"/>'
                            '<rect x="0" y="45" width="100" height="10" rx="5" fill="#ffffff"/>'))
    write("Glow", svg('<circle cx="50" cy="50" r="48" fill="url(#g)"/>',
                      '<radialGradient id="g" cx="50" cy="50" r="48" gradientUnits="userSpaceOnUse">'
                      '<stop offset="0" stop-color="#ffffff" stop-opacity="0.9"/>'
                      '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient>'))

    # A piece of a burst candy (tinted by the game) and a wrapped candy's ring.
    write("Shard", svg('<path d="M50,10 Q64,12 82,44 Q88,62 70,80 Q52,90 32,80 Q12,64 22,40 Q34,12 50,10 Z" fill="#ffffff"/>'))
    write("Shockwave", svg('<circle cx="50" cy="50" r="44" fill="none" stroke="#ffffff" stroke-width="6"/>'
                           '<circle cx="50" cy="50" r="38" fill="none" stroke="#ffffff" stroke-opacity="0.45" stroke-width="8"/>'
                           '<circle cx="50" cy="50" r="30" fill="#ffffff" fill-opacity="0.12"/>'))

    # Interface pieces.
    write("Panel", svg(
        '<rect x="4" y="4" width="392" height="292" rx="36" fill="#5b2a86"/>'
        '<rect x="12" y="12" width="376" height="276" rx="30" fill="url(#p)"/>'
        '<rect x="28" y="22" width="344" height="18" rx="9" fill="#ffffff" fill-opacity="0.25"/>',
        '<linearGradient id="p" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#fbe9ff"/>'
        '<stop offset="1" stop-color="#e4c6f5"/></linearGradient>', 400, 300))
    for name, top, bottom, edge in (("ButtonGreen", "#9be86a", "#3ea52a", "#1f5e14"),
                                     ("ButtonBlue", "#8fd0ff", "#2f7fe0", "#173f8a"),
                                     ("ButtonRed", "#ff9a9a", "#e03340", "#7a101a"),
                                     ("ButtonYellow", "#fff19a", "#f2b81c", "#8a5c00"),
                                     ("ButtonGrey", "#e4e4e8", "#a4a4ad", "#5a5a62")):
        write(name, svg(
            f'<rect x="3" y="6" width="234" height="81" rx="30" fill="{edge}"/>'
            f'<rect x="3" y="3" width="234" height="78" rx="30" fill="url(#b)"/>'
            '<rect x="20" y="10" width="200" height="16" rx="8" fill="#ffffff" fill-opacity="0.35"/>',
            f'<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="{top}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>', 240, 90))

    star = poly([(50 + (46 if i % 2 == 0 else 20) * math.cos(math.radians(-90 + 36 * i)),
                  53 + (46 if i % 2 == 0 else 20) * math.sin(math.radians(-90 + 36 * i))) for i in range(10)])
    write("Star", svg(f'<path d="{star}" fill="#f2a900" stroke="#9a5d00" stroke-width="5" stroke-linejoin="round"/>'
                      '<ellipse cx="40" cy="38" rx="8" ry="4" fill="#ffffff" fill-opacity="0.6"/>'))
    write("StarEmpty", svg(f'<path d="{star}" fill="#6d5a80" fill-opacity="0.5" stroke="#4a3a5a" stroke-width="5" stroke-linejoin="round"/>'))
    write("Coin", svg('<circle cx="50" cy="50" r="44" fill="#a86b00"/><circle cx="50" cy="47" r="42" fill="url(#g)"/>'
                      '<circle cx="50" cy="47" r="30" fill="none" stroke="#c98a00" stroke-width="5"/>'
                      '<path d="M44,32 L56,32 L56,62 L44,62 Z" fill="#c98a00"/>',
                      gradient("g", "#fff3a0", "#ffcc2a", "#d99400")))
    write("Heart", svg('<path d="M50,88 C20,66 6,50 6,32 C6,16 20,8 32,8 C42,8 48,14 50,20 C52,14 58,8 68,8 '
                       'C80,8 94,16 94,32 C94,50 80,66 50,88 Z" fill="url(#g)" stroke="#7d0f19" stroke-width="5"/>'
                       '<ellipse cx="30" cy="26" rx="9" ry="5" fill="#ffffff" fill-opacity="0.6"/>',
                       gradient("g", "#ff9aa6", "#ef3346", "#8f1020")))
    write("Lollipop", svg('<path d="M50,54 L50,96" stroke="#f4f0e8" stroke-width="7" stroke-linecap="round"/>'
                          '<circle cx="50" cy="34" r="30" fill="#e8323c"/>'
                          '<path d="M50,34 m-20,0 a20,20 0 1 1 20,20 a12,12 0 1 1 -12,-12" fill="none" stroke="#ffffff" stroke-width="6" stroke-linecap="round"/>'))
    write("Bomb", svg('<circle cx="46" cy="58" r="34" fill="#22252b"/><circle cx="38" cy="48" r="8" fill="#ffffff" fill-opacity="0.35"/>'
                      '<path d="M64,30 Q74,14 88,14" stroke="#8a6a3a" stroke-width="6" fill="none" stroke-linecap="round"/>'
                      '<circle cx="88" cy="14" r="7" fill="#ffb020"/>'))
    write("Switch", svg('<path d="M18,38 L74,38" stroke="#2f8ff0" stroke-width="10" stroke-linecap="round"/>'
                        '<path d="M64,22 L86,38 L64,54 Z" fill="#2f8ff0"/>'
                        '<path d="M82,66 L26,66" stroke="#45b83a" stroke-width="10" stroke-linecap="round"/>'
                        '<path d="M36,50 L14,66 L36,82 Z" fill="#45b83a"/>'))
    write("Pause", svg('<circle cx="50" cy="50" r="44" fill="#9b4fd6" stroke="#4e1d78" stroke-width="5"/>'
                       '<rect x="34" y="28" width="11" height="44" rx="4" fill="#ffffff"/><rect x="55" y="28" width="11" height="44" rx="4" fill="#ffffff"/>'))
    write("Close", svg('<circle cx="50" cy="50" r="44" fill="#e03340" stroke="#7a101a" stroke-width="5"/>'
                       '<path d="M32,32 L68,68 M68,32 L32,68" stroke="#ffffff" stroke-width="11" stroke-linecap="round"/>'))
    write("Plus", svg('<circle cx="50" cy="50" r="44" fill="#3ea52a" stroke="#1f5e14" stroke-width="5"/>'
                      '<path d="M50,28 L50,72 M28,50 L72,50" stroke="#ffffff" stroke-width="11" stroke-linecap="round"/>'))
    write("Gift", svg('<rect x="12" y="40" width="76" height="52" rx="6" fill="#e03340"/><rect x="8" y="28" width="84" height="18" rx="5" fill="#ff5a64"/>'
                      '<rect x="44" y="28" width="12" height="64" fill="#f7cf1d"/>'
                      '<path d="M50,28 Q30,4 22,22 Q30,30 50,28 Q70,30 78,22 Q70,4 50,28 Z" fill="#f7cf1d"/>'))
    write("Lock", svg('<path d="M30,44 L30,30 A20,20 0 0 1 70,30 L70,44" stroke="#8d949c" stroke-width="9" fill="none"/>'
                      '<rect x="20" y="42" width="60" height="48" rx="8" fill="#f2b81c" stroke="#8a5c00" stroke-width="4"/>'
                      '<circle cx="50" cy="62" r="6" fill="#8a5c00"/>'))
    write("Clock", svg('<circle cx="50" cy="50" r="42" fill="#ffffff" stroke="#2f8ff0" stroke-width="8"/>'
                       '<path d="M50,50 L50,24 M50,50 L68,60" stroke="#17418f" stroke-width="7" stroke-linecap="round"/>'))
    write("Background", svg('<rect x="0" y="0" width="100" height="180" fill="url(#bg)"/>',
                            '<linearGradient id="bg" x1="0" y1="0" x2="0" y2="180" gradientUnits="userSpaceOnUse"><stop offset="0" stop-color="#ffb6d9"/>'
                            '<stop offset="1" stop-color="#8a5cd6"/></linearGradient>', 100, 180))
    write("White", svg('<rect x="0" y="0" width="100" height="100" fill="#ffffff"/>'))
    map_and_home()


def map_and_home():
    """The level map's nodes and scenery, and the home screen's logo."""
    write("MapNode", svg(
        '<circle cx="50" cy="53" r="46" fill="#7a0c3c"/>'
        '<circle cx="50" cy="49" r="44" fill="#ffffff"/>'
        '<circle cx="50" cy="49" r="38" fill="url(#g)"/>'
        '<ellipse cx="36" cy="30" rx="14" ry="7" fill="#ffffff" fill-opacity="0.5" transform="rotate(-25 36 30)"/>',
        gradient("g", "#ff8fc0", "#e0307a", "#9a0f4c")))
    write("MapNodeLocked", svg(
        '<circle cx="50" cy="53" r="46" fill="#4a4358"/>'
        '<circle cx="50" cy="49" r="44" fill="#d8d2e2"/>'
        '<circle cx="50" cy="49" r="38" fill="url(#g)"/>',
        gradient("g", "#c4bdd0", "#9890a8", "#6e6680")))
    # Dark under the stars so gold reads on every background.
    write("MapStarPill", svg('<rect x="2" y="2" width="196" height="66" rx="33" fill="#2e1242" fill-opacity="0.88"/>'
                             '<rect x="2" y="2" width="196" height="66" rx="33" fill="none" stroke="#ffffff" stroke-opacity="0.5" stroke-width="3"/>',
                             w=200, h=70))
    write("MapPathDot", svg('<circle cx="50" cy="50" r="44" fill="#fff4fa" stroke="#b03a7a" stroke-width="10"/>'))
    # Scenery tiles: they repeat up the map, so the top and bottom edges meet.
    # Mounds and clouds that stop short of the tile's edges, so the tiles meet without a seam.
    far = ('<path d="M-40,560 Q60,420 170,500 Q260,400 360,480 Q420,440 460,560 Q210,600 -40,560 Z" fill="#d7b2f0" fill-opacity="0.5"/>'
           '<path d="M40,300 Q140,200 240,270 Q320,210 420,290 Q230,330 40,300 Z" fill="#f3c2e4" fill-opacity="0.5"/>'
           '<ellipse cx="300" cy="90" rx="60" ry="22" fill="#ffffff" fill-opacity="0.55"/>'
           '<ellipse cx="270" cy="80" rx="34" ry="20" fill="#ffffff" fill-opacity="0.55"/>'
           '<ellipse cx="90" cy="380" rx="50" ry="18" fill="#ffffff" fill-opacity="0.45"/>')
    write("MapSceneryFar", svg(far, w=400, h=600))
    def lollipop(x, y, r, color):
        return (f'<path d="M{x},{y} L{x},{y + 3 * r}" stroke="#fff8ee" stroke-width="{r / 4:.1f}" stroke-linecap="round"/>'
                f'<circle cx="{x}" cy="{y}" r="{r}" fill="{color}"/>'
                f'<path d="M{x},{y} m-{r * 0.6:.1f},0 a{r * 0.6:.1f},{r * 0.6:.1f} 0 1 1 {r * 0.6:.1f},{r * 0.6:.1f} '
                f'a{r * 0.35:.1f},{r * 0.35:.1f} 0 1 1 -{r * 0.35:.1f},-{r * 0.35:.1f}" fill="none" stroke="#ffffff" '
                f'stroke-width="{r / 6:.1f}" stroke-opacity="0.85" stroke-linecap="round"/>')
    def cane(x, y, h, flip):
        d = -1 if flip else 1
        return (f'<path d="M{x},{y + h} L{x},{y + 20} Q{x},{y} {x + 20 * d},{y} Q{x + 40 * d},{y} {x + 40 * d},{y + 20}" '
                'fill="none" stroke="#ffffff" stroke-width="14" stroke-linecap="round"/>'
                f'<path d="M{x},{y + h} L{x},{y + 20} Q{x},{y} {x + 20 * d},{y} Q{x + 40 * d},{y} {x + 40 * d},{y + 20}" '
                'fill="none" stroke="#e8323c" stroke-width="14" stroke-dasharray="12 12" stroke-linecap="butt"/>')
    near = (lollipop(34, 90, 26, "#45b83a") + cane(20, 330, 150, False) + lollipop(372, 240, 22, "#f7cf1d")
            + cane(384, 520, 140, True) + lollipop(40, 560, 18, "#2f8ff0") + lollipop(360, 30, 16, "#9b4fd6"))
    write("MapSceneryNear", svg(near, w=400, h=700))
    # The logo's banner; the name itself is drawn over it in the game's font.
    write("LogoBanner", svg(
        '<path d="M10,70 L60,62 L60,128 L10,136 L34,103 Z" fill="#9a0f4c"/>'
        '<path d="M590,70 L540,62 L540,128 L590,136 L566,103 Z" fill="#9a0f4c"/>'
        '<path d="M50,40 Q300,0 550,40 L550,132 Q300,92 50,132 Z" fill="#7a0c3c"/>'
        '<path d="M50,32 Q300,-8 550,32 L550,122 Q300,82 50,122 Z" fill="url(#b)"/>'
        '<path d="M70,40 Q300,6 530,40 L530,52 Q300,18 70,52 Z" fill="#ffffff" fill-opacity="0.35"/>'
        '<g transform="translate(300,150)"><path d="M-52,0 L-80,-22 L-80,22 Z M52,0 L80,-22 L80,22 Z" fill="#fff19a" stroke="#8a5c00" stroke-width="4" stroke-linejoin="round"/>'
        '<circle cx="0" cy="0" r="46" fill="#8a5c00"/><circle cx="0" cy="-3" r="43" fill="url(#c)"/>'
        '<path d="M-30,-16 Q0,-36 30,-16 M-36,4 Q0,-16 36,4 M-30,24 Q0,4 30,24" stroke="#ffffff" stroke-width="6" fill="none" stroke-opacity="0.8" stroke-linecap="round"/>'
        '<ellipse cx="-16" cy="-22" rx="12" ry="6" fill="#ffffff" fill-opacity="0.6" transform="rotate(-25 -16 -22)"/></g>',
        '<linearGradient id="b" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#ff8fc0"/>'
        '<stop offset="1" stop-color="#d91e6a"/></linearGradient>'
        + gradient("c", "#fff6a0", "#f7cf1d", "#c98a00").replace('cx="38" cy="34" r="62"', 'cx="-14" cy="-18" r="60"'),
        600, 200))
    # The coin shop's packs, small to large: a coin, then piles that grow, the largest in a chest.
    coin = ('<g transform="translate({x},{y}) scale({s})"><circle cx="0" cy="3" r="20" fill="#a86b00"/>'
            '<circle cx="0" cy="0" r="19" fill="url(#g)"/><circle cx="0" cy="0" r="13" fill="none" stroke="#c98a00" stroke-width="3"/>'
            '<rect x="-3" y="-8" width="6" height="16" fill="#c98a00"/></g>')
    piles = [[(50, 52)],
             [(38, 60), (62, 46)],
             [(30, 64), (70, 64), (50, 42)],
             [(26, 70), (50, 70), (74, 70), (38, 50), (62, 50), (50, 30)],
             [(18, 74), (40, 74), (62, 74), (84, 74), (29, 56), (51, 56), (73, 56), (40, 38), (62, 38), (51, 20)]]
    coin_gradient = gradient("g", "#fff3a0", "#ffcc2a", "#d99400").replace('cx="38" cy="34" r="62"', 'cx="-6" cy="-7" r="24"')
    for i, pile in enumerate(piles):
        scale = 1.5 if i == 0 else 1.1
        body = "".join(coin.format(x=x, y=y, s=scale) for x, y in pile)
        write(f"CoinPack{i}", svg(body, coin_gradient))
    chest = ('<rect x="10" y="50" width="80" height="42" rx="6" fill="#8a4b1c" stroke="#4e2608" stroke-width="4"/>'
             + "".join(coin.format(x=x, y=y, s=0.9) for x, y in [(28, 46), (46, 40), (64, 44), (38, 30), (56, 28), (74, 36), (48, 18)])
             + '<path d="M10,52 L90,52" stroke="#4e2608" stroke-width="4"/>'
             '<rect x="10" y="56" width="80" height="8" fill="#f2b81c"/><rect x="44" y="60" width="12" height="16" rx="2" fill="#f2b81c" stroke="#8a5c00" stroke-width="2"/>')
    write("CoinPack5", svg(chest, coin_gradient))
    write("TagPill", svg('<rect x="2" y="2" width="196" height="56" rx="28" fill="#e0307a"/>'
                         '<rect x="10" y="6" width="180" height="14" rx="7" fill="#ffffff" fill-opacity="0.3"/>', w=200, h=60))


if __name__ == "__main__":
    main()
