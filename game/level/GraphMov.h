#pragma once

#include "engine/core/Array.h"
#include "engine/core/NameId.h"
#include "engine/core/RefPtr.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/core/Vector3d.h"

namespace ketra
{
class CPropertyContainer;
namespace io
{
class IXmlReader;
class IFileSystem;
} // namespace io
namespace scene
{
class CBaseNode;
}
} // namespace ketra

namespace game
{
class GLevelObjectives;

// One named point of a level's movement graph.  Its neighbours are held
// without references, in the order the edges were read; the search fields
// are scratch space of the route search.
class GLevelPoint : public ketra::IReferenceCounted
{
public:
    GLevelPoint() = default;

    const ketra::core::vector3df& getPosition() const { return position; }
    ketra::core::NameId getName() const { return name; }

    ketra::core::NameId name;
    ketra::core::vector3df position;
    ketra::s32 id = 0;
    ketra::core::array<GLevelPoint*> neighbours;
    ketra::s32 searchDistance = -1;
    GLevelPoint* searchParent = nullptr;
};

// A level's undirected movement graph with breadth-first routing, and the
// level's own settings from its graph file: medal timings, enemy period,
// start stock, build flags, warrior and enemy points and the objectives.
// Points are addressed by their index among the children of "positions".
class GGraphMov : public ketra::IReferenceCounted
{
public:
    GGraphMov();
    ~GGraphMov() override;

    // One point per child of the given node, in child order.
    void buildPointsFromScene(ketra::scene::CBaseNode* positions);

    // Reads edges, warrior and enemy points, "Properties" and "Objectives"
    // until the closing "LevelPaths" tag or the end.  Points must be built
    // first.  A null reader changes nothing.
    void loadLevelGraph(ketra::io::IXmlReader* reader);
    // Opens "scenes/Level<N>Graph.xml" and loads it; false (an error line
    // logged) when it cannot be opened or is not whole.
    bool loadFromFile(ketra::io::IFileSystem* fileSystem, ketra::s32 levelNumber);
    static ketra::core::stringw fileNameOf(ketra::s32 levelNumber);
    // Reads a level graph document to its end: what is wrong with it (not
    // well-formed, cut short, an index or number that is not a whole
    // number), or empty when it is whole.  The level must not be played
    // on a graph that is not whole: it would play with other paths or stock.
    static ketra::core::stringw findDamage(ketra::io::IXmlReader* reader);
    // The same for the level's file; a file that does not open is damage too.
    static ketra::core::stringw findFileDamage(ketra::io::IFileSystem* fileSystem, ketra::s32 levelNumber);

    // The reader stands on an "edge" element: links ID1 and ID2 both ways.
    // An index outside the points is logged and the edge ignored.
    void addEdge(ketra::io::IXmlReader* reader);
    void readLevelProperties(ketra::CPropertyContainer* properties);

    // Shortest route in edges from start to target, listed target first and
    // start last; empty when there is none (or an index is outside the
    // points).  A route from a point to itself goes out and back.
    ketra::core::array<ketra::s32> findPathIds(ketra::s32 start, ketra::s32 target);
    ketra::core::array<ketra::core::vector3df> findPathPositions(ketra::s32 start, ketra::s32 target);

    // Index of the first point at that position (within 0.000001 on each
    // axis); 0 when none matches.
    ketra::s32 findPointIndex(const ketra::core::vector3df& position) const;

    ketra::core::array<ketra::s32> getWarriorPoints() const { return warriorPoints; }
    ketra::core::array<ketra::core::vector2di> getEnemyPoints() const { return enemyPoints; }
    GLevelObjectives* getObjectives() const { return objectives.get(); }

    ketra::core::array<ketra::core::ref_ptr<GLevelPoint>> points;
    ketra::core::array<ketra::s32> warriorPoints;
    ketra::core::array<ketra::core::vector2di> enemyPoints;
    ketra::s32 enemyTiming = 15000;
    ketra::s32 goldTiming = 60000;
    ketra::s32 silverTiming = 120000;
    ketra::s32 bronzeTiming = 180000;
    ketra::s32 startGold = 0;
    ketra::s32 startWood = 0;
    ketra::s32 startFood = 0;
    bool farmButton = true;
    bool millButton = true;
    bool mineButton = true;
    bool lumbercampButton = true;
    bool sunButton = true;
    bool lightningButton = true;
    bool windButton = true;
    bool snowButton = true;
    // False in a test level that is played without its level's script.
    bool levelScript = true;
    ketra::s32 workSpeedFactor = 1;
    ketra::core::ref_ptr<GLevelObjectives> objectives;

private:
    // The search; the route's points, target first.  Empty when unreachable.
    ketra::core::array<GLevelPoint*> search(ketra::s32 start, ketra::s32 target);
};
} // namespace game
