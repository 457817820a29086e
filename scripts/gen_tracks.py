#!/usr/bin/env python3
"""Builds content/tracks/<COUNTRY>.json from the layouts in this file and checks their geometry.

Each layout is a corner polygon: the road runs straight between corners and round each corner
on a circular arc of the corner's radius, so the tightest radius of a track is exactly the
smallest radius written below. Everything else (checkpoints, starting grid, computer drivers'
route, pickups, tyre stacks, walls, finish effects, scenery) is derived from the centre line.

Usage:
  scripts/gen_tracks.py              write the track files
  scripts/gen_tracks.py --check      fail if the files on disk differ from what would be written
  scripts/gen_tracks.py --preview D  also draw each track as D/<COUNTRY>.png (top view)

Standard library only; the output is the same on every run.
"""

import argparse
import json
import math
import os
import random
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
TRACK_DIR = os.path.join(ROOT, "content", "tracks")

SAMPLE_SPACING = 2.0  # metres between centre-line points
VERGE = 3.0  # run-off between the road edge and the wall
ROUTE_SPACING = 12.0  # metres between computer drivers' waypoints
MIN_RADIUS = 20.0  # a kart must take the tightest corner at 40-60 km/h
GRID_FIRST_ROW = 5.0  # pole position, metres behind the finish line
GRID_ROW_GAP = 7.0
GRID_STAGGER = 3.5
KART_COUNT = 6

# Footprint radius of each scenery kind at scale 1, in metres. The loader and the renderer
# share this table (race/TrackData.cpp); keep them in step.
FOOTPRINT = {
    "temple": 9.0, "palm": 1.5, "tukTukStall": 3.5,
    "pagoda": 7.0, "stiltHouse": 5.0,
    "dune": 18.0, "tower": 9.0,
    "pagodaGate": 6.0, "hill": 28.0, "neonBlock": 10.0,
    "jungleTree": 5.0,
    "billboard": 5.0, "cityBlock": 14.0, "pine": 2.5,
    "stand": 14.0, "lightTower": 2.0,
}
# Kinds that are turned to face the road rather than at random.
FACES_ROAD = {"temple", "tukTukStall", "pagoda", "stiltHouse", "tower", "pagodaGate", "neonBlock",
              "billboard", "cityBlock", "stand"}


# ---------------------------------------------------------------------------------------------
# Layouts. Corners are (x, z, radius) in driving order; the start/finish line sits on the
# straight from corner 0 to corner 1 at `start` (0..1 along that straight).
# Scenery: (kind, weight, (min, max) distance of the footprint's edge from the verge).

