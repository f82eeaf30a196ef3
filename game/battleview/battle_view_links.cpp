// The links of the battle screens to the screens linked into the game with them.
#include "game/battleview/battle_view.h"

#include "game/menus/event_log.h"
#include "game/menus/tutorials.h"

void InstallBattleViewLinks() {
    BattleViewLinks.OpenTutorialsWindow = [](int32_t ignored) { OpenTutorialsWindow(ignored); };
    BattleViewLinks.ShowTutorialForEvent = ShowTutorialForEvent;
    BattleViewLinks.LogBattleResult = LogBattleResult;
    BattleViewLinks.LogWindowEvent = LogWindowEvent;
    BattleViewLinks.LogBattleSnapshot = LogBattleSnapshot;
}
