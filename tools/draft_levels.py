#!/usr/bin/env python3
"""Drafts of levels 31 onwards (levels 1 to 30 are drawn in their files): each board is drawn
here by hand, then `fondant-levels generate --like` tunes its limit and goal amounts to the
win rate the curve asks of it. The drafts are a starting point: the shipped files are the truth
and may be changed by hand or in the editor afterwards, so this writes to a folder of its own.

Usage: tools/draft_levels.py FONDANT_LEVELS OUT_DIR [FIRST [LAST]]
"""
import json
import os
import subprocess
import sys

# One character per cell.
CELLS = {
    '.': ('CandyTile', 'None', 'RandomCandy'),
    'h': ('CandyTile', 'Honey', 'RandomCandy'),
    'i': ('CandyTile', 'Ice', 'RandomCandy'),
    's': ('CandyTile', 'Syrup1', 'RandomCandy'),
    'S': ('CandyTile', 'Syrup2', 'RandomCandy'),
    'M': ('SpecialBlockTile', 'None', 'Marshmallow'),
    'C': ('SpecialBlockTile', 'None', 'Chocolate'),
    'U': ('SpecialBlockTile', 'None', 'Unbreakable'),
    'c': ('CollectableTile', 'None', 'Cherry'),
    'w': ('CollectableTile', 'None', 'Watermelon'),
    'B': ('SpecialCandyTile', 'None', 'ColorBomb'),
    '#': ('HoleTile', 'None', None),
    '_': None,
}

COLOURS = ['Blue', 'Green', 'Orange', 'Purple', 'Red', 'Yellow']

