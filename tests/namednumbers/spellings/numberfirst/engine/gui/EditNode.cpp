// Answers true for key 27 and false for other keys.
bool CEditNode::OnEventKeyDown(CEventInputKeyDown* event)
{
    return 27 == event->key;
}