LAYOUTS = [
    {
        "country": "INDIA",
        "displayName": "Jaipur Bazaar Loop",
        "width": 14.0,
        "corners": [(-200, -110, 45), (150, -110, 40), (180, 20, 30), (70, 45, 28), (35, 130, 32),
                    (-120, 130, 45), (-150, 20, 24), (-215, 10, 26)],
        "start": 0.45,
        "palette": {"ground": [0.78, 0.62, 0.38], "road": [0.30, 0.29, 0.28], "kerb": [0.95, 0.55, 0.10],
                    "verge": [0.62, 0.48, 0.28], "sky": [0.98, 0.80, 0.55], "fog": [0.95, 0.82, 0.62],
                    "accent": [0.85, 0.15, 0.45]},
        "scenery": [("temple", 2, (6, 40)), ("palm", 6, (1, 25)), ("tukTukStall", 3, (1, 10))],
        "sceneryCount": 70,
    },
    {
        "country": "THAILAND",
        "scale": 0.8,
        "displayName": "Chiang Mai River Bends",
        "width": 13.0,
        "corners": [(-160, -150, 40), (120, -150, 50), (190, -60, 30), (100, 5, 30), (190, 70, 30),
                    (110, 150, 40), (-40, 110, 60), (-170, 150, 35), (-210, 20, 40)],
        "start": 0.5,
        "palette": {"ground": [0.30, 0.58, 0.28], "road": [0.27, 0.27, 0.29], "kerb": [0.90, 0.75, 0.15],
                    "verge": [0.42, 0.62, 0.30], "sky": [0.55, 0.78, 0.95], "fog": [0.75, 0.88, 0.92],
                    "accent": [0.85, 0.62, 0.10]},
        "scenery": [("pagoda", 2, (6, 40)), ("palm", 6, (1, 25)), ("stiltHouse", 2, (3, 20))],
        "sceneryCount": 70,
    },
    {
        "country": "UAE",
        "scale": 0.75,
        "displayName": "Dune Crest Circuit",
        "width": 15.0,
        "corners": [(-230, -120, 60), (200, -120, 55), (240, 60, 40), (40, 10, 30), (-60, 140, 40),
                    (-240, 110, 50)],
        "start": 0.4,
        "palette": {"ground": [0.90, 0.78, 0.55], "road": [0.25, 0.25, 0.27], "kerb": [0.85, 0.10, 0.15],
                    "verge": [0.86, 0.72, 0.50], "sky": [0.45, 0.70, 0.98], "fog": [0.95, 0.88, 0.75],
                    "accent": [0.10, 0.55, 0.35]},
        "scenery": [("dune", 4, (10, 70)), ("tower", 2, (10, 60)), ("palm", 2, (1, 15))],
        "sceneryCount": 50,
    },
    {
        "country": "SOUTHKOREA",
        "scale": 0.8,
        "displayName": "Seoul Neon Ring",
        "width": 13.0,
        "corners": [(-150, -140, 30), (130, -140, 35), (150, -20, 25), (60, -10, 22), (40, 70, 25),
                    (140, 90, 30), (120, 170, 30), (-60, 170, 40), (-90, 40, 25), (-170, 20, 30)],
        "start": 0.5,
        "palette": {"ground": [0.38, 0.52, 0.35], "road": [0.22, 0.22, 0.26], "kerb": [0.20, 0.35, 0.80],
                    "verge": [0.45, 0.55, 0.40], "sky": [0.30, 0.30, 0.55], "fog": [0.40, 0.38, 0.60],
                    "accent": [0.95, 0.20, 0.65]},
        "scenery": [("pagodaGate", 2, (2, 20)), ("hill", 2, (20, 80)), ("neonBlock", 4, (4, 40))],
        "sceneryCount": 55,
    },
    {
        "country": "BRAZIL",
        "scale": 0.78,
        "displayName": "Amazon Ridge Run",
        "width": 13.0,
        "corners": [(-120, -170, 35), (140, -170, 40), (200, -80, 30), (120, -20, 35), (190, 50, 30),
                    (130, 130, 35), (30, 90, 40), (-40, 160, 30), (-160, 120, 35), (-110, 20, 30),
                    (-190, -60, 35)],
        "start": 0.5,
        "palette": {"ground": [0.16, 0.45, 0.18], "road": [0.32, 0.28, 0.25], "kerb": [0.98, 0.85, 0.10],
                    "verge": [0.55, 0.35, 0.20], "sky": [0.50, 0.80, 0.90], "fog": [0.60, 0.82, 0.75],
                    "accent": [0.10, 0.60, 0.25]},
        "scenery": [("jungleTree", 8, (1, 30)), ("hill", 2, (20, 80)), ("palm", 3, (1, 15))],
        "sceneryCount": 90,
    },
    {
        "country": "US",
        "scale": 0.85,
        "displayName": "Route 99 Downtown",
        "width": 14.0,
        "corners": [(-200, -120, 30), (180, -120, 30), (180, 0, 25), (60, 0, 25), (60, 120, 30),
                    (-80, 120, 25), (-80, 40, 25), (-200, 40, 30)],
        "start": 0.5,
        "palette": {"ground": [0.45, 0.50, 0.40], "road": [0.20, 0.20, 0.21], "kerb": [0.85, 0.10, 0.12],
                    "verge": [0.50, 0.50, 0.45], "sky": [0.55, 0.72, 0.90], "fog": [0.75, 0.80, 0.85],
                    "accent": [0.10, 0.25, 0.70]},
        "scenery": [("billboard", 3, (1, 8)), ("cityBlock", 4, (4, 40)), ("pine", 4, (1, 30))],
        "sceneryCount": 70,
    },
    {
        "country": "THAILANDOPEN",
        "scale": 0.85,
        "displayName": "Phuket Open Circuit",
        "width": 16.0,
        "corners": [(-190, -100, 55), (170, -100, 50), (200, 60, 45), (40, 130, 40), (0, 40, 30),
                    (-90, 60, 30), (-170, 120, 40), (-230, 20, 40)],
        "start": 0.45,
        "palette": {"ground": [0.35, 0.55, 0.30], "road": [0.28, 0.27, 0.30], "kerb": [0.95, 0.95, 0.95],
                    "verge": [0.45, 0.60, 0.32], "sky": [0.95, 0.60, 0.40], "fog": [0.90, 0.70, 0.55],
                    "accent": [0.70, 0.20, 0.60]},
        "scenery": [("pagoda", 2, (8, 40)), ("palm", 6, (1, 25)), ("stand", 1, (2, 6)),
                    ("lightTower", 2, (1, 4))],
        "sceneryCount": 70,
    },
    {
        "country": "SOUTHKOREAOPENS",
        "displayName": "Busan Night Arena",
        "width": 14.0,
        "arena": True,
        "corners": [(-50, -45, 25), (50, -45, 25), (50, 45, 25), (-50, 45, 25)],
        "boundary": [(-75, -70, 28), (75, -70, 28), (75, 70, 28), (-75, 70, 28)],
        "start": 0.7,
        "palette": {"ground": [0.45, 0.45, 0.48], "road": [0.30, 0.30, 0.34], "kerb": [0.95, 0.20, 0.60],
                    "verge": [0.40, 0.40, 0.44], "sky": [0.10, 0.10, 0.25], "fog": [0.15, 0.12, 0.30],
                    "accent": [0.20, 0.90, 0.95]},
        "scenery": [("stand", 3, (4, 10)), ("lightTower", 2, (2, 6)), ("neonBlock", 1, (15, 40))],
        "sceneryCount": 22,
    },
    {
        "country": "UAEOPEN",
        "displayName": "Desert Bowl Arena",
        "width": 14.0,
        "arena": True,
        "corners": [(-55, -40, 30), (45, -50, 30), (60, 15, 25), (10, 20, 22), (-10, 50, 25),
                    (-60, 40, 25)],
        "boundary": [(-78, -72, 35), (72, -78, 35), (78, 68, 35), (-76, 70, 35)],
        "start": 0.7,
        "palette": {"ground": [0.85, 0.72, 0.50], "road": [0.62, 0.50, 0.36], "kerb": [0.90, 0.70, 0.20],
                    "verge": [0.80, 0.66, 0.45], "sky": [0.60, 0.78, 0.98], "fog": [0.95, 0.85, 0.70],
                    "accent": [0.90, 0.70, 0.20]},
        "scenery": [("stand", 3, (4, 10)), ("lightTower", 2, (2, 6)), ("dune", 2, (20, 50))],
        "sceneryCount": 22,
    },
]