# name: (rows, goals, limit, colours, collectableChance)
# Goals: "honey", "ice", "syrup" (every layer, two-layer cells once as Syrup2 and once as
# Syrup1), "syrup2", "marsh", "choc" (destroy all), "chocN" (break N), "cherry:N", "melon:N",
# "score:N", "<Colour>:N".
BOARDS = {
    # Islands: a wall of holes splits the top; the halves meet only low down.
    'islands-teach': ([
        '....#....',
        '....#....',
        '....#....',
        '....#....',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........'], ['Green:18', 'Red:18'], ('Moves', 22), 5, 0),
    'islands-honey': ([
        '#...#...#',
        '.hh.#.hh.',
        '.hh.#.hh.',
        '....#....',
        '....#....',
        '.........',
        '..hhhhh..',
        '.........',
        '#.......#'], ['honey'], ('Moves', 22), 5, 0),
    'islands-ice': ([
        '...###...',
        '.i..#..i.',
        'ii..#..ii',
        '.i..#..i.',
        '....#....',
        '.........',
        '.iiiiiii.',
        '.........',
        '.........'], ['ice', 'score:3000'], ('Moves', 22), 5, 0),
    'islands-fruit': ([
        '.c..#..c.',
        '....#....',
        '....#....',
        'MM..#..MM',
        '....#....',
        '.........',
        '.........',
        '.........',
        '#.......#'], ['cherry:4', 'marsh'], ('Moves', 26), 5, 10),
    'islands-syrup': ([
        '....#....',
        '.SS.#.SS.',
        '.SS.#.SS.',
        '....#....',
        '#...#...#',
        '##.....##',
        '.sssssss.',
        '.........',
        '.........'], ['syrup2', 'syrup'], ('Moves', 26), 5, 0),
    # Chocolate behind a row of marshmallow.
    'shield-teach': ([
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '..M...M..',
        '..MC.CM..'], ['choc'], ('Moves', 26), 5, 0),
    'shield-middle': ([
        '.........',
        '.........',
        '...MMM...',
        '..M.C.M..',
        '..MCCCM..',
        '..M.C.M..',
        '...MMM...',
        '.........',
        '.........'], ['choc', 'marsh'], ('Moves', 26), 5, 0),
    'shield-honey': ([
        '#.......#',
        '.hh...hh.',
        '.hh...hh.',
        '.........',
        '.........',
        'MM.MMM.MM',
        '.........',
        '....C....',
        '...CCC...'], ['choc', 'honey'], ('Moves', 28), 5, 0),
    'shield-fruit': ([
        '..c...c..',
        '.........',
        '.........',
        '.........',
        '.........',
        'M.M...M.M',
        '.........',
        '.........',
        'C.......C'], ['choc', 'cherry:3'], ('Moves', 30), 5, 8),
    # Unbreakable walls in the middle of the board: lanes to play around.
    'lanes-teach': ([
        '.........',
        '.........',
        '.........',
        '.U.....U.',
        '.U.....U.',
        '.U.....U.',
        '.........',
        '.........',
        '.........'], ['Blue:20', 'score:2500'], ('Moves', 20), 5, 0),
    'lanes-ice': ([
        '.........',
        '.i.....i.',
        '.iU...Ui.',
        '.iU...Ui.',
        '..U.i.U..',
        '..U.i.U..',
        '....i....',
        '.iiiiiii.',
        '.........'], ['ice'], ('Moves', 22), 5, 0),
    'lanes-marsh': ([
        '.........',
        '...MMM...',
        '.U.....U.',
        '.U.MMM.U.',
        '.U.....U.',
        '.U.MMM.U.',
        '.........',
        '.........',
        'UU.....UU'], ['marsh'], ('Moves', 24), 5, 0),
    'lanes-fruit': ([
        '...c.c...',
        '.........',
        '..U...U..',
        '..U...U..',
        '..U...U..',
        '.........',
        '.........',
        '.........',
        'U.U...U.U'], ['cherry:3', 'melon:1'], ('Moves', 28), 5, 8),
    # A ten by ten board.
    'big-teach': ([
        '..........',
        '..........',
        '..........',
        '..........',
        '..........',
        '..........',
        '..........',
        '..........',
        '..........',
        '..........'], ['score:4000'], ('Moves', 18), 5, 0),
    'big-syrup': ([
        '#........#',
        '..........',
        '..SSSSSS..',
        '..S....S..',
        '..S.ss.S..',
        '..S.ss.S..',
        '..S....S..',
        '..SSSSSS..',
        '..........',
        '#........#'], ['syrup2'], ('Moves', 26), 5, 0),
    'big-choc': ([
        '..........',
        '..........',
        '..........',
        '..........',
        '..MM..MM..',
        '..........',
        '..........',
        'C........C',
        'CC......CC',
        'UUC....CUU'], ['choc'], ('Moves', 30), 5, 0),
    'big-mix': ([
        '##......##',
        '#..h..h..#',
        '..hhh.hhh.',
        '...h..h...',
        '..........',
        'M..M..M..M',
        '..........',
        '..iiiiii..',
        '..........',
        '##......##'], ['honey', 'ice', 'marsh'], ('Moves', 28), 5, 0),
    # Chocolate against the clock.
    'timed-choc-teach': ([
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.C.....C.',
        'CC.....CC'], ['choc'], ('Time', 70), 5, 0),
    'timed-choc-ice': ([
        '.........',
        '.i.....i.',
        '.ii...ii.',
        '.........',
        '.........',
        '....C....',
        '...CCC...',
        '.........',
        '.........'], ['choc', 'ice'], ('Time', 80), 5, 0),
    'timed-choc-marsh': ([
        '#.......#',
        '.........',
        '.MM...MM.',
        '.........',
        '.........',
        '.........',
        'CC.MMM.CC',
        'C.......C',
        '#.......#'], ['choc', 'marsh'], ('Time', 90), 5, 0),
    # Fruit has to come down through double syrup.
    'fruit-syrup-teach': ([
        '..c...c..',
        '.........',
        '.........',
        '.........',
        '..SSSSS..',
        '.........',
        '.........',
        '.........',
        '.........'], ['cherry:2', 'syrup2'], ('Moves', 24), 5, 6),
    'fruit-syrup-deep': ([
        '.w.....w.',
        '.........',
        'SSS...SSS',
        'S.......S',
        '.........',
        '...SSS...',
        '...S.S...',
        '.........',
        '#.......#'], ['melon:3', 'syrup2'], ('Moves', 30), 5, 6),
    'fruit-syrup-timed': ([
        '...c.c...',
        '.........',
        '..sssss..',
        '..s...s..',
        '..sssss..',
        '.........',
        '.........',
        '.........',
        '.........'], ['cherry:4', 'syrup'], ('Time', 100), 5, 8),
    # A small board with all six colours.
    'small-six-teach': ([
        '.......',
        '.......',
        '.......',
        '.......',
        '.......',
        '.......',
        '.......'], ['score:2500'], ('Moves', 20), 6, 0),
    'small-six-honey': ([
        'h.....h',
        '.h...h.',
        '..h.h..',
        '...h...',
        '..h.h..',
        '.h...h.',
        'h.....h'], ['honey'], ('Moves', 24), 6, 0),
    'small-six-choc': ([
        '#.....#',
        '.......',
        '.......',
        '..M.M..',
        '.......',
        '.......',
        'C.....C'], ['choc'], ('Moves', 30), 6, 0),
    # Three colours to collect at once.
    'three-colours-teach': ([
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '.........',
        '#.......#'], ['Red:15', 'Yellow:15', 'Blue:15'], ('Moves', 22), 5, 0),
    'three-colours-holes': ([
        '##.....##',
        '#.......#',
        '.........',
        '....#....',
        '...###...',
        '....#....',
        '.........',
        '#.......#',
        '##.....##'], ['Green:20', 'Purple:20', 'Orange:20'], ('Moves', 24), 5, 0),
    'three-colours-timed': ([
        '.........',
        '.........',
        '..M...M..',
        '.........',
        '....B....',
        '.........',
        '..M...M..',
        '.........',
        '.........'], ['Red:25', 'Green:25', 'Blue:25'], ('Time', 80), 5, 0),
    # Fruit behind walls of marshmallow.
    'fruit-walls-teach': ([
        '....c....',
        '.........',
        '.........',
        '.........',
        '.........',
        'MMM...MMM',
        '.........',
        '.........',
        '.........'], ['cherry:2'], ('Moves', 22), 5, 8),
    'fruit-walls-cage': ([
        '.c.....c.',
        '.........',
        'MMMM.MMMM',
        '.........',
        '.........',
        'MM.MMM.MM',
        '.........',
        '.........',
        '#.......#'], ['cherry:4', 'marsh'], ('Moves', 30), 5, 8),
    'fruit-walls-melon': ([
        '...w.w...',
        '.........',
        '.MM...MM.',
        '.M.....M.',
        '.........',
        '.M.....M.',
        '.MM...MM.',
        '.........',
        'U.......U'], ['melon:3'], ('Moves', 30), 5, 8),
    # A narrow, tall board.
    'tall-teach': ([
        '.......',
        '.......',
        '.......',
        '.......',
        '.......',
        '.......',
        '.......',
        '.......',
        '.......',
        '.......'], ['Orange:20', 'Purple:20'], ('Moves', 22), 5, 0),
    'tall-ice': ([
        '.......',
        '.i...i.',
        '.......',
        '..iii..',
        '.......',
        '.i...i.',
        '.......',
        '..iii..',
        '.......',
        'iiiiiii'], ['ice'], ('Moves', 24), 5, 0),
    'tall-choc': ([
        '.......',
        '.......',
        '.......',
        '.......',
        'MM...MM',
        '.......',
        '.......',
        '.......',
        'C.....C',
        'CC...CC'], ['choc'], ('Moves', 30), 5, 0),
    # Holes in a diagonal maze.
    'maze-teach': ([
        '.........',
        '.#.......',
        '..#...#..',
        '.......#.',
        '.........',
        '.#.......',
        '..#...#..',
        '.......#.',
        '.........'], ['score:3500'], ('Moves', 20), 5, 0),
    'maze-syrup': ([
        '.........',
        '.#.SSS...',
        '..#...#..',
        '.SSS...#.',
        '.........',
        '.#...SSS.',
        '..#...#..',
        '...SSS.#.',
        '.........'], ['syrup2'], ('Moves', 26), 5, 0),
    'maze-fruit': ([
        '..c...c..',
        '.#.......',
        '..#...#..',
        '.......#.',
        '....M....',
        '.#.......',
        '..#...#..',
        '.......#.',
        '.........'], ['cherry:4'], ('Moves', 28), 5, 8),
    # The last stretch: everything at once.
    'finale-teach': ([
        '....c....',
        '.........',
        '..h...h..',
        '.........',
        '.........',
        '.........',
        '...iii...',
        '.........',
        '.........'], ['cherry:1', 'honey', 'ice'], ('Moves', 34), 5, 6),
    'finale-storm': ([
        '#...w...#',
        '.........',
        '.SS...SS.',
        '.........',
        '...M.M...',
        '.........',
        '..iiiii..',
        '.........',
        'C.......C'], ['choc', 'melon:1', 'syrup2', 'ice', 'marsh'], ('Moves', 38), 5, 6),
    'finale-clock': ([
        '...c.c...',
        '.........',
        '.hhh.hhh.',
        '.........',
        '.MM...MM.',
        '.........',
        '....C....',
        '...CCC...',
        '.........'], ['choc', 'cherry:3', 'honey'], ('Time', 120), 5, 8),
}

# The curve lives in level_plan.json beside this script: each level's target greedy win rate,
# and for the drafted levels their board. A level that brings something new plays at least at
# the plan's "easy" rate; every fifth level from 31 on is a hard one.
PLAN_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'level_plan.json')
with open(PLAN_FILE) as plan_file:
    PLAN = {e['level']: (e['board'], e['target']) for e in json.load(plan_file)['levels'] if 'board' in e}


REMIX = str.maketrans('hisS', 'ihSs')


def draft(name, level_id, use=0):
    """The board's first use as drawn; later uses swap honey and ice, one- and two-layer syrup,
    and the third and later bring the sixth colour."""
    rows, goals, (limit_type, limit), colours, chance = BOARDS[name]
    if use > 0:
        rows = [row.translate(REMIX) for row in rows]
        goals = [{'honey': 'ice', 'ice': 'honey', 'syrup2': 'syrup', 'syrup': 'syrup2'}.get(g, g) for g in goals]
        goals = list(dict.fromkeys(goals))
    if use > 1:
        colours = 6
    width = len(rows[0])
    assert all(len(r) == width for r in rows), name
    tiles = []
    count = {}
    for row in rows:
        for ch in row:
            count[ch] = count.get(ch, 0) + 1
            cell = CELLS[ch]
            if cell is None:
                tiles.append(None)
                continue
            kind, element, value = cell
            tile = {'$type': kind, 'elementType': element}
            if value is not None:
                tile['type'] = value
            tiles.append(tile)
    out = []
    for goal in goals:
        key, _, amount = goal.partition(':')
        if key == 'honey':
            out.append({'$type': 'CollectElementGoal', 'elementType': 'Honey', 'amount': count['h']})
        elif key == 'ice':
            out.append({'$type': 'CollectElementGoal', 'elementType': 'Ice', 'amount': count['i']})
        elif key == 'syrup':
            out.append({'$type': 'CollectElementGoal', 'elementType': 'Syrup1',
                        'amount': count.get('s', 0) + count.get('S', 0)})
        elif key == 'syrup2':
            out.append({'$type': 'CollectElementGoal', 'elementType': 'Syrup2', 'amount': count['S']})
        elif key == 'marsh':
            out.append({'$type': 'CollectSpecialBlockGoal', 'specialBlockType': 'Marshmallow',
                        'amount': count['M']})
        elif key == 'choc':
            out.append({'$type': 'DestroyAllChocolateGoal', 'completed': False})
        elif key == 'cherry':
            out.append({'$type': 'CollectCollectableGoal', 'collectableType': 'Cherry', 'amount': int(amount)})
        elif key == 'melon':
            out.append({'$type': 'CollectCollectableGoal', 'collectableType': 'Watermelon', 'amount': int(amount)})
        elif key == 'score':
            out.append({'$type': 'ReachScoreGoal', 'score': int(amount)})
        elif key in COLOURS:
            out.append({'$type': 'CollectCandyGoal', 'candyType': key, 'amount': int(amount)})
        else:
            raise SystemExit('unknown goal ' + goal)
    # Levels take turns leaving out one colour (never one a goal asks for), so the palettes
    # differ along the map.
    wanted = {g['candyType'] for g in out if g['$type'] == 'CollectCandyGoal'}
    palette = list(COLOURS)
    if colours < 6:
        left_out = next(COLOURS[(level_id + k) % 6] for k in range(6) if COLOURS[(level_id + k) % 6] not in wanted)
        palette.remove(left_out)
    return {
        'id': level_id, 'width': width, 'height': len(rows), 'tiles': tiles,
        'limitType': limit_type, 'limit': limit, 'goals': out, 'availableColors': palette,
        'score1': 1000, 'score2': 2000, 'score3': 3000,
        'awardSpecialCandies': True, 'awardedSpecialCandyType': 'Striped' if level_id % 2 else 'Wrapped',
        'collectableChance': chance,
        'availableBoosters': {'Lollipop': True, 'Bomb': True, 'Switch': True, 'ColorBomb': True},
    }


def main():
    tool, out_dir = sys.argv[1], sys.argv[2]
    first = int(sys.argv[3]) if len(sys.argv) > 3 else min(PLAN)
    last = int(sys.argv[4]) if len(sys.argv) > 4 else max(PLAN)
    os.makedirs(os.path.join(out_dir, 'boards'), exist_ok=True)
    uses = {}
    for level_id in sorted(PLAN):
        board, target = PLAN[level_id]
        use = uses.get(board, 0)
        uses[board] = use + 1
        if not first <= level_id <= last:
            continue
        like = os.path.join(out_dir, 'boards', '%d.json' % level_id)
        with open(like, 'w') as f:
            json.dump(draft(board, level_id, use), f)
        done = subprocess.run([tool, 'generate', '--target', str(target), '--seed', str(level_id), '--like', like,
                               '--id', str(level_id), '--json', '--out', os.path.join(out_dir, '%d.json' % level_id)],
                              stderr=subprocess.PIPE, text=True)
        line = done.stderr.strip().splitlines()[-1] if done.stderr.strip() else ''
        print(json.dumps({'level': level_id, 'board': board, 'target': target, 'status': done.returncode,
                          'result': line}), flush=True)


if __name__ == '__main__':
    main()
