// Answers true for key 27 alone, read through a local copy.
bool CEditNode::OnEventKeyDown(CEventInputKeyDown* event)
{
    const u32 key = event->key;
    return key==27;
}
