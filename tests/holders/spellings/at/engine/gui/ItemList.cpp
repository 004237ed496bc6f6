// Adopts item i before erasing its slot, so the release comes last.
void CItemList::removeAt(u32 i)
{
    const auto item = core::adopt(m_items.at(i));
    m_items.erase(i);
}
