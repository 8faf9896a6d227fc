#!/usr/bin/env python3
"""Writes the level templates under assets/prefabs/levels/ from one layout per level.

Each level is a drivable place: ground, roads, blocks, a ramp up to a rooftop, an
accident site with its pick-up zone, a hospital with its drop-off zone, a map
trigger that arms the fail zone, two checkpoints and some traffic. Edit the
layouts here and run the script; the JSON files are committed."""
import json
import sys
from pathlib import Path

GREY = [0.35, 0.35, 0.38]
ROAD = [0.15, 0.15, 0.16]
GRASS = [0.30, 0.45, 0.25]
BLOCK = [0.65, 0.60, 0.55]
HOSPITAL = [0.90, 0.90, 0.95]
RED = [0.80, 0.15, 0.10]


def solid(name, pos, scale, color, rotation=None, tag=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "BoxCollider"}, {"type": "MeshRenderer", "color": color}]}
    if rotation:
        o["rotation"] = rotation
    if tag:
        o["tag"] = tag
    return o


def visual(name, pos, scale, color):
    return {"name": name, "position": pos, "scale": scale, "components": [{"type": "MeshRenderer", "color": color}]}


def flat(obj):
    """A slab at the bottom of the stage shadows nothing below it: it only receives shadows, and
    leaving it out of the sun's depth pass spares the whole shadow map a layer of fragments."""
    for c in obj["components"]:
        if c["type"] == "MeshRenderer":
            c["cast_shadows"] = False
    return obj


def nav(obj, walkable):
    """Makes the object's box navigation geometry: a drivable surface or an obstacle cut out of one."""
    obj["components"].append({"type": "NavMeshSource", "walkable": walkable})
    return obj


def road(name, pos, scale):
    return nav(flat(visual(name, pos, scale, ROAD)), True)


def hospital_roads(hospital, cross_z):
    """A yard in front of the hospital (drop-off and "SlideStart" on it) and a lane from the cross
    road to it that passes beside the building, never through it."""
    hx, _, hz = hospital
    roads = [road("HospitalYard", [hx + 13, 0.01, hz + 10], [46, 0.02, 32])]
    if cross_z != hz:
        lo, hi = sorted((cross_z, hz))
        roads.append(road("HospitalLane", [hx + 30, 0.01, (lo + hi) / 2], [12, 0.02, hi - lo + 12]))
    return roads


def trigger(name, tag, pos, size, enabled=True):
    box = {"type": "BoxCollider", "is_trigger": True, "size": size}
    if not enabled:
        box["enabled"] = False
    return {"name": name, "tag": tag, "position": pos, "components": [box]}


def mover(pos, to, speed):
    """Traffic moved by code (its collider follows, nothing pushes it): back and forth between where it
    stands and `to`, at `speed` m/s, once the accident cut-scene is over."""
    return [{"type": "TrafficMover", "Waypoints": [pos, to], "speed": speed, "StartDelay": 5.0}]


def person(name, pos, index, color, to):
    """A pedestrian walking the pavement beside a road."""
    return {"name": name, "tag": "TrafficCar", "position": pos,
            "components": [{"type": "BoxCollider", "size": [0.6, 1.8, 0.6]},
                           {"type": "MeshRenderer", "color": color},
                           {"type": "TrafficeOrHumanCheck", "HumanCarCheck": False, "index": index}]
            + mover(pos, to, 1.4)}


def car(name, pos, color, to):
    """A car driving its lane, 3 m beside the middle of the road."""
    return {"name": name, "tag": "TrafficCar", "position": pos,
            "components": [{"type": "BoxCollider", "size": [2.0, 1.5, 4.2]},
                           {"type": "MeshRenderer", "color": color},
                           {"type": "TrafficeOrHumanCheck", "HumanCarCheck": True, "index": 0}]
            + mover(pos, to, 8.0)}


