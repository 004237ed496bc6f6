// Routes event 47 to a member handler, and releasing key 27 stops group 2.
KETRA_EVENT_MAP_BEGIN(GMenuScene, GBaseScene)
KETRA_EVENT_HANDLER(47, &ThisClass::OnEventSceneNotifyNavigatePreview)
KETRA_EVENT_MAP_END()

bool GMenuScene::OnEventKeyUp(CEventInputKeyUp* event)
{
    if (event && event->key == 27)
        sounds->stopGroup(2);
    return false;
}
