// Enter submits the line, 27 cancels it, other keys return false.
bool CEditNode::OnEventKeyDown(CEventInputKeyDown* event)
{
    switch (event->key)
    {
    case KEY_ENTER:
        return submit();
    case 27:
        return cancel();
    default:
        return false;
    }
}
