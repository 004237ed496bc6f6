// The engine's master group is -1 and stays a number.
void CSoundManager::stopAll() { stopGroup(-1); }