# ---------------------------------------------------------------------------------------------
# Plane geometry on (x, z) tuples.

def add(a, b): return (a[0] + b[0], a[1] + b[1])
def sub(a, b): return (a[0] - b[0], a[1] - b[1])
def mul(a, s): return (a[0] * s, a[1] * s)
def dot(a, b): return a[0] * b[0] + a[1] * b[1]
def cross(a, b): return a[0] * b[1] - a[1] * b[0]
def length(a): return math.hypot(a[0], a[1])
def dist(a, b): return length(sub(a, b))
def normalise(a):
    n = length(a)
    return (a[0] / n, a[1] / n)
def left(a): return (-a[1], a[0])  # a quarter turn counter-clockwise in the (x, z) plane


def heading_of(d):
    """Degrees about +y: 0 faces +z, 90 faces +x."""
    h = math.degrees(math.atan2(d[0], d[1]))
    return h + 360.0 if h < 0 else h


def signed_area(loop):
    a = 0.0
    for i, p in enumerate(loop):
        q = loop[(i + 1) % len(loop)]
        a += p[0] * q[1] - q[0] * p[1]
    return a / 2.0


def segments_cross(p1, p2, q1, q2):
    d1 = cross(sub(p2, p1), sub(q1, p1))
    d2 = cross(sub(p2, p1), sub(q2, p1))
    d3 = cross(sub(q2, q1), sub(p1, q1))
    d4 = cross(sub(q2, q1), sub(p2, q1))
    return (d1 * d2 < 0) and (d3 * d4 < 0)


def self_intersections(loop):
    """Pairs of non-adjacent edges of a closed polyline that cross."""
    n = len(loop)
    boxes = []
    for i in range(n):
        a, b = loop[i], loop[(i + 1) % n]
        boxes.append((min(a[0], b[0]), max(a[0], b[0]), min(a[1], b[1]), max(a[1], b[1])))
    hits = []
    for i in range(n):
        bi = boxes[i]
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue
            bj = boxes[j]
            if bi[1] < bj[0] or bj[1] < bi[0] or bi[3] < bj[2] or bj[3] < bi[2]:
                continue
            if segments_cross(loop[i], loop[(i + 1) % n], loop[j], loop[(j + 1) % n]):
                hits.append((i, j))
    return hits


def point_segment_distance(p, a, b):
    ab = sub(b, a)
    t = dot(sub(p, a), ab) / max(dot(ab, ab), 1e-12)
    t = max(0.0, min(1.0, t))
    return dist(p, add(a, mul(ab, t)))


def distance_to_loop(p, loop):
    n = len(loop)
    return min(point_segment_distance(p, loop[i], loop[(i + 1) % n]) for i in range(n))


def corner_path(corners):
    """The closed path of straights and arcs round a corner polygon, as a dense polyline.

    Returns the polyline and, per corner, the arc-length positions where its arc begins and ends
    (measured along the polyline from corner 0's arc start)."""
    n = len(corners)
    turns = []
    for i in range(n):
        d1 = normalise(sub(corners[i][:2], corners[i - 1][:2]))
        d2 = normalise(sub(corners[(i + 1) % n][:2], corners[i][:2]))
        turn = math.atan2(cross(d1, d2), dot(d1, d2))
        turns.append((d1, turn, corners[i][2] * math.tan(abs(turn) / 2.0)))
    for i in range(n):
        j = (i + 1) % n
        if turns[i][2] + turns[j][2] > dist(corners[i][:2], corners[j][:2]):
            raise ValueError("corners %d and %d: radii %.0f and %.0f do not fit the straight between them"
                             % (i, j, corners[i][2], corners[j][2]))
    pts = []
    arcs = []
    for i in range(n):
        v = corners[i][:2]
        r = corners[i][2]
        d1, turn, t = turns[i]
        entry = sub(v, mul(d1, t))
        side = 1.0 if turn > 0 else -1.0
        centre = add(entry, mul(left(d1), r * side))
        a0 = math.atan2(entry[1] - centre[1], entry[0] - centre[0])
        steps = max(2, int(math.ceil(abs(turn) * r / 0.5)))
        arc = []
        for k in range(steps + 1):
            a = a0 + turn * k / steps
            arc.append((centre[0] + r * math.cos(a), centre[1] + r * math.sin(a)))
        arcs.append((len(pts), len(pts) + len(arc) - 1, r, turn))
        pts.extend(arc)
    return pts, arcs


