#include "core/game_hooks.h"

GBGameHooks g_game_hooks{};

void gb_set_game_hooks(const GBGameHooks* hooks) { g_game_hooks = hooks ? *hooks : GBGameHooks{}; }
