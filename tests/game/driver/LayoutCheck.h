#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace ketra::scene
{
class CBaseNode;
}

namespace game::test
{
class CGameDriver;

// A rectangle on screen, in design pixels.
struct SScreenBox
{
    float left = 0, top = 0, right = 0, bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    // The width and height the two share; empty when they do not meet.
    SScreenBox overlap(const SScreenBox& other) const;
};

// What a node draws when shown: the box around the quads of its visible
// sprites and nine-grid sprites (its template's included), or its bounds
// when it draws none.  Needs a video driver that makes textures.
SScreenBox drawnBox(ketra::scene::CBaseNode* node);

// Checks the level's HUD (from "scenes/Interface.kscn") against the levels
// (the map objects, fields, buildings, pickups, altars and castle of each
// "scenes/Scene" + N + ".kscn", and the level's own pictures over its map,
// those its script shows included; hidden ones as they show when revealed):
// - nothing of a level lies under the HUD's counters, buttons, objectives
//   panel or medal bar, nor does what a thing shows over the map in play
//   (the pins of the workers ordered to it, its sign of a refused order, an
//   altar's charging bar and spell buttons), nor an enemy standing where
//   enemies enter a level, nor a rock or tree drawn into the level's ground
//   (read from its picture's SVG source under `dataSources`, the data set's
//   text sources; skipped when empty);
// - a level's buildings and build places leave each other free;
// - the build menu leaves the counters free;
// - the objectives' tick boxes lie inside the panel's inner frame, and the
//   field tooltip's texts 8 px inside its bubble;
// - the dialog's portraits and bubbles leave the HUD free and, in the
//   teaching levels 1 and 2, every thing of the level and its pins;
// - no path between two other points runs through a grove's crowns;
// - a wooden bridge runs along each path through its middle.
// One line per overlap.
std::vector<std::string> checkLevelLayouts(CGameDriver& game, const std::filesystem::path& dataSources = {});

// A level's things that are meant to stand on one another: the level, the
// two things (named as the overlap check names them, "group/name") and why.
struct SMeantOverlap
{
    int level;
    const char* one;
    const char* other;
    const char* why;
};

// Checks that the things of every level's map (its castle, buildings and
// build places, fields, map objects, pickups and altars, hidden ones as they
// show when revealed, an altar with the charging bar it shows in play) leave
// each other's pictures free: one line for each pair whose pictures share
// more than `margin` px both across and down, unless the pair is one of
// `meant`.  A pair of `meant` that no longer overlaps is told as well.  The
// castle, buildings, build places, fields and altars keep the same margin
// off the ponds (open or frozen), bushes, rocks and trees drawn into the
// level's ground (read from its picture's SVG source under `dataSources`).
std::vector<std::string> checkMapThingOverlaps(CGameDriver& game, const std::vector<SMeantOverlap>& meant,
                                               float margin, const std::filesystem::path& dataSources);

// A level's roads as the water check sees them: the points of its path
// graph, its roads (the graph's edges), the boxes of the pictures over its
// water a road may cross (its map objects and the bridges and fords it
// draws, which stay; those hidden as the level starts, shown once what
// covers them is cleared; the obstacles that stand as it starts and go once
// cleared, by name), the points of its teleport gates and the SVG source of
// its ground picture.
struct SMapPoint
{
    float x = 0, y = 0;
};
struct SRoadMap
{
    std::filesystem::path ground;
    std::map<int, SMapPoint> points;
    std::vector<std::pair<int, int>> roads;
    std::vector<SScreenBox> crossings;
    std::vector<SScreenBox> shownLater;
    std::vector<std::pair<std::string, SScreenBox>> clearedAway;
    std::set<int> gates;
};

// One line (starting with `file`) for each road of the map that crosses the
// ground's water where no crossing lies over it, with the first wet point it
// crosses, looked at twice: as the level starts (the crossings and the
// standing obstacles, not what shows later) and once every obstacle is
// cleared (the crossings and what shows later); a road from one gate to
// another is walked inside the teleport.  Where only an obstacle that goes
// once cleared lies over the water, the line names the obstacle: the road
// then runs over open water.
std::vector<std::string> wetRoads(const SRoadMap& map, const std::string& file);

// Checks every level's roads (the edges of its path graph between the
// points of its scene) against the water drawn into its ground (the rivers
// and ponds of the ground picture's SVG source under `dataSources`), as the
// level starts (the map objects and pictures shown then, standing dams and
// fallen trees included) and once every dam and fallen tree is cleared (the
// castle then hides them whole, and a hidden map object shows): one line for
// each road that crosses water where no map object (a bridge, mostly) nor a
// bridge or ford picture of the level's own lies over it, unless it runs
// from one teleport gate to another (see `wetRoads`).
std::vector<std::string> checkRoadsOverWater(CGameDriver& game, const std::filesystem::path& dataSources);
// A thing of a level that lies on what the ground check keeps it off, as
// meant: the level, the thing (as the check names it), what it lies on
// ("water", "road", "rock" for the ground's rocks, trees and hills,
// "crossing" for a bridge or ford a gate stands on, "interface") and why.
struct SMeantOnGround
{
    int level;
    const char* thing;
    const char* ground;
    const char* why;
};

// Checks every level's things against its ground picture (read from the
// SVG source under `dataSources` the picture is drawn from): its castle,
// buildings, build places, fields, map objects, altars and the level's own
// pictures, less `margin` px of rim, stand on land unless they carry a road
// over the water (a bridge, a dam, the ice), and a stone gate, whose
// towers reach its picture's edges, keeps the whole picture off the water
// and the bridges and fords; the ground's rocks and trees
// stand on land and beside each other and the map objects; the roads it
// draws keep off the water save under a crossing, run under no part of
// the interface, lead to a thing without running on under or past it (the
// castle, and what a walker stops at on the road, aside), and each thing
// that shuts a road stands on one.  One line for each fault not in
// `meant`, and for each of `meant` that no longer holds.
std::vector<std::string> checkThingsOnGround(CGameDriver& game, const std::vector<SMeantOnGround>& meant,
                                             float margin, const std::filesystem::path& dataSources);
} // namespace game::test
