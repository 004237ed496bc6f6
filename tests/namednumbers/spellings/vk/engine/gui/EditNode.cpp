// Compares the given code with 13 and reads no member.
bool CEditNode::isEnter(u32 vk) const
{
    return vk == 13;
}