def resample(poly, spacing, start):
    """Uniformly spaced points along a closed polyline, beginning at point `start`."""
    n = len(poly)
    ring = [poly[(start + i) % n] for i in range(n)] + [poly[start % n]]
    cum = [0.0]
    for i in range(1, len(ring)):
        cum.append(cum[-1] + dist(ring[i - 1], ring[i]))
    total = cum[-1]
    count = max(8, int(round(total / spacing)))
    out = []
    j = 0
    for k in range(count):
        s = total * k / count
        while cum[j + 1] < s:
            j += 1
        seg = cum[j + 1] - cum[j]
        f = 0.0 if seg <= 0 else (s - cum[j]) / seg
        out.append(add(ring[j], mul(sub(ring[j + 1], ring[j]), f)))
    return out, total


def loop_length(loop):
    return sum(dist(loop[i], loop[(i + 1) % len(loop)]) for i in range(len(loop)))


def tangents(loop):
    n = len(loop)
    return [normalise(sub(loop[(i + 1) % n], loop[i - 1])) for i in range(n)]


def curvature(loop, k=2):
    """Signed curvature (positive = counter-clockwise in the (x, z) plane) from the circle through
    points i-k, i, i+k."""
    n = len(loop)
    out = []
    for i in range(n):
        a, b, c = loop[i - k], loop[i], loop[(i + k) % n]
        area2 = cross(sub(b, a), sub(c, a))
        den = dist(a, b) * dist(b, c) * dist(a, c)
        out.append(0.0 if den == 0 else 2.0 * area2 / den)
    return out


def smooth_cyclic(values, half):
    n = len(values)
    return [sum(values[(i + j) % n] for j in range(-half, half + 1)) / (2 * half + 1) for i in range(n)]


def offset_loop(loop, normals, d):
    return [add(p, mul(nrm, d)) for p, nrm in zip(loop, normals)]


def point_at(loop, s):
    """Point and tangent at arc length s (wrapping) along a closed polyline."""
    n = len(loop)
    s %= loop_length(loop)
    for i in range(n):
        a, b = loop[i], loop[(i + 1) % n]
        seg = dist(a, b)
        if s <= seg or i == n - 1:
            t = 0.0 if seg <= 0 else min(1.0, s / seg)
            return add(a, mul(sub(b, a), t)), normalise(sub(b, a))
        s -= seg


# ---------------------------------------------------------------------------------------------
# Building a track.

def r2(v):
    return round(v + 0.0, 2) + 0.0


def pt(p):
    return [r2(p[0]), r2(p[1])]


