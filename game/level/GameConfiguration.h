#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector3d.h"

namespace ketra
{
class CPropertyContainer;
namespace io
{
class IXmlReader;
class IFileSystem;
} // namespace io
} // namespace ketra

namespace game
{
// The balance values shared by every level: building prices (x gold, y wood,
// z food), production incomes, worker speeds and the defence towers' damage
// and firing period.  Most come from "scenes/GameConfiguration.xml"; the
// tower values have no entry there and keep the built-in ones.
class GGameConfiguration : public virtual ketra::IReferenceCounted
{
public:
    GGameConfiguration();
    ~GGameConfiguration() override;

    // Reads the document node by node: every "Properties" element (at any
    // depth) is applied in document order; reading stops at the closing
    // "Level" tag or at the end.  A null reader changes nothing.
    void loadGameConfiguration(ketra::io::IXmlReader* reader);

    // Copies the known keys of one container into the fields; a missing key
    // keeps the field, a value of another type reads as zero.  A speed that
    // is negative or no number takes its built-in value, a cost part below
    // 0 (or no number) becomes 0; each is logged, as is a speed of 0.
    void readConfigurationProperties(ketra::CPropertyContainer* properties);

    // Opens "scenes/GameConfiguration.xml" through the file system and loads
    // it; without the file the defaults stay and an error line is logged.
    // False when the file could not be opened.
    bool loadFromFile(ketra::io::IFileSystem* fileSystem);

    ketra::core::vector3df farm1Cost{1, 2, 3};
    ketra::core::vector3df farm2Cost{1, 2, 3};
    ketra::core::vector3df mill1Cost{1, 2, 3};
    ketra::core::vector3df mill2Cost{1, 2, 3};
    ketra::core::vector3df mine1Cost{1, 2, 3};
    ketra::core::vector3df mine2Cost{1, 2, 3};
    ketra::core::vector3df lumbercamp1Cost{1, 2, 3};
    ketra::core::vector3df lumbercamp2Cost{1, 2, 3};
    ketra::core::vector3df sunTower1Cost{1, 2, 3};
    ketra::core::vector3df sunTower2Cost{1, 2, 3};
    ketra::core::vector3df lightningTower1Cost{1, 2, 3};
    ketra::core::vector3df lightningTower2Cost{1, 2, 3};
    ketra::core::vector3df windTower1Cost{1, 2, 3};
    ketra::core::vector3df windTower2Cost{1, 2, 3};
    ketra::core::vector3df snowTower1Cost{1, 2, 3};
    ketra::core::vector3df snowTower2Cost{1, 2, 3};
    ketra::s32 farm1Income = 1;
    ketra::s32 farm2Income = 2;
    ketra::s32 mill1Income = 1;
    ketra::s32 mill2Income = 2;
    ketra::s32 mine1Income = 1;
    ketra::s32 mine2Income = 2;
    ketra::s32 lumbercamp1Income = 1;
    ketra::s32 lumbercamp2Income = 1;
    ketra::f32 workerSpeedRun = 1.5f;
    ketra::f32 workerSpeedWalk = 1.0f;
    ketra::f32 workerSpeedPanic = 2.0f;
    ketra::f32 sunTowerDamage = 30;
    ketra::f32 windTowerDamage = 50;
    ketra::f32 snowTowerDamage = 30;
    ketra::f32 lightningTowerDamage = 40;
    ketra::f32 sunTowerPeriod = 2000;
    ketra::f32 windTowerPeriod = 3000;
    ketra::f32 snowTowerPeriod = 2000;
    ketra::f32 lightningTowerPeriod = 1000;
};
} // namespace game