def level(n, L):
    root = f"Level{n}"
    site, hospital = L["site"], L["hospital"]
    x0, z0 = L["start"]
    river_end = L["cross_z"] - 8
    stage = [
        flat(solid("Ground", [0, -0.5, 0], [400, 1, 400], GRASS)),
        road("RoadNorthSouth", [0, 0.01, 0], [12, 0.02, 320]),
        road("RoadEastWest", [0, 0.01, L["cross_z"]], [320, 0.02, 12]),
        nav(solid("BlockA", [-20, 8, L["cross_z"] - 30], [18, 16, 30], BLOCK), False),
        nav(solid("BlockB", [20, 6, L["cross_z"] - 30], [18, 12, 30], BLOCK), False),
        nav(solid("BlockC", [-20, 10, L["cross_z"] + 30], [18, 20, 30], BLOCK), False),
        # A ramp from the cross road up to the flat roof of a parking deck: 25 degrees over 26 m
        # rises the deck's 11 m, its foot at the road's edge and its top at the roof's.
        nav(solid("Ramp", [L["ramp_x"], 5.05, L["cross_z"] + 18], [10, 1, 26], GREY, rotation=[-25, 0, 0]), True),
        nav(solid("Rooftop", [L["ramp_x"], 5.5, L["cross_z"] + 50], [30, 11, 40], GREY), True),
    ] + hospital_roads(L["hospital"], L["cross_z"])
    accident = {
        "name": "AccidentSite", "position": site,
        "children": [
            {"name": "AccidentCam", "tag": "AccidentCam", "position": [8, 6, -12], "rotation": [20, -30, 0],
             "components": [{"type": "Camera", "field_of_view": 50}]},
            {"name": "CrashedCar", "position": [3, 0.75, 2], "rotation": [0, 35, 0], "scale": [2, 1.5, 4.2],
             "components": [{"type": "MeshRenderer", "color": RED}]},
            {"name": "Patient", "tag": "Patient", "position": [0, 0.2, 0], "scale": [0.6, 0.4, 1.8],
             "components": [{"type": "MeshRenderer", "color": [0.9, 0.7, 0.6]}]},
            {"name": "PatientModels", "position": [0, 0.2, 0],
             "components": [{"type": "PatientObj", "Patient": [f"/{root}/AccidentSite/PatientModels/Model{i}"
                                                               for i in (1, 2, 3)]}],
             "children": [{"name": f"Model{i}", "active": False,
                           "components": [{"type": "MeshRenderer", "color": [0.9, 0.7 - 0.1 * i, 0.6]}]}
                          for i in (1, 2, 3)]},
            {"name": "PickupZone", "position": [0, 0, -6],
             "children": [
                 visual("Marking", [0, 0.02, 0], [8, 0.02, 8], [1, 0.9, 0.2]),
                 trigger("PickPatientTrigger", "PickPatient", [0, 1.5, 0], [8, 3, 8]),
             ]},
        ],
    }
    hospital_obj = {
        "name": "Hospital", "position": hospital,
        "children": [
            nav(solid("HospitalBuilding", [0, 10, -20], [40, 20, 16], HOSPITAL), False),
            {"name": "SlideStart", "tag": "SlideStart", "position": [0, 0, 20]},
            {"name": "DropOffZone", "position": [0, 0, 0],
             "children": [
                 visual("Marking", [0, 0.02, 0], [8, 0.02, 8], [0.2, 0.6, 1]),
                 trigger("ParkPosTrigger", "ParkPos", [0, 1.5, 0], [8, 3, 8]),
             ]},
        ],
    }
    mission = {"name": "Mission", "tag": "Mission", "position": hospital,
               "children": [visual("HospitalSign", [0, 8, -11], [10, 3, 0.3], RED)]}
    route = [
        {"name": "PlayerPos", "tag": "PlayerPos", "position": [x0, 1.3, z0]},
        {"name": "StartPosition", "tag": "StartPosition", "position": [x0, 1.3, z0]},
        {"name": "TrafficSpawner", "tag": "TrafficSpawner", "position": [0, 0, 0]},
        trigger("MapTrigger", "DestroyMap", [0, 1.5, z0 + 20], [12, 3, 1]),
        trigger("CheckPoint1", "CheckPoint", [0, 1.5, z0 + 40], [12, 3, 1]),
        trigger("CheckPoint2", "CheckPoint", [0, 1.5, z0 + 80], [12, 3, 1]),
        # The river beside the road, south of the cross road (which has no bridge): armed once the map
        # trigger is passed.
        {"name": "FailZone", "tag": "GameOver", "position": [L["river_x"], -0.4, (river_end - 150) / 2],
         "components": [{"type": "BoxCollider", "is_trigger": True, "size": [20, 2, river_end + 150],
                         "enabled": False},
                        {"type": "MeshRenderer", "color": [0.1, 0.3, 0.7]}]},
    ]
    traffic = {
        "name": "Traffic",
        "children": [
            person("Pedestrian1", [8, 0.9, z0 + 30], 0, [0.2, 0.4, 0.8], [8, 0.9, z0 + 70]),
            person("Pedestrian2", [-8, 0.9, z0 + 60], 1, [0.8, 0.4, 0.2], [-8, 0.9, z0 + 20]),
            person("Pedestrian3", [8, 0.9, L["cross_z"] + 8], 0, [0.4, 0.7, 0.3], [30, 0.9, L["cross_z"] + 8]),
            car("Car1", [-3, 0.75, z0 + 50], [0.9, 0.9, 0.1], [-3, 0.75, L["cross_z"] - 12]),
            car("Car2", [3, 0.75, L["cross_z"] - 20], [0.2, 0.8, 0.9], [3, 0.75, z0 + 60]),
        ],
    }
    return {"name": root, "children": stage + [accident, hospital_obj, mission] + route + [traffic]}


LAYOUTS = [
    {"start": (0, -100), "site": [0, 0, 90], "hospital": [-90, 0, 20], "cross_z": 20, "ramp_x": 40, "river_x": 60},
    {"start": (0, -120), "site": [60, 0, 40], "hospital": [0, 0, 130], "cross_z": 40, "ramp_x": -45, "river_x": -70},
    {"start": (0, -140), "site": [-100, 0, 60], "hospital": [100, 0, 100], "cross_z": 60, "ramp_x": 45, "river_x": 70},
]


def dump(obj, indent=0):
    """JSON with one object per line where it fits, so the files stay readable."""
    flat = json.dumps(obj)
    pad = " " * indent
    if len(flat) + indent <= 110 or not isinstance(obj, (dict, list)):
        return pad + flat
    if isinstance(obj, list):
        return pad + "[\n" + ",\n".join(dump(v, indent + 2) for v in obj) + "\n" + pad + "]"
    parts = []
    for k, v in obj.items():
        inner = dump(v, indent + 2).lstrip()
        parts.append(pad + "  " + json.dumps(k) + ": " + inner)
    return pad + "{\n" + ",\n".join(parts) + "\n" + pad + "}"


def main() -> int:
    out = Path(__file__).resolve().parent.parent / "assets" / "prefabs" / "levels"
    out.mkdir(parents=True, exist_ok=True)
    for n, layout in enumerate(LAYOUTS, start=1):
        (out / f"level{n}.json").write_text(dump(level(n, layout)) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