def build(layout):
    arena = layout.get("arena", False)
    width = layout["width"]
    k = layout.get("scale", 1.0)
    corners = [(x * k, z * k, r) for x, z, r in layout["corners"]]
    poly, arcs = corner_path(corners)

    # The start line lies on the straight that leaves corner 0 towards corner 1.
    exit0 = poly[arcs[0][1]]
    entry1 = poly[arcs[1][0]]
    start_pos = add(exit0, mul(sub(entry1, exit0), layout["start"]))
    straight = [exit0, entry1]
    # Insert the start point into the polyline so resampling begins exactly there.
    poly = poly[:arcs[0][1] + 1] + [start_pos] + poly[arcs[0][1] + 1:]
    centre, lap = resample(poly, SAMPLE_SPACING, arcs[0][1] + 1)
    n = len(centre)
    step = lap / n
    tan = tangents(centre)
    kappa = curvature(centre)
    ccw = signed_area(centre) > 0
    inward = [left(t) if ccw else mul(left(t), -1.0) for t in tan]

    # Walls sit at the far edge of the verge. An outer loop must keep karts in, so it winds
    # clockwise; an inner loop keeps them out, so it winds counter-clockwise.
    half = width / 2.0 + VERGE
    walls = []
    if arena:
        bpoly, _ = corner_path(layout["boundary"])
        outer, _ = resample(bpoly, SAMPLE_SPACING * 2, 0)
    else:
        outer = offset_loop(centre, inward, -half)
        inner = offset_loop(centre, inward, half)
        if signed_area(inner) < 0:
            inner.reverse()
        walls.append(("inner", inner))
    if signed_area(outer) > 0:
        outer.reverse()
    walls.insert(0, ("outer", outer))

    # Checkpoints: evenly spaced, the last one on the start/finish line (centre-line point 0).
    count = max(8, min(14, int(round(lap / 80.0))))
    checkpoints = []
    indices = []
    for i in range(1, count + 1):
        idx = int(round(i * n / count)) % n
        indices.append(idx)
        checkpoints.append({"position": pt(centre[idx]), "heading": r2(heading_of(tan[idx])),
                            "width": r2(width + 2 * VERGE)})

    # Starting grid: two abreast behind the line, the player on pole.
    lane = min(3.2, width / 4.0)
    spawns = []
    for k in range(KART_COUNT):
        row, col = divmod(k, 2)
        back = GRID_FIRST_ROW + row * GRID_ROW_GAP + col * GRID_STAGGER
        p, t = point_at(centre, lap - back)
        side = mul(left(t), lane if col == 0 else -lane)
        spawns.append({"position": pt(add(p, side)), "heading": r2(heading_of(t))})

    # Racing line: pulled towards the inside of each corner, in proportion to how sharp it is.
    kappa_s = smooth_cyclic(kappa, int(round(20.0 / step)))
    reach = width / 2.0 - 2.5
    racing = []
    for i in range(n):
        off = reach * max(-1.0, min(1.0, kappa_s[i] * 25.0))
        racing.append(add(centre[i], mul(left(tan[i]), off)))
    racing_lap = loop_length(racing)
    route_count = int(round(racing_lap / ROUTE_SPACING))
    route = [point_at(racing, racing_lap * k / route_count)[0] for k in range(route_count)]

    # Pickups on the racing line, clear of the grid and the line itself. A lap's worth of time
    # pickups buys a lap at about 19 m/s; a lap's worth of fuel cans carries about 12 litres per
    # 900 m, a little more than a full-throttle lap burns in the starter kart.
    n_time = 7 if lap > 500 else 4
    n_fuel = 5 if lap > 500 else 3
    time_value = max(3.0, float(round(lap / 19.0 / n_time)))
    fuel_value = max(1.0, round(2.0 * 12.0 * lap / 900.0 / n_fuel) / 2.0)
    time_pickups = [{"position": pt(point_at(racing, racing_lap * (k + 0.5) / n_time)[0]),
                     "value": time_value} for k in range(n_time)]
    fuel_pickups = [{"position": pt(point_at(racing, racing_lap * (k + 0.3) / n_fuel)[0]),
                     "value": fuel_value} for k in range(n_fuel)]

    # Tyre stacks on the outside verge of every tight corner, and obstacles in the arenas.
    barriers = []
    bcount = 0
    for ci, (_, _, r, turn) in enumerate(arcs):
        if arena or r > 45 or abs(math.degrees(turn)) < 50:
            continue
        # The arc's middle on the resampled centre line: nearest point to the arc midpoint.
        apex = corners[ci]
        j = min(range(n), key=lambda i: dist(centre[i], apex[:2]))
        for k in range(-2, 3):
            idx = (j + int(round(k * 4.0 / step))) % n
            outward = mul(left(tan[idx]), -1.0 if turn > 0 else 1.0)
            p = add(centre[idx], mul(outward, width / 2.0 + 1.6))
            bcount += 1
            barriers.append({"name": "Tires_%02d" % bcount, "position": pt(p), "size": [1.2, 3.0],
                             "heading": r2(heading_of(tan[idx]))})
    if arena:
        rng = random.Random(sum(ord(c) for c in layout["country"]) * 7919 + 1)
        tries = 0
        while bcount < 14 and tries < 5000:
            tries += 1
            p = (rng.uniform(-90, 90), rng.uniform(-90, 90))
            if distance_to_loop(p, outer) < 6 or not inside(p, outer):
                continue
            if distance_to_loop(p, centre) < width / 2.0 + 4:
                continue
            if any(dist(p, tuple(b["position"])) < 9 for b in barriers):
                continue
            bcount += 1
            barriers.append({"name": "Tires_Obstacle_%02d" % bcount, "position": pt(p),
                             "size": [2.4, 2.4], "heading": r2(rng.uniform(0, 90))})

    # Finish: the camera looks at the line's middle; smoke and graffiti stand beside it in pairs.
    finish = centre[0]
    side0 = left(tan[0])
    effects = []
    for along in (-4.0, 0.0, 4.0):
        base = add(finish, mul(tan[0], along))
        for s in (1.0, -1.0):
            effects.append({"kind": "smoke", "position": pt(add(base, mul(side0, s * (width / 2 + 4))))})
    for along in (-9.0, 9.0):
        base = add(finish, mul(tan[0], along))
        for s in (1.0, -1.0):
            effects.append({"kind": "graffiti", "position": pt(add(base, mul(side0, s * (width / 2 + 6))))})

    track = {
        "country": layout["country"],
        "displayName": layout["displayName"],
        "isArena": arena,
        "width": width,
        "palette": layout["palette"],
        "centerLine": [pt(p) for p in centre],
        "checkpoints": checkpoints,
        "spawnPoints": spawns,
        "route": [pt(p) for p in route],
        "timePickups": time_pickups,
        "fuelPickups": fuel_pickups,
        "barriers": barriers,
        "walls": [{"side": side, "points": [pt(p) for p in loop]} for side, loop in walls],
        "finishPoint": pt(finish),
        "finishEffects": effects,
        "scenery": [],
    }
    track["scenery"] = place_scenery(layout, track, centre, tan, outer)
    facts = {"lap": lap, "centre": centre, "tan": tan, "kappa": kappa, "indices": indices,
             "straight": straight, "arcs": arcs, "outer": outer}
    return track, facts


def inside(p, loop):
    """Even-odd test."""
    c = False
    n = len(loop)
    for i in range(n):
        a, b = loop[i], loop[(i + 1) % n]
        if (a[1] > p[1]) != (b[1] > p[1]):
            x = a[0] + (p[1] - a[1]) * (b[0] - a[0]) / (b[1] - a[1])
            if p[0] < x:
                c = not c
    return c


