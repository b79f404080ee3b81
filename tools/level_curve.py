#!/usr/bin/python3
"""The difficulty curve of the shipped levels, from the bot's own figures.

  tools/level_curve.py table LINES        the README's table (Markdown) on standard output
  tools/level_curve.py plot LINES OUT.png  the curve as a picture

LINES holds the JSON lines of `fondant-levels estimate` (greedy, and search where measured),
as tools/strategy_table.sh writes them with --lines.
"""
import json
import sys


def read(path):
    rows = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line:
                e = json.loads(line)
                rows.setdefault(e['level'], {})[e['strategy']] = e
    return rows


def rate(e):
    return '%.1f %% (%.1f-%.1f)' % (100 * e['winRate'], 100 * e['low'], 100 * e['high'])


def left(e):
    unit = ' s' if e['timed'] else ''
    return '%g / %g%s' % (round(e['best5MovesLeft'], 1), round(e['best15MovesLeft'], 1), unit)


def table(rows):
    print('| Level | Runs | Greedy win rate (95 % interval) | Search win rate (95 % interval) | Change '
          '| Greedy best 5 % / 15 % left | Search best 5 % / 15 % left |')
    print('|---:|---:|---:|---:|---:|---:|---:|')
    for level in sorted(rows):
        g, s = rows[level]['greedy'], rows[level].get('search')
        print('| %d | %d | %s | %s | %s | %s | %s |' % (
            level, g['runs'], rate(g), rate(s) if s else '-',
            '%+.1f' % (100 * (s['winRate'] - g['winRate'])) if s else '-', left(g), left(s) if s else '-'))


def plot(rows, out):
    import matplotlib
    matplotlib.use('Agg')
    import matplotlib.pyplot as plt

    levels = sorted(rows)
    greedy = [rows[n]['greedy'] for n in levels]
    fig, ax = plt.subplots(figsize=(10, 3.6), dpi=90)
    ax.set_xticks(range(0, levels[-1] + 1, 10))
    ax.fill_between(levels, [100 * e['low'] for e in greedy], [100 * e['high'] for e in greedy],
                    color='#f4a6c6', alpha=0.45, linewidth=0, label='greedy, 95 % interval')
    ax.plot(levels, [100 * e['winRate'] for e in greedy], color='#c2185b', marker='o', markersize=3,
            linewidth=1.4, label='greedy bot')
    searched = [n for n in levels if 'search' in rows[n]]
    if searched:
        ax.plot(searched, [100 * rows[n]['search']['winRate'] for n in searched], color='#6d4c41',
                linewidth=1, linestyle='--', label='search bot')
    timed = [n for n in levels if rows[n]['greedy']['timed']]
    ax.scatter(timed, [100 * rows[n]['greedy']['winRate'] for n in timed], marker='s', s=22,
               facecolor='none', edgecolor='#1565c0', zorder=3, label='timed level')
    ax.set_xlim(levels[0] - 1, levels[-1] + 1)
    ax.set_ylim(0, 102)
    ax.set_xlabel('level')
    ax.set_ylabel('win rate (%)')
    ax.set_title('How often the bot wins each level (%d runs each)' % greedy[0]['runs'])
    ax.grid(axis='y', color='#dddddd', linewidth=0.6)
    ax.legend(loc='lower left', fontsize=8, ncol=4, frameon=False)
    fig.tight_layout()
    # A palette of a few dozen colours keeps the picture small enough to keep in the repository.
    import io
    from PIL import Image
    buffer = io.BytesIO()
    fig.savefig(buffer, format='png')
    buffer.seek(0)
    Image.open(buffer).convert('RGB').quantize(colors=48).save(out, optimize=True)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ('table', 'plot') or (sys.argv[1] == 'plot') != (len(sys.argv) == 4):
        sys.exit(__doc__)
    rows = read(sys.argv[2])
    if not rows or any('greedy' not in r for r in rows.values()):
        sys.exit('%s: every level needs a greedy line' % sys.argv[2])
    if sys.argv[1] == 'table':
        table(rows)
    else:
        plot(rows, sys.argv[3])


if __name__ == '__main__':
    main()
