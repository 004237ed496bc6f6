// Deletes the leader together with the squad that owns it.
GSquad::~GSquad()
{
    delete
        m_leader;
}
