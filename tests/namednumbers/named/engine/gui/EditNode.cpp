// A key is compared with its name: key == 27 is never written.
bool CEditNode::OnEventKeyDown(CEventInputKeyDown* event)
{
    logLine("vk == 13 ends the line", LOG_INFO);
    if (event->key == KEY_ESCAPE || KEY_ENTER == event->key)
        return true;
    switch (m_mode)
    {
    case 27:
        return m_keyIndex == 0;
    default:
        return m_hotKeys.size() != 2;
    }
}
