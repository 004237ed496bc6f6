/* The groups by name: no stopGroup(2)
   or KETRA_EVENT_HANDLER(47, ...) here. */
void GMenuScene::leave()
{
    sounds->stopGroup(SOUND_GROUP_MUSIC);
    sounds->setGroupVolume(0.5f, SOUND_GROUP_EFFECTS);
}
