/*
 * Lets tests look at what drawing code sends to a driver without a graphics device. The material
 * calls overwrite one current material, and each primitive list drawn is stored together with a
 * copy of it, so a test can check the order and state of draws afterwards. Image parts go to a
 * list of their own, and two counters track material and 2D mode changes. Nothing here clears the
 * lists or counters, so a test that wants a fresh start empties them itself.
 */
#pragma once

#include <vector>

#include "engine/video/CreationParameters.h"
#include "engine/video/NullDriver.h"
#include "engine/video/RenderMaterial.h"

namespace ketra::video::test
{
// A Null driver that writes down what is drawn through it, with a clock the
// test sets.
class CRecordingDriver : public CNullDriver
{
public:
    struct SDraw
    {
        // Left empty for other vertex types, where vertexCount still tells how many were passed.
        std::vector<SVertex> vertices; // copied when the vertex type is 0
        std::vector<u16> indices;      // copied for 16-bit index lists
        bool hasIndices = false;
        u32 vertexCount = 0;
        u32 primitiveCount = 0;
        u32 vertexType = 0;
        u32 indexType = 0;
        u32 primitiveType = 0;
        CRenderMaterial material; // the material set when the draw was made
    };

    struct SImagePart
    {
        core::position2di position;
        core::recti sourceRect;
        SColor color;
        bool useAlphaChannel = false;
        bool clipped = false;
    };

    explicit CRecordingDriver(const core::dimension2du& screenSize = core::dimension2du(800, 600),
                              io::IFileSystem* fileSystem = nullptr)
        : CNullDriver(parametersFor(screenSize), fileSystem)
    {
    }

    // Static because it runs while the base class is being constructed, before this object's own
    // fields exist.
    static SKetraCreationParameters parametersFor(const core::dimension2du& screenSize)
    {
        SKetraCreationParameters parameters;
        parameters.windowSize = screenSize;
        parameters.bits = 32;
        return parameters;
    }

    // Does not forward to the base class, so the material is visible to later draws just through
    // current.
    void setMaterial(const CRenderMaterial& material) override
    {
        ++materialsSet;
        current = material;
    }

    bool setRenderStates2DMode() override
    {
        ++modes2D;
        return CNullDriver::setRenderStates2DMode();
    }

    void drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                                 u32 vertexType, u32 indexType, u32 primitiveType) override
    {
        CNullDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                             primitiveType);
        SDraw draw;
        draw.vertexCount = vertexCount;
        draw.primitiveCount = primitiveCount;
        draw.vertexType = vertexType;
        draw.indexType = indexType;
        draw.primitiveType = primitiveType;
        draw.material = current;
        if (vertexType == EVT_STANDARD && vertices)
        {
            const SVertex* v = static_cast<const SVertex*>(vertices);
            draw.vertices.assign(v, v + vertexCount);
        }
        draw.hasIndices = indices != nullptr;
        if (indices && indexType == EIT_16BIT)
        {
            // The caller gives a primitive count and no index count, so the length to copy is
            // worked out from the primitive type.
            const u16* i = static_cast<const u16*>(indices);
            draw.indices.assign(i, i + getIndexCountFromPrimitives(primitiveType, primitiveCount));
        }
        draws.push_back(draw);
    }

    // Keeps neither the texture nor the clip rectangle itself, just whether a rectangle was given.
    void draw2DImagePart(const ITexture*, const core::position2di& position, const core::recti& sourceRect,
                         const core::recti* clipRect, SColor color, bool useAlphaChannel) override
    {
        imageParts.push_back({position, sourceRect, color, useAlphaChannel, clipRect != nullptr});
    }

    u32 getMaximalPrimitiveCount() const override { return maximalPrimitiveCount; }

    u32 getRealTime() const override { return now; }

    u32 now = 0;
    // Starts at the largest u32, so the limit matters once a test lowers it.
    u32 maximalPrimitiveCount = 0xFFFFFFFFu;
    u32 materialsSet = 0;
    u32 modes2D = 0;
    CRenderMaterial current;
    std::vector<SDraw> draws;
    std::vector<SImagePart> imageParts;
};
} // namespace ketra::video::test
