#include "programme/programme.h"

void ShowManager::load(std::function<void(const QList<TVShowModel*>&)>) {}
