#include "engine/content/ContentServices.h"

#include "engine/video/ImageCodecManager.h"

namespace ketra::content
{
namespace
{
template <class T>
struct SHeldService
{
    ~SHeldService() { dropAndClear(object); }
    void set(T* next)
    {
        grabIfNotNull(next);
        dropAndClear(object);
        object = next;
    }
    T* object = nullptr;
};

SHeldService<video::CImageCodecManager>& imageCodecManagerHolder()
{
    static SHeldService<video::CImageCodecManager> holder;
    return holder;
}
} // namespace

video::CImageCodecManager* getImageCodecManager()
{
    SHeldService<video::CImageCodecManager>& holder = imageCodecManagerHolder();
    if (!holder.object)
        holder.object = new video::CImageCodecManager();
    return holder.object;
}

void setImageCodecManager(video::CImageCodecManager* manager)
{
    imageCodecManagerHolder().set(manager);
}
} // namespace ketra::content
