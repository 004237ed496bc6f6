/*
 * Checks the adapters that connect named properties to fields and member functions of a class. A
 * small widget declares a property table; the tests write and read through that table by name or
 * index, then look at the widget's fields directly to see what arrived. Values travel as
 * reference-counted property data objects, and a setter given another type than it reads usually
 * stores a zero value instead of failing. Getters hand out new value objects, so callers cannot
 * change the widget through them.
 */
#include <gtest/gtest.h>

#include "engine/core/PropertyAdapters.h"
#include "engine/core/RefPtr.h"
#include "engine/core/ReferenceCounted.h"

using namespace ketra;
using namespace ketra::core;

namespace
{
// Test object with one property for each kind of adapter. Its fields are public, so the adapters
// can take member pointers to them and the tests can check them without going through a property.
class CWidget : public IReferenceCounted, public IObjectWithProperties
{
    KETRA_DECLARE_PROPERTIES()
public:
    void setPosition(const vector3df& p)
    {
        position = p;
        // Only this setter marks the object here, which lets a test tell a call of the setter from
        // a direct write to the field.
        dirty = true;
    }
    const vector3df& getPosition() const { return position; }
    // Accepts 0 to 3 only.
    void setMode(s32 m)
    {
        if (m >= 0 && m <= 3)
            mode = m;
    }
    s32 getMode() const { return mode; }
    // Virtual, so a property that names this base function can be tested against an override.
    virtual void setEnabled(bool e) { enabled = e; }
    bool isEnabled() const { return enabled; }

    NameId name;
    bool visible = true;
    vector3df position;
    s32 mode = 0;
    bool enabled = true;
    bool dirty = false;
    stringw caption;
};

// Inherits the property table unchanged and only replaces a virtual setter.
class CFancyWidget : public CWidget
{
public:
    // Stores the opposite value, so the stored flag shows which of the two versions ran.
    void setEnabled(bool e) override { enabled = !e; } // visible through the base's descriptor
};

// The adapter arguments are wrapped in parentheses because the preprocessor would otherwise split
// them at the commas in their template lists. A null getter, as on WriteOnly, makes a property
// that can be set but not read.
KETRA_PROPERTIES_BEGIN(CWidget, IObjectWithProperties)
KETRA_PROPERTY("Name", (nameSetter<ThisClass, &ThisClass::name>), (nameGetter<ThisClass, &ThisClass::name>))
KETRA_PROPERTY("Visible", (fieldSetter<ThisClass, &ThisClass::visible>), (fieldGetter<ThisClass, &ThisClass::visible>))
KETRA_PROPERTY("Position", (callSetter<ThisClass, &ThisClass::setPosition>),
               (callGetter<ThisClass, &ThisClass::getPosition>))
KETRA_PROPERTY("PressMode", (callSetter<ThisClass, &ThisClass::setMode>), (callGetter<ThisClass, &ThisClass::getMode>))
KETRA_PROPERTY("Enabled", (callSetter<ThisClass, &ThisClass::setEnabled>),
               (callGetter<ThisClass, &ThisClass::isEnabled>))
KETRA_PROPERTY("Caption", (fieldSetter<ThisClass, &ThisClass::caption>), (fieldGetter<ThisClass, &ThisClass::caption>))
KETRA_PROPERTY("WriteOnly", (fieldSetter<ThisClass, &ThisClass::dirty>), nullptr)
KETRA_PROPERTIES_END()
} // namespace

