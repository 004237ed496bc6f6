// A level shares its texture's count.
u32 CSurface::release()
{
    if (m_owner)
    {
        --m_references;
        return m_owner->release();
    }
    const u32 left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

ITexture* CDriver::createTarget()
{
    // Held, so that no path below needs a target->release();
    com_ptr<ITexture> target;
    if (m_device->createTexture(64, 64, 1, 0, FMT_A8R8G8B8, POOL_DEFAULT, target.put()) < 0)
        logLine("no target: ->release() is never written", LOG_ERROR);
    return target.detach();
}
