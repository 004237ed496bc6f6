#pragma once

#include <type_traits>

#include "engine/core/NameId.h"
#include "engine/core/PropertyDataValues.h"
#include "engine/core/Reflection.h"

// Setter and getter adapters of property descriptors, generated from member
// pointers:
//   fieldSetter / fieldGetter   a data member stored and read directly
//   nameSetter / nameGetter     a NameId member: the value's text is interned;
//                               the getter gives a string value of its text
//   callSetter / callGetter     a member function (a virtual one dispatches
//                               virtually)
// Setters read values with type-tested access: a value of another type or no
// value reads as the type's zero.  Getters always return a new value.
//
//   KETRA_PROPERTIES_BEGIN(CMyNode, CBaseNode)
//   KETRA_PROPERTY("Visible", (fieldSetter<ThisClass, &ThisClass::m_visible>),
//                  (fieldGetter<ThisClass, &ThisClass::m_visible>))
//   KETRA_PROPERTIES_END()

namespace ketra
{
// The value class that holds a C++ type.
template <class T>
struct PropertyValueClass;

template <>
struct PropertyValueClass<s32>
{
    using Type = CPropertyDataInt;
};
template <>
struct PropertyValueClass<bool>
{
    using Type = CPropertyDataBool;
};
template <>
struct PropertyValueClass<f32>
{
    using Type = CPropertyDataFloat;
};
template <>
struct PropertyValueClass<video::SColor>
{
    using Type = CPropertyDataColor;
};
template <>
struct PropertyValueClass<video::SColorf>
{
    using Type = CPropertyDataColorf;
};
template <>
struct PropertyValueClass<core::vector2df>
{
    using Type = CPropertyDataVector2d;
};
template <>
struct PropertyValueClass<core::vector3df>
{
    using Type = CPropertyDataVector3d;
};
template <>
struct PropertyValueClass<core::rectf>
{
    using Type = CPropertyDataRect;
};
template <>
struct PropertyValueClass<core::stringc>
{
    using Type = CPropertyDataString;
};
template <>
struct PropertyValueClass<core::stringw>
{
    using Type = CPropertyDataStringW;
};
template <>
struct PropertyValueClass<core::array<core::stringw>>
{
    using Type = CPropertyDataStringWArray;
};

// The member of a value of T's class, or T's zero.
template <class T>
inline T readPropertyValue(const PropertyDataPtr& value)
{
    using Value = typename PropertyValueClass<T>::Type;
    if (const Value* typed = propertyCast<Value>(value))
        return typed->value;
    return T();
}

// A new value of T's class holding a copy.
template <class T>
inline PropertyDataPtr makePropertyValue(const T& value)
{
    using Value = typename PropertyValueClass<T>::Type;
    return PropertyDataPtr(new Value(value));
}

namespace detail
{
template <class T>
struct MemberDataTraits;
template <class C, class T>
struct MemberDataTraits<T C::*>
{
    using Type = T;
};

template <class T>
struct MemberSetterTraits;
template <class C, class R, class A>
struct MemberSetterTraits<R (C::*)(A)>
{
    using Argument = std::remove_cv_t<std::remove_reference_t<A>>;
};

template <class T>
struct MemberGetterTraits;
template <class C, class R>
struct MemberGetterTraits<R (C::*)() const>
{
    using Result = std::remove_cv_t<std::remove_reference_t<R>>;
};
template <class C, class R>
struct MemberGetterTraits<R (C::*)()>
{
    using Result = std::remove_cv_t<std::remove_reference_t<R>>;
};
} // namespace detail

template <class Class, auto Member>
void fieldSetter(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    using T = typename detail::MemberDataTraits<decltype(Member)>::Type;
    if (Class* typed = detail::downCast<Class>(object))
        typed->*Member = readPropertyValue<T>(value);
}

template <class Class, auto Member>
PropertyDataPtr fieldGetter(IObjectWithProperties* object)
{
    using T = typename detail::MemberDataTraits<decltype(Member)>::Type;
    const Class* typed = detail::downCast<Class>(object);
    return makePropertyValue<T>(typed ? typed->*Member : T());
}

// The value's 8-bit text, whatever its type (empty for no value), interned.
template <class Class, auto Member>
void nameSetter(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (Class* typed = detail::downCast<Class>(object))
        typed->*Member = core::NameId(propertyToString(value));
}

template <class Class, auto Member>
PropertyDataPtr nameGetter(IObjectWithProperties* object)
{
    const Class* typed = detail::downCast<Class>(object);
    return CPropertyDataString::create(typed ? (typed->*Member).getText() : core::stringc());
}

template <class Class, auto Setter>
void callSetter(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    using T = typename detail::MemberSetterTraits<decltype(Setter)>::Argument;
    if (Class* typed = detail::downCast<Class>(object))
        (typed->*Setter)(readPropertyValue<T>(value));
}

template <class Class, auto Getter>
PropertyDataPtr callGetter(IObjectWithProperties* object)
{
    using T = typename detail::MemberGetterTraits<decltype(Getter)>::Result;
    Class* typed = detail::downCast<Class>(object);
    return makePropertyValue<T>(typed ? (typed->*Getter)() : T());
}

// A setter member that takes a NameId: the value's text is interned.
template <class Class, auto Setter>
void callNameSetter(IObjectWithProperties* object, const PropertyDataPtr& value)
{
    if (Class* typed = detail::downCast<Class>(object))
        (typed->*Setter)(core::NameId(propertyToString(value)));
}

// A getter member that answers a NameId: a string value of its text.
template <class Class, auto Getter>
PropertyDataPtr callNameGetter(IObjectWithProperties* object)
{
    Class* typed = detail::downCast<Class>(object);
    return CPropertyDataString::create(typed ? core::stringc((typed->*Getter)().getText()) : core::stringc());
}
} // namespace ketra
