#pragma once

#include <memory>
#include <vector>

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
    // The kind's "Type" text and its "Value" (what the level's outlook
    // weighs).
    virtual const char* getType() const = 0;
    virtual ketra::s64 getValue() const = 0;
    // Reads the kind's attributes from the "Objective" element the reader
    // stands on.
    virtual void load(ketra::io::IXmlReader* reader) = 0;
};

// A new objective of the kind named by its "Type" text (whole text, case
// sensitive), or null.
std::unique_ptr<ILevelObjective> createLevelObjective(const ketra::core::stringw& type);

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

    ketra::u32 size() const { return static_cast<ketra::u32>(m_objectives.size()); }
    ILevelObjective* operator[](ketra::u32 index) const { return m_objectives[index].get(); }
    // Takes the objective at `index` out of the list; the later ones move up.
    std::unique_ptr<ILevelObjective> take(ketra::u32 index);

private:
    std::vector<std::unique_ptr<ILevelObjective>> m_objectives;
};
} // namespace game