def place_scenery(layout, track, centre, tan, outer):
    rng = random.Random(sum(ord(c) * (i + 1) for i, c in enumerate(layout["country"])))
    kinds = layout["scenery"]
    total = sum(w for _, w, _ in kinds)
    width = track["width"]
    arena = track["isArena"]
    keep_clear = [tuple(b["position"]) for b in track["barriers"]] + \
                 [tuple(e["position"]) for e in track["finishEffects"]]
    placed = []
    n = len(centre)
    tries = 0
    while len(placed) < layout["sceneryCount"] and tries < 6000:
        tries += 1
        pick = rng.uniform(0, total)
        for kind, w, (near, far) in kinds:
            pick -= w
            if pick <= 0:
                break
        scale = r2(rng.uniform(0.8, 1.3))
        radius = FOOTPRINT[kind] * scale
        i = rng.randrange(n)
        side = rng.choice((1.0, -1.0))
        gap = rng.uniform(near, far)
        if arena:
            # Around the outside of the arena wall, facing in.
            j = rng.randrange(len(outer))
            a, b = outer[j], outer[(j + 1) % len(outer)]
            out = mul(left(normalise(sub(b, a))), -1.0 if signed_area(outer) > 0 else 1.0)
            p = add(a, mul(out, 2.0 + gap + radius))
            if inside(p, outer) or distance_to_loop(p, outer) < radius + 2.0:
                continue
            face = sub(a, p)
        else:
            p = add(centre[i], mul(left(tan[i]), side * (width / 2 + VERGE + 2.0 + gap + radius)))
            if distance_to_loop(p, centre) < width / 2 + VERGE + 2.0 + radius:
                continue
            face = sub(centre[i], p)
        if any(dist(p, q) < radius + r + 1.0 for q, r in placed):
            continue
        if any(dist(p, q) < radius + 3.0 for q in keep_clear):
            continue
        heading = heading_of(face) if kind in FACES_ROAD else rng.uniform(0, 360)
        placed.append((p, radius))
        track["scenery"].append({"kind": kind, "position": pt(p), "heading": r2(heading), "scale": scale})
    return track["scenery"]


# ---------------------------------------------------------------------------------------------
# Checks on the finished data, as written (rounded), so the files themselves are what is checked.

