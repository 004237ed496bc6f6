#pragma once

// Items are deleted with the list: delete item; is never written.
CItemList::CItemList(const CItemList&) = delete;

void CItemList::removeLast()
{
    m_items.pop_back();
}

void CItemList::release()
{
    if (--m_references == 0)
        delete this;
}

void CItemList::dropText()
{
    // The text is a std::vector: no delete[] m_text; here.
    m_text.clear();
    logLine("delete-player scene", LOG_INFO);
    const auto copy = core::adopt(m_items[0]->clone());
}
