// The match: set-up, the thirty turns, the end, and the keys pressed during play.
#include <cstdlib>

#include "engine/GLIMEngine.h"
#include "engine/GLIMObserver.h"
#include "engine/GLIMTraps.h"
#include "support/Console.h"
#include "support/Keyboard.h"

namespace glim {

// Runs a match from set-up to the final report and reacts to the keys read on the way. PlayGLIM
// copies the configuration and the mode into globals, and PlayMatch builds the arena and the
// players from them before PlayTurns takes one player after another until none is left in the
// turn. CheckKey changes gMode while the match runs, so the loop reads its flags afresh. gPlNow
// names the player in play, and after an exception PlayGLIM uses it to tell whose failure it was.
void InitEngine() {
    gInitGUI = false;
    FillInteractionTables();
}

namespace {

void WrName(const StringAr& name) { WrStrN(name.data(), STRING_LEN); }

// The flag is flipped before the text is chosen, so the comment names the new state.
void Toggle(bool& flag, const char* setText, const char* resetText) {
    flag = !flag;
    ShowComment(2, flag ? setText : resetText);
}

void PlayTurns(const TeamsAr& teams, const TeamNamesAr& teamNames) {
    // The counter rises at the top of the body: started from 0, the turns are numbered 1 to 30.
    // The test is for inequality, so a start above NBR_TURNS would not stop at the limit.
    while (gTurnCtr != NBR_TURNS) {
        ++gTurnCtr;
        Tell([](MatchObserver& o) { o.TurnStart(gTurnCtr); });
        WrStr("TURN ");
        WrCard(gTurnCtr, 0);
        WrLn();
        BirthOfGhostsAndEls(teams);
        TellRefresh();

        gPlNow = GetNextPlayerToPlay();
        while (gPlNow != nullptr) {
            PlRc* pl = gPlNow;
            if (gMode.fullChaos) pl->hasPlayed = true;
            if (gMode.showDetails && gMode.showPlByPl) {
                WrStr("<<<<< ");
                WrPl(pl->prop);
                WrStr(" at ");
                WrPosRc(pl->prop.pos);
                WrStr(">>>>>");
                WrLn();
            }
            Tell([pl](MatchObserver& o) { o.PlayerTurn(*pl); });
            // Saved before DoPlMoves runs, while currentPos still stands where the previous turn
            // left it.
            pl->previousPos = pl->currentPos;
            pl->turn = gTurnCtr;
            // Cleared before the behaviour runs, so mine positions named by an earlier player do
            // not count for this one.
            gNbrMinePos = 0;
            gNbrMinePosPut = 0;
            ViewRc* view = CalculateView(pl->prop.pos, pl->prop.plType, pl->view);
            MoveRc* moves = CallPlBehaviour(pl->behaviourProc, pl->prop, view, teamNames);
            // Cleared only after the behaviour call, which received prop with the flag still set
            // and so could learn of the kill.
            pl->prop.wasKilled = false;
            // The moves are already chosen but not yet carried out, so this pause shows the
            // situation the player decided on. Quitting here leaves them undone.
            if (gMode.showPlByPl) {
                TellViewShown();
                ShowComment(2, "Any key to continue or (q)uit");
                CheckKey(ReadKey(), false, true);
                if (gMode.showArenaInTextMode) WrArena();
            }
            DoPlMoves(pl, moves, teamNames);
            // From here on the code goes by gPlNow and no longer by pl: gPlNow may be null after
            // the moves, and then no path is written.
            if (gMode.showDetails && gPlNow != nullptr) WrPath(gPlNow);
            gPlNow = GetNextPlayerToPlay();
        }

        // hasPlayed was set as each player was picked, so one still false here had no turn. The
        // flag is reset for the next turn.
        if (gMode.fullChaos) {
            for (PlRc* pl = gPls; pl != nullptr; pl = pl->next) {
                if (!pl->hasPlayed) {
                    WrStr("Error in fullChaos mode !!");
                    WrLn();
                    WrStr("A player was forgotten.");
                    WrLn();
                }
                pl->hasPlayed = false;
            }
        }
        // In player-by-player mode the pause and the text arena have already come with each
        // player, so they are not repeated at the end of the turn.
        if (!gMode.showPlByPl) {
            if (gMode.pushEnterToContinue) {
                ShowComment(2, "Any key to continue or (q)uit");
                CheckKey(ReadKey(), false, true);
                ReadLineEnd();
            }
            if (gMode.showArenaInTextMode) WrArena();
        }
        WrName(teamNames[WHITE]);
        WrStr(" (WHITE) ");
        WrCard(gPoints[WHITE], 0);
        WrStr(" points against ");
        WrName(teamNames[BLACK]);
        WrStr(" (BLACK) ");
        WrCard(gPoints[BLACK], 0);
        WrStr(" !!");
        WrLn();
    }
}

void PlayMatch(const TeamsAr& teams) {
    WrStr("Start PlayGLIM");
    WrLn();
    InitialiseGameVariables();
    const TeamNamesAr teamNames{teams[WHITE].name, teams[BLACK].name};
    // No player is current during set-up, so an exception there is not blamed on one, and error
    // lines of the start procedures go to the last count.
    gPlNow = nullptr;
    CreateArena();
    InitialiseEls(teams);
    CreatePls(teams);
    CallInitTeamProc(teams, WHITE);
    CallInitTeamProc(teams, BLACK);
    WrStr("Finished Initialisation");
    WrLn();
    if (gMode.showArenaInTextMode) WrArena();
    if (!gMode.dontShowGUI) {
        const bool first = !gInitGUI;
        bool shown = false;
        // OpenDisplay stands left of the || so that it is called for each observer; the other way
        // round, the first success would skip the rest.
        for (MatchObserver* o : Observers::All()) shown = o->OpenDisplay(teamNames, first) || shown;
        if (first && !shown) {
            WrStr("Could not open a graphical display for the game :-(");
            WrLn();
            WrStr("Please report display problems to the maintainers of the GLIM display (GLIMGui).");
            WrLn();
            WrLn();
            WrStr("Check whether you have the latest version of the game engine.");
            WrLn();
            WrStr("We fix bugs as we go");
            WrLn();
        }
        // Set even when no display opened, so a later match does not print the advice again.
        gInitGUI = true;
    }
    Tell([&](MatchObserver& o) { o.MatchStart(teams); });
    TellRefresh();
    ShowComment(2, "Press (p)ause, (q)uit or e,L,d,s,+,-,i");

    PlayTurns(teams, teamNames);

    WrLn();
    WrStatistics(teamNames);
    // PlayTurns ends with gPlNow null, so the end procedures run without a current player, and
    // before the players are disposed of.
    CallEndTeamProc(teams, WHITE);
    CallEndTeamProc(teams, BLACK);
    DisposePls(gPls);
    gPls = nullptr;
    if (!gMode.dontPushEnterToFinish) {
        ShowComment(2, "Any key to finish game");
        ReadKey();
        ReadLineEnd();
    }
}

}  // namespace

void PlayGLIM(GameConfRc conf, GameModeRc mode, TeamsAr teams) {
    InstallCrashHandlers();
    // A program that plays through the game library without the front end's set-up has not
    // called InitEngine; the interaction tables are all it would miss.
    if (gCollisionPls[EATER][EATER] == nullptr) FillInteractionTables();
    gConf = conf;
    // Keys change this copy only, so the caller's mode stays as it was and the next match starts
    // from the mode it is given.
    gMode = mode;
    RecordMatchEnd(MatchEndEn::PLAYING);
    try {
        PlayMatch(teams);
    } catch (...) {
        // The match is abandoned. Team failures were recorded and reported by the inner traps
        // (which forgot the current player); a player still current means the engine itself failed.
        const char* message = CurrentFailureMessage();
        if (gPlNow != nullptr) {
            RecordFailure(MatchEndEn::ENGINE_FAILURE, TeamCodeEn::NONE, gPlNow->prop.camp, gPlNow->prop.plType, message);
            ReportEngineFailure(message);
            TellMatchEnd();
            EndProgram(ExitStatusOf(MatchEndEn::ENGINE_FAILURE));
        }
        // The inner trap's record is kept: recording again here would overwrite the camp and the
        // team code it names.
        if (gOutcome.end == MatchEndEn::TEAM_FAILURE) {
            TellMatchEnd();
            EndProgram(ExitStatusOf(MatchEndEn::TEAM_FAILURE));
        }
        // WHITE is only a filler, as the camp has a meaning for team failures alone.
        RecordFailure(MatchEndEn::ENGINE_FAILURE, TeamCodeEn::NONE, WHITE, NO_EL, message);
        WrStr("The GLIMEngine has detected an error outside the moves of a player.");
        WrLn();
        WrFailureMessage(message);
        TellMatchEnd();
        EndProgram(ExitStatusOf(MatchEndEn::ENGINE_FAILURE));
    }
    RecordMatchEnd(MatchEndEn::NORMAL);
    TellMatchEnd();
}

namespace {

// The pace one step faster. The step is not exact in binary: four steps down from 0.2 leave about
// 7e-9 s, which would still count as a pace and let a fifth step make it negative (and the next
// slower step only bring it back to about 0). The window's pauses are counted in milliseconds,
// so what is left below half of one is no pause at all; the pace never goes below 0.
float FasterInterval(float interval) {
    constexpr float LEFTOVER = 0.0005f;
    const float faster = interval - GUI_REFRESH_STEP;
    // One test covers small and negative results: 0.12 gives 0.07 and is kept, 0.03 gives -0.02
    // and becomes 0.
    return faster < LEFTOVER ? 0.0f : faster;
}

}  // namespace

void CheckKey(char c, bool checkPause, bool putDefaultMessage) {
    if (checkPause && (c == 'p' || c == 'P' || c == ' ')) {
        ShowComment(2, "Game PAUSED ... any key");
        // The key that ends the pause goes on to the switch, so q quits straight from a pause. A
        // blank starts a pause but also ends one.
        do {
            c = ReadKey();
        } while (c == 'p' || c == 'P');
    }
    switch (c) {
        case '+':
            if (gMode.GUI_RefreshInterval > 0) {
                gMode.GUI_RefreshInterval = FasterInterval(gMode.GUI_RefreshInterval);
                ShowComment(2, "Faster GUI animation");
            } else {
                ShowComment(2, " ");
            }
            break;
        case '-':
            // There is no upper limit; from 0 the first press gives 0.05.
            gMode.GUI_RefreshInterval += GUI_REFRESH_STEP;
            ShowComment(2, "Slower GUI animation");
            break;
        case 'q': case 'Q': case 'a': case 'A':
            // The end is recorded before the observers are told, and the console is flushed before
            // the program exits.
            RecordMatchEnd(MatchEndEn::QUIT);
            TellMatchEnd();
            FlushConsole();
            std::exit(ExitStatusOf(MatchEndEn::QUIT));
        case 'd': case 'D':
            Toggle(gMode.showDetails, "Set showDetails", "Reset showDetails");
            break;
        case 'e': case 'E':
            Toggle(gMode.pushEnterToContinue, "Set pushEnterToContinue", "Reset pushEnterToContinue");
            break;
        case 'l': case 'L':
            Toggle(gMode.showPlByPl, "Set showPlByPl", "Reset showPlByPl");
            break;
        case 's': case 'S':
            gMode.onlyShowStatistics = !gMode.onlyShowStatistics;
            if (!gMode.onlyShowStatistics) TellRedraw();
            ShowComment(2, gMode.onlyShowStatistics ? "Set onlyShowStatistics" : "Reset onlyShowStatistics");
            break;
        case 'i':
            // Between turns no player is current and the key does nothing. The setting belongs to
            // a camp and kind, so switching it for one ghost switches it for all ghosts of that
            // camp.
            if (gPlNow != nullptr) {
                bool& manual = gMode.playInteractively[gPlNow->prop.camp][gPlNow->prop.plType];
                Toggle(manual, "Set current player interactive", "Reset current player interactive");
            }
            break;
        default:
            if (putDefaultMessage) ShowComment(2, "(p)ause, (q)uit or e,L,d,s,+,-,i");
            break;
    }
}

}  // namespace glim