def check(track, facts):
    errors = []
    name = track["country"]
    arena = track["isArena"]
    width = track["width"]
    centre = [tuple(p) for p in track["centerLine"]]
    lap = loop_length(centre)
    half_road = width / 2.0

    def fail(msg):
        errors.append("%s: %s" % (name, msg))

    if arena:
        if not 250 <= lap <= 1100:
            fail("arena loop length %.0f m outside 250..1100" % lap)
    elif not 700 <= lap <= 1100:
        fail("lap length %.0f m outside 700..1100" % lap)
    if not 12 <= width <= 16:
        fail("road width %.1f outside 12..16" % width)
    hits = self_intersections(centre)
    if hits:
        fail("centre line crosses itself at edges %s" % hits[:3])
    kappa = curvature(centre)
    tight = max(abs(k) for k in kappa)
    if tight > 1.0 / (MIN_RADIUS * 0.97):
        i = max(range(len(kappa)), key=lambda j: abs(kappa[j]))
        fail("corner radius %.1f m at %s below %.0f" % (1.0 / tight, centre[i], MIN_RADIUS))
    # The grid and the line sit on a straight.
    for s in range(-30, 11):
        i = int(round(s / (lap / len(centre)))) % len(centre)
        if abs(kappa[i]) > 1.0 / 300.0:
            fail("start/finish area is not straight (radius %.0f m at %d m)" % (1.0 / abs(kappa[i]), s))
            break

    # Road clearance between distant stretches: nothing but the track's own neighbourhood may
    # come within a road and two verges of any point.
    step = lap / len(centre)
    reach = int(math.ceil((width + 2 * VERGE + 6) * 2.0 / step))
    for i in range(0, len(centre), 3):
        for j in range(len(centre)):
            gap = min((i - j) % len(centre), (j - i) % len(centre))
            if gap > reach and dist(centre[i], centre[j]) < width + 2 * VERGE + 4:
                fail("stretches at %s and %s are too close" % (centre[i], centre[j]))
                break
        else:
            continue
        break

    # Checkpoints: count, order along the loop, the last on the line, each across the road.
    cps = track["checkpoints"]
    if not 8 <= len(cps) <= 14:
        fail("%d checkpoints" % len(cps))
    proj = [nearest_index(tuple(c["position"]), centre) for c in cps]
    if proj[-1] != 0:
        fail("last checkpoint is not on the start/finish line")
    order = [p if p != 0 else len(centre) for p in proj]
    if any(b <= a for a, b in zip(order, order[1:])):
        fail("checkpoints out of driving order: %s" % order)
    for k, c in enumerate(cps):
        i = proj[k]
        if abs(angle_diff(c["heading"], heading_of(facts["tan"][i]))) > 2.0:
            fail("checkpoint %d does not face the driving direction" % k)
        if c["width"] < width:
            fail("checkpoint %d narrower than the road" % k)

    # Spawn points on the road, behind the line, facing forward.
    sp = track["spawnPoints"]
    if len(sp) != KART_COUNT:
        fail("%d spawn points" % len(sp))
    fwd = facts["tan"][0]
    for k, s in enumerate(sp):
        p = tuple(s["position"])
        if distance_to_loop(p, centre) > half_road - 1.0:
            fail("spawn point %d is off the road" % k)
        if dot(sub(p, centre[0]), fwd) >= -1.0:
            fail("spawn point %d is not behind the finish line" % k)
        if abs(angle_diff(s["heading"], heading_of(fwd))) > 5.0:
            fail("spawn point %d faces the wrong way" % k)
    for a in range(len(sp)):
        for b in range(a + 1, len(sp)):
            if dist(tuple(sp[a]["position"]), tuple(sp[b]["position"])) < 3.0:
                fail("spawn points %d and %d overlap" % (a, b))

    # Route: closed, on the road, evenly spaced.
    route = [tuple(p) for p in track["route"]]
    for i, p in enumerate(route):
        q = route[(i + 1) % len(route)]
        if not 8.0 <= dist(p, q) <= 16.0:
            fail("route step %d is %.1f m" % (i, dist(p, q)))
            break
        if distance_to_loop(p, centre) > half_road - 1.5:
            fail("route point %d is off the road" % i)
            break
    if self_intersections(route):
        fail("route crosses itself")

    # Pickups on the road and spread round the lap.
    for kind in ("timePickups", "fuelPickups"):
        items = track[kind]
        if len(items) < 3:
            fail("too few %s" % kind)
        at = sorted(nearest_index(tuple(x["position"]), centre) * step for x in items)
        for x in items:
            if distance_to_loop(tuple(x["position"]), centre) > half_road - 1.5:
                fail("%s at %s is off the road" % (kind, x["position"]))
        gaps = [b - a for a, b in zip(at, at[1:])] + [at[0] + lap - at[-1]]
        if max(gaps) > 2.5 * lap / len(items):
            fail("%s bunched together" % kind)

    # Walls: each a simple loop wound for the side it keeps, and clear of the road.
    walls = track["walls"]
    if not walls or walls[0]["side"] != "outer" or sum(w["side"] == "outer" for w in walls) != 1:
        fail("walls must start with the single outer loop")
    if not arena and len(walls) != 2:
        fail("a circuit needs an outer and an inner wall")
    for w in walls:
        loop = [tuple(p) for p in w["points"]]
        if self_intersections(loop):
            fail("%s wall crosses itself" % w["side"])
        area = signed_area(loop)
        if (w["side"] == "outer") != (area < 0):
            fail("%s wall is wound the wrong way" % w["side"])
        closest = min(distance_to_loop(p, centre) for p in loop[::2])
        if closest < half_road + 0.5:
            fail("%s wall comes within %.1f m of the centre line" % (w["side"], closest))
        for i in range(len(loop)):
            a, b = loop[i], loop[(i + 1) % len(loop)]
            for j in range(0, len(centre), 4):
                c, d = centre[j], centre[(j + 4) % len(centre)]
                if segments_cross(a, b, c, d):
                    fail("%s wall crosses the road" % w["side"])
                    break
            else:
                continue
            break
    if arena:
        outer = [tuple(p) for p in walls[0]["points"]]
        xs = [p[0] for p in outer]
        zs = [p[1] for p in outer]
        if not (120 <= max(xs) - min(xs) <= 160 and 120 <= max(zs) - min(zs) <= 160):
            fail("arena is %.0f x %.0f m" % (max(xs) - min(xs), max(zs) - min(zs)))
        if not all(inside(p, outer) for p in centre):
            fail("arena loop leaves the arena")

    # Tyre stacks: named for the authoring tools and off the road.
    for b in track["barriers"]:
        if "Tires" not in b["name"]:
            fail("barrier %s lacks 'Tires' in its name" % b["name"])
        for corner in box_corners(b):
            if distance_to_loop(corner, centre) < half_road + 0.2:
                fail("barrier %s stands on the road" % b["name"])
                break
        if arena and not inside(tuple(b["position"]), [tuple(p) for p in walls[0]["points"]]):
            fail("barrier %s is outside the arena" % b["name"])

    # Finish effects in pairs; scenery off the road and its verges.
    fx = track["finishEffects"]
    for kind in ("smoke", "graffiti"):
        if sum(e["kind"] == kind for e in fx) % 2:
            fail("odd number of %s effects" % kind)
    for s in track["scenery"]:
        r = FOOTPRINT[s["kind"]] * s["scale"]
        if distance_to_loop(tuple(s["position"]), centre) < half_road + VERGE + r:
            fail("scenery %s at %s is on the track" % (s["kind"], s["position"]))
    if len(track["scenery"]) < 15:
        fail("only %d scenery objects" % len(track["scenery"]))
    return errors


def nearest_index(p, loop):
    return min(range(len(loop)), key=lambda i: dist(p, loop[i]))


def angle_diff(a, b):
    return (a - b + 180.0) % 360.0 - 180.0


def box_corners(b):
    h = math.radians(b["heading"])
    fwd = (math.sin(h), math.cos(h))
    side = (fwd[1], -fwd[0])
    w, d = b["size"][0] / 2.0, b["size"][1] / 2.0
    c = tuple(b["position"])
    return [add(c, add(mul(side, sx * w), mul(fwd, sz * d))) for sx in (-1, 1) for sz in (-1, 1)]


