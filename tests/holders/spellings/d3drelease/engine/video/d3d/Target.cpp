// Sets the previous render target again, then releases the reference to it.
void CTarget::restore()
{
    m_device->setRenderTarget(0, m_previous);
    m_previous->release();
}
