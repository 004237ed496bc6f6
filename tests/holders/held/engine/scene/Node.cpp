CNode::CNode(const CNode&) = delete;

bool CNode::drop() const
{
    if (--m_references == 0)
    {
        delete this;
        return true;
    }
    return false;
}

/* Children are held:
   child->drop();
   delete
       child; */
core::ref_ptr<CNode> CNode::takeChild(u32 index)
{
    return m_children.take(index);
}