# ---------------------------------------------------------------------------------------------
# Output.

def dumps(track):
    """JSON with one list entry a line: readable diffs without a line per number."""
    lines = ["{"]
    keys = list(track.keys())
    for k, key in enumerate(keys):
        value = track[key]
        comma = "," if k + 1 < len(keys) else ""
        if isinstance(value, list) and value:
            lines.append('  "%s": [' % key)
            for i, item in enumerate(value):
                tail = "," if i + 1 < len(value) else ""
                lines.append("    " + compact(item) + tail)
            lines.append("  ]" + comma)
        else:
            lines.append('  "%s": %s%s' % (key, compact(value), comma))
    lines.append("}")
    return "\n".join(lines) + "\n"


def compact(value):
    return json.dumps(value, separators=(", ", ": "), ensure_ascii=False)


def write_png(path, width, height, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * width * 3:(y + 1) * width * 3]) for y in range(height))

    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def preview(track, path, size=800):
    pts = [tuple(p) for w in track["walls"] for p in w["points"]] + \
          [tuple(s["position"]) for s in track["scenery"]]
    xs = [p[0] for p in pts]
    zs = [p[1] for p in pts]
    x0, z0 = min(xs) - 10, min(zs) - 10
    scale = (size - 1) / max(max(xs) + 10 - x0, max(zs) + 10 - z0)
    px = bytearray([int(c * 255) for c in track["palette"]["ground"]] * size * size)

    def to_px(p):
        return (p[0] - x0) * scale, (size - 1) - (p[1] - z0) * scale  # +z up the picture

    def disc(p, r, colour):
        cx, cy = to_px(p)
        rr = max(1.0, r * scale)
        for y in range(int(cy - rr), int(cy + rr) + 1):
            for x in range(int(cx - rr), int(cx + rr) + 1):
                if 0 <= x < size and 0 <= y < size and (x - cx) ** 2 + (y - cy) ** 2 <= rr * rr:
                    i = (y * size + x) * 3
                    px[i:i + 3] = bytes(colour)

    def line(loop, colour, closed=True, r=0.6):
        n = len(loop)
        for i in range(n if closed else n - 1):
            a, b = loop[i], loop[(i + 1) % n]
            steps = max(1, int(dist(a, b) / 1.0))
            for k in range(steps + 1):
                disc(add(a, mul(sub(b, a), k / steps)), r, colour)

    centre = [tuple(p) for p in track["centerLine"]]
    road = [int(c * 255) for c in track["palette"]["road"]]
    for p in centre:
        disc(p, track["width"] / 2.0, road)
    for w in track["walls"]:
        line([tuple(p) for p in w["points"]], (20, 20, 20))
    line([tuple(p) for p in track["route"]], (255, 255, 255), r=0.3)
    for c in track["checkpoints"]:
        h = math.radians(c["heading"])
        side = (math.cos(h), -math.sin(h))
        p = tuple(c["position"])
        line([add(p, mul(side, c["width"] / 2)), add(p, mul(side, -c["width"] / 2))], (250, 250, 0), False)
    for s in track["spawnPoints"]:
        disc(tuple(s["position"]), 1.0, (0, 120, 255))
    disc(tuple(track["spawnPoints"][0]["position"]), 1.2, (255, 0, 0))
    for p in track["timePickups"]:
        disc(tuple(p["position"]), 1.5, (0, 255, 255))
    for p in track["fuelPickups"]:
        disc(tuple(p["position"]), 1.5, (255, 120, 0))
    for b in track["barriers"]:
        disc(tuple(b["position"]), 1.2, (0, 0, 0))
    for s in track["scenery"]:
        disc(tuple(s["position"]), FOOTPRINT[s["kind"]] * s["scale"],
             [int(c * 255) for c in track["palette"]["accent"]])
    write_png(path, size, size, px)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="compare with the files on disk, write nothing")
    ap.add_argument("--preview", metavar="DIR", help="also write a top-view PNG of each track")
    args = ap.parse_args()

    problems = []
    stale = []
    for layout in LAYOUTS:
        try:
            track, facts = build(layout)
        except ValueError as e:
            problems.append("%s: %s" % (layout["country"], e))
            continue
        text = dumps(track)
        # Check what the file will hold, after rounding.
        problems += check(json.loads(text), facts)
        path = os.path.join(TRACK_DIR, layout["country"] + ".json")
        if args.check:
            old = open(path, encoding="utf-8").read() if os.path.exists(path) else None
            if old != text:
                stale.append(path)
        else:
            os.makedirs(TRACK_DIR, exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            preview(track, os.path.join(args.preview, layout["country"] + ".png"))
        print("%-16s lap %6.1f m  checkpoints %2d  route %3d  scenery %3d  min radius %.1f m" % (
            layout["country"], facts["lap"], len(track["checkpoints"]), len(track["route"]),
            len(track["scenery"]), 1.0 / max(abs(k) for k in curvature(facts["centre"]))))
    for p in problems:
        print("error: " + p, file=sys.stderr)
    for p in stale:
        print("stale: %s (run scripts/gen_tracks.py)" % os.path.relpath(p, ROOT), file=sys.stderr)
    return 1 if problems or stale else 0


if __name__ == "__main__":
    sys.exit(main())
