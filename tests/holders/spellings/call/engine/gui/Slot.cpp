// Deletes the item and clears the pointer, so a second call deletes null.
void CSlot::clear()
{
    delete(m_item);
    m_item = nullptr;
}