TEST(PropertyAdapters, SettersReadTypedValuesAndZeroOtherTypes)
{
    // adopt takes over the reference that the new object starts with, without adding one.
    auto w = core::adopt(new CWidget());

    EXPECT_TRUE(w->setPropertyByName("Visible", CPropertyDataBool::create(false)));
    EXPECT_FALSE(w->visible);
    // Set back to true, so that the false stored by the next call is visible.
    w->visible = true;
    w->setPropertyByName("Visible", CPropertyDataInt::create(1));
    EXPECT_FALSE(w->visible) << "an int is not a bool: reads as false";

    w->setPropertyByName("Position", CPropertyDataVector3d::create(vector3df(1, 2, 3)));
    EXPECT_EQ(w->position, vector3df(1, 2, 3));
    EXPECT_TRUE(w->dirty) << "the class's setter ran";
    // A 2D vector is not widened: the result is (0, 0, 0), not (4, 5, 0).
    w->setPropertyByName("Position", CPropertyDataVector2d::create(vector2df(4, 5)));
    EXPECT_EQ(w->position, vector3df(0, 0, 0));
    w->setPropertyByName("Position", PropertyDataPtr());
    EXPECT_EQ(w->position, vector3df(0, 0, 0)) << "no value reads as zero";

    w->setPropertyByName("PressMode", CPropertyDataInt::create(2));
    // The adapter passes 9 on, and setMode ignores it because it is above 3, so the earlier 2
    // stays.
    w->setPropertyByName("PressMode", CPropertyDataInt::create(9));
    EXPECT_EQ(w->mode, 2) << "the setter validates";

    // Name store: the text of a value of any type is interned.
    w->setPropertyByName("Name", CPropertyDataString::create("Ok"));
    EXPECT_EQ(w->name, NameId("Ok"));
    w->setPropertyByName("Name", CPropertyDataInt::create(12));
    EXPECT_EQ(w->name.getText(), "12");
    w->setPropertyByName("Name", PropertyDataPtr());
    EXPECT_TRUE(w->name.isEmpty());

    w->setPropertyByName("Caption", CPropertyDataStringW::create(stringw(u"H\u00e9llo")));
    EXPECT_EQ(w->caption, u"H\u00e9llo");

    // Starts from true, so that a write by any of the three refused calls would show in the check
    // after them.
    w->visible = true;
    EXPECT_FALSE(w->setPropertyByName("visible", CPropertyDataBool::create(false))) << "names are case-sensitive";
    EXPECT_FALSE(w->setPropertyByIndex(-1, CPropertyDataBool::create(false)));
    EXPECT_FALSE(w->setPropertyByIndex(99, CPropertyDataBool::create(false)));
    EXPECT_TRUE(w->visible);
    w.reset();

    auto fancy = core::adopt(new CFancyWidget());
    // The table holds a pointer to CWidget::setEnabled; calling it on the derived object runs the
    // override, which turns true into false.
    fancy->setPropertyByName("Enabled", CPropertyDataBool::create(true));
    EXPECT_FALSE(fancy->enabled) << "a virtual setter dispatches to the override";
}

TEST(PropertyAdapters, GettersReturnFreshValues)
{
    auto w = core::adopt(new CWidget());
    w->name = NameId("Title");
    w->position = vector3df(7, 8, 9);

    PropertyDataPtr name = w->getPropertyByName("Name");
    // Later lines dereference the value, so a null result must end the test here.
    ASSERT_TRUE(name);
    EXPECT_EQ(name->getTypeId(), EPT_STRING);
    EXPECT_EQ(name->toString(), "Title");

    PropertyDataPtr position = w->getPropertyByName("Position");
    ASSERT_TRUE(propertyCast<CPropertyDataVector3d>(position));
    // A count of 1 means the caller is the sole owner and the widget keeps no link to the value.
    EXPECT_EQ(position->getReferenceCount(), 1);
    propertyCast<CPropertyDataVector3d>(position)->value.x = 100;
    EXPECT_EQ(w->position.x, 7.0f) << "a snapshot: changing it leaves the object alone";
    EXPECT_NE(w->getPropertyByName("Position"), position) << "every call makes a new value";

    PropertyDataPtr visible = w->getPropertyByName("Visible");
    ASSERT_TRUE(propertyCast<CPropertyDataBool>(visible));
    EXPECT_TRUE(propertyCast<CPropertyDataBool>(visible)->value);
    EXPECT_EQ(propertyToString(w->getPropertyByName("PressMode")), "0");

    // A property without a getter and an unknown name both give a null value, so the caller cannot
    // tell them apart by the result.
    EXPECT_FALSE(w->getPropertyByName("WriteOnly"));
    EXPECT_FALSE(w->getPropertyByName("Missing"));
}
