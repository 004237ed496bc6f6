#pragma once

#include "engine/core/Reflection.h"
#include "engine/scene/BaseNode.h"
#include "game/shell/GameNodeClasses.h"

// The class glue of a game node class that adds no construction work of its
// own: identity (answering its own id and its bases'), the constructor that
// node factories and clones use, and clone.
#define GAME_NODE_CLASS(CLASS, BASE, ID, NAME)                                                                         \
    KETRA_TYPE_IDENTITY(ID, BASE, NAME, NAME)                                                                          \
public:                                                                                                                \
    CLASS(const ::ketra::content::SContentRef& ref, ::ketra::scene::CBaseNode* parent,                                 \
          ::ketra::scene::CSceneManager* sceneManager)                                                                 \
        : BASE(ref, parent, sceneManager)                                                                              \
    {                                                                                                                  \
    }                                                                                                                  \
    ::ketra::scene::CBaseNode* clone(::ketra::scene::CBaseNode* parent = nullptr,                                      \
                                     ::ketra::scene::CSceneManager* sceneManager = nullptr) const override             \
    {                                                                                                                  \
        return ::ketra::scene::cloneNode(*this, parent, sceneManager);                                                 \
    }
