#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace ketra::io
{
class IXmlReader;
}

namespace game
{
class GLevelServices;

// One goal of a level.  It keeps no link to the scene: every evaluation is
// handed the scene and reads what it needs there.  isComplete comes before
// getProgressText, since a counting kind's text uses the latest count.
class ILevelObjective
{
public:
    virtual ~ILevelObjective() = default;
    virtual void update() {}
    virtual bool isComplete(GLevelServices* scene) = 0;
    virtual ketra::core::stringw getText(GLevelServices* scene) = 0;
    virtual ketra::core::stringw getProgressText(GLevelServices* scene) = 0;
    virtual ketra::core::stringw getInfoText() { return ketra::core::stringw(); }
    // Reads the kind's attributes from the "Objective" element the reader
    // stands on.
    virtual void load(ketra::io::IXmlReader* reader) = 0;
};

// A new objective of the kind named by its "Type" text (whole text, case
// sensitive), or null.  The caller owns it.
ILevelObjective* createLevelObjective(const ketra::core::stringw& type);

// The level's objectives in file order; owns every objective it holds.
class GLevelObjectives : public virtual ketra::IReferenceCounted
{
public:
    GLevelObjectives() = default;
    ~GLevelObjectives() override;

    // Replaces the list by the "Objective" elements of the "Objectives"
    // element the reader stands on; unknown kinds are skipped.
    void load(ketra::io::IXmlReader* reader);
    void clear();

    ketra::core::array<ILevelObjective*> objectives;
};
} // namespace game
