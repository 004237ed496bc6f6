// Takes a child out of the list, then drops its reference.
void CLayer::removeChild(CBaseNode* node)
{
    m_children.erase(m_children.linear_search(node));
    node->drop();
}
