/*
 * Adopts the members from last to first, detaches and releases them.
 */
#pragma once

GSquad::~GSquad()
{
    for (unsigned i = m_members.size(); i > 0; --i)
    {
        auto member = core::adopt<GMember>(m_members[i - 1]);
        member->removeFromParent();
    }
}
