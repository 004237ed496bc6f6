/*
 * Keeps one shared image codec manager in a function-local static that both accessors reach, so it
 * exists by the first call whatever the start-up order.
 */
#include "engine/content/ContentServices.h"

#include "engine/core/RefPtr.h"
#include "engine/video/ImageCodecManager.h"

namespace ketra::content
{
namespace
{
core::ref_ptr<video::CImageCodecManager>& imageCodecManagerHolder()
{
    static core::ref_ptr<video::CImageCodecManager> holder;
    return holder;
}
} // namespace

video::CImageCodecManager* getImageCodecManager()
{
    core::ref_ptr<video::CImageCodecManager>& holder = imageCodecManagerHolder();
    // Also the case after a null was set.
    if (!holder)
        holder = core::adopt(new video::CImageCodecManager());
    return holder.get();
}

void setImageCodecManager(video::CImageCodecManager* manager)
{
    imageCodecManagerHolder().reset(manager);
}
} // namespace ketra::content
