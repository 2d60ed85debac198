// DHGeheugen: the grid memory of "De Dolvarikken" (see the header).
#include "teams/dh/DHGeheugen.h"

#include <algorithm>
#include <cstdlib>

namespace dh {

using namespace glim;

VastElRc VastGeheugen[MAX_ARENA_HEIGHT + 1][MAX_ARENA_WIDTH + 1];
PlPosRc EaterFr, HunterFr, ExplorerFr;
PlPosRc EaterFoe, HunterFoe, ExplorerFoe;
PlPosRc* GhostFr = nullptr;
PlPosRc* GhostFoe = nullptr;
PosRc ExplorerPad[7];
CampEn Ally = WHITE;
GameConfRc Conf{};
CARDINAL Keer = 0, OudCheck = 0, GevaarKeer = 0;

namespace {

const PosRc HOEK{1, 1};

// The targets of GeefTarget depend only on the ghost's cell, the slot ages and our ghosts'
// positions, none of which changes during one ghost call, while the ghost may ask for hundreds
// of targets. They are listed once per ghost cell and memory state; every change of the memory
// bumps gVersie.
CARDINAL gVersie = 1;

struct DoelLijsten {
    CARDINAL versie = 0;
    PosRc positie{0, 0};
    std::vector<PosRc> perOuderdom[ONBEKEND_OUD + 1];  // 1..9 exact age, 10: age 10 or more
    std::vector<PosRc> gezien;                         // cells of age 0
};
DoelLijsten gDoelen;

VastElRc& Slot(PosRc pos) { return VastGeheugen[pos.x][pos.y]; }

void MaakLeeg(PosRc pos) {
    Slot(pos).wat = NO_EL;
    Slot(pos).ouderdom = 0;
}

PlPosRc NieuwRecord(bool known, CARDINAL nummer) { return PlPosRc{known, HOEK, nummer, nullptr}; }

bool OpLijst(const PlPosRc* lijst, PosRc pos) {
    for (const PlPosRc* p = lijst; p != nullptr; p = p->next) {
        if (p->positie == pos) return true;
    }
    return false;
}

bool Gekend(const PlPosRc* lijst) { return lijst != nullptr && lijst->posknown; }

void FreeStaart(PlPosRc* p) {
    if (p == nullptr) return;
    FreeStaart(p->next);
    delete p;
}

}  // namespace

void GeheugenGewijzigd() { ++gVersie; }

CARDINAL Hoogte() { return Conf.arenaHeight; }
CARDINAL Breedte() { return Conf.arenaWidth; }

bool InArena(PosRc pos) { return pos.x >= 1 && pos.x <= Hoogte() && pos.y >= 1 && pos.y <= Breedte(); }

bool Buur(PosRc pos, DirEn dir, PosRc& buur) {
    buur = pos;
    switch (dir) {
        case UP: buur.x = pos.x - 1; break;
        case DOWN: buur.x = pos.x + 1; break;
        case RIGHT: buur.y = pos.y + 1; break;
        case LEFT: buur.y = pos.y - 1; break;
    }
    return InArena(pos) && InArena(buur);
}

void ResetGeheugen() {
    ShotSpoken(GhostFr, false);
    ShotSpoken(GhostFoe, false);
    for (auto& rij : VastGeheugen) {
        for (auto& slot : rij) slot = VastElRc{NO_EL, PosRc{0, 0}, 0};
    }
    EaterFr = HunterFr = ExplorerFr = EaterFoe = HunterFoe = ExplorerFoe = PlPosRc{};
    for (auto& p : ExplorerPad) p = PosRc{0, 0};
    Ally = WHITE;
    Conf = GameConfRc{};
    Keer = OudCheck = GevaarKeer = 0;
    gDoelen = DoelLijsten{};
    GeheugenGewijzigd();
}

void Initialisatie(CampEn OnzeKleur) {
    // When the team plays both camps the second team start comes without a team end in between;
    // the ghost lists of the first are released here instead of being lost.
    ShotSpoken(GhostFr, false);
    ShotSpoken(GhostFoe, false);
    for (CARDINAL x = 1; x <= MAX_ARENA_HEIGHT; ++x) {
        for (CARDINAL y = 1; y <= MAX_ARENA_WIDTH; ++y) {
            VastGeheugen[x][y] = VastElRc{NO_EL, PosRc{x, y}, ONBEKEND_OUD};
        }
    }
    for (CARDINAL i = 1; i <= 6; ++i) ExplorerPad[i] = HOEK;
    Ally = OnzeKleur;
    EaterFoe = NieuwRecord(false, 0);
    HunterFoe = NieuwRecord(false, 0);
    ExplorerFoe = NieuwRecord(false, 0);
    GhostFoe = new PlPosRc(NieuwRecord(false, 0));
    EaterFr = NieuwRecord(true, 0);
    ExplorerFr = NieuwRecord(true, 0);
    HunterFr = NieuwRecord(true, 0);
    GhostFr = new PlPosRc(NieuwRecord(false, 1));
    Conf = GetGameConf();
    GeheugenGewijzigd();
}

void Update(CARDINAL /*Appels*/) {
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) ++VastGeheugen[x][y].ouderdom;
    }
    EaterFoe.posknown = false;
    ExplorerFoe.posknown = false;
    HunterFoe.posknown = false;
    ShotSpoken(GhostFoe, true);
    GeheugenGewijzigd();
}

void DeelZicht(const ViewRc* Zicht, PosRc BeginPositie) {
    for (const ViewRc* v = Zicht; v != nullptr; v = v->next) {
        if (!InArena(v->pos)) continue;  // the engine lists only cells of the arena
        if (v->what <= MINE) {
            Slot(v->pos).wat = v->what;
            Slot(v->pos).ouderdom = 0;
            continue;
        }
        const bool vijand = v->camp != Ally;
        switch (v->what) {
            case EATER: (vijand ? EaterFoe : EaterFr).positie = v->pos; break;
            case HUNTER: (vijand ? HunterFoe : HunterFr).positie = v->pos; break;
            case EXPLORER: (vijand ? ExplorerFoe : ExplorerFr).positie = v->pos; break;
            default: break;
        }
        if (vijand) {
            switch (v->what) {
                case EATER: EaterFoe.posknown = true; break;
                case HUNTER: HunterFoe.posknown = true; break;
                case EXPLORER: ExplorerFoe.posknown = true; break;
                default: IntegreerSpookFoePos(v->pos, v->id); break;
            }
        } else if (v->what == GHOST) {
            IntegreerSpookFriendPos(v->pos, v->id);
        }
        // What the player would have consumed or set off on its cell is gone.
        const ObjectEn wat = Slot(v->pos).wat;
        if (wat == MINE || (wat == APPLE && v->what == EATER) || (wat == BONUS && v->what == EXPLORER)) {
            MaakLeeg(v->pos);
        }
    }
    // A cell in view that the view did not mention is empty now; a remembered mine stays, since
    // mines are never shown.
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const VastElRc& slot = VastGeheugen[x][y];
            if (slot.wat != MINE && slot.ouderdom != 0 && IsInView(BeginPositie, PosRc{x, y})) {
                MaakLeeg(PosRc{x, y});
            }
        }
    }
    GeheugenGewijzigd();
}

void DeelEindPos(PosRc BeginPositie, const MoveRc* Pad, CARDINAL nummer, ObjectEn Type) {
    if (Type == EXPLORER) {
        // Forget the mines our explorer walked over since its last report (it would have died on
        // a mine at the end of a path, and noticed the others).
        CARDINAL j = 6;
        if (IsHome(BeginPositie)) {
            while (j > 0 && IsHome(ExplorerPad[j])) --j;
            if (j >= 1 && InArena(ExplorerPad[j]) && Slot(ExplorerPad[j]).wat == MINE) MaakLeeg(ExplorerPad[j]);
        } else {
            while (j > 0 && ExplorerPad[j] != BeginPositie) --j;
        }
        for (CARDINAL k = 1; k <= j; ++k) {
            const PosRc cel = ExplorerPad[k];
            if (InArena(cel) && Slot(cel).wat == MINE && Slot(cel).ouderdom > 0) MaakLeeg(cel);
        }
    }

    // The cells the path goes through. A link that would leave the arena ends the path there:
    // the engine's frame walls stop the player at that point, and no slot outside the grid's
    // arena part is ever looked up.
    const CARDINAL maxZetten = (Type == EATER || Type == EXPLORER) ? 6 : 5;
    PosRc cel[7];
    cel[0] = BeginPositie;
    CARDINAL i = 0;
    for (const MoveRc* m = Pad; m != nullptr && i < maxZetten; m = m->next) {
        PosRc volgende;
        if (!Buur(cel[i], m->dir, volgende)) break;
        cel[++i] = volgende;
    }
    for (CARDINAL k = i + 1; k <= 6; ++k) cel[k] = HOEK;

    switch (Type) {
        case EATER:
            for (CARDINAL k = 0; k <= i; ++k) {
                if (InArena(cel[k]) && Slot(cel[k]).wat == APPLE) {
                    MaakLeeg(cel[k]);
                    GiveComment("Crunch Crunch Crunch!");
                }
            }
            EaterFr.positie = cel[i];
            break;
        case EXPLORER:
            for (CARDINAL k = 1; k <= 6; ++k) ExplorerPad[k] = cel[k];
            for (CARDINAL k = 0; k <= i; ++k) {
                if (InArena(cel[k]) && Slot(cel[k]).wat == BONUS) {
                    MaakLeeg(cel[k]);
                    GiveComment("MONEY!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");
                }
            }
            ExplorerFr.positie = cel[i];
            break;
        case HUNTER:
            for (CARDINAL k = 0; k <= i; ++k) {
                if (IsErEenVijandSpookske(cel[k].x, cel[k].y)) {
                    ShotSpookPos(cel[k].x, cel[k].y);
                    GiveComment("Njam Njam Njam!");
                }
            }
            HunterFr.positie = cel[i];
            break;
        case GHOST:
            for (CARDINAL k = 0; k <= i; ++k) {
                if (cel[k] == EaterFoe.positie) {
                    EaterFoe.posknown = false;
                    GiveComment("Boehoehoehoehoe!");
                }
                if (cel[k] == ExplorerFoe.positie) {
                    ExplorerFoe.posknown = false;
                    GiveComment("Wahahahahahahahah!");
                }
            }
            IntegreerSpookFriendPos(cel[i], nummer);
            break;
        default:
            break;
    }
    GeheugenGewijzigd();
}

void DeelMijn(PosRc MijnPos) {
    if (!InArena(MijnPos)) return;
    VastElRc& slot = Slot(MijnPos);
    if (slot.wat == NO_EL || slot.ouderdom >= ONBEKEND_OUD) {
        slot.wat = MINE;
        slot.ouderdom = 0;
    }
    GeheugenGewijzigd();
}

std::vector<VastElRc> GeefElement(ObjectEn Element) {
    std::vector<VastElRc> lijst;
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const VastElRc& slot = VastGeheugen[x][y];
            if (slot.wat == Element && slot.ouderdom < ONBEKEND_OUD) {
                lijst.push_back(VastElRc{slot.wat, PosRc{x, y}, slot.ouderdom});
            }
        }
    }
    return lijst;
}

PlPosRc* GeefPlayer(ObjectEn Type, AllianceEn Alliance) {
    if (Alliance == FRIEND) {
        switch (Type) {
            case EATER: return &EaterFr;
            case HUNTER: return &HunterFr;
            case EXPLORER: return &ExplorerFr;
            case GHOST: return Gekend(GhostFr) ? GhostFr : nullptr;
            default: return nullptr;
        }
    }
    switch (Type) {
        case EATER: return EaterFoe.posknown ? &EaterFoe : nullptr;
        case HUNTER: return HunterFoe.posknown ? &HunterFoe : nullptr;
        case EXPLORER: return ExplorerFoe.posknown ? &ExplorerFoe : nullptr;
        case GHOST: return Gekend(GhostFoe) ? GhostFoe : nullptr;
        default: return nullptr;
    }
}

bool IsErEenManneke(CARDINAL x, CARDINAL y, ObjectEn Vrager) {
    const PosRc pos{x, y};
    if (EaterFoe.posknown && EaterFoe.positie == pos && Vrager != GHOST) return true;
    if (HunterFoe.posknown && HunterFoe.positie == pos) return true;
    if (ExplorerFoe.posknown && ExplorerFoe.positie == pos && Vrager != GHOST) return true;
    if (EaterFr.positie == pos || HunterFr.positie == pos || ExplorerFr.positie == pos) return true;
    if (Vrager != HUNTER) return IsErEenSpookske(x, y);
    return false;
}

bool IsErEenMijn(CARDINAL x, CARDINAL y) {
    // A remembered mine counts whatever its age.
    return InArena(PosRc{x, y}) && VastGeheugen[x][y].wat == MINE;
}

DirEn BerRich(PosRc pos1, PosRc pos2) {
    const long dx = static_cast<long>(pos1.x) - static_cast<long>(pos2.x);
    const long dy = static_cast<long>(pos1.y) - static_cast<long>(pos2.y);
    if (std::labs(dy) < std::labs(dx)) return dx >= 0 ? UP : DOWN;
    return dy >= 0 ? LEFT : RIGHT;
}

void BerNewPos(PosRc& OrPos, DirEn Rich) {
    switch (Rich) {
        case UP: if (OrPos.x > 1) --OrPos.x; break;
        case DOWN: if (OrPos.x < Hoogte()) ++OrPos.x; break;
        case RIGHT: if (OrPos.y < Breedte()) ++OrPos.y; break;
        case LEFT: if (OrPos.y > 1) --OrPos.y; break;
    }
}

bool Gevaar(PosRc CheckPos) {
    if (!HunterFoe.posknown || CalculateDistance(CheckPos, HunterFoe.positie) > 5) return false;
    const DirEn hunterDir = BerRich(CheckPos, HunterFoe.positie);
    if (!IsWall(CheckPos, hunterDir)) return true;

    // The wall between us and the hunter protects only if the hunter cannot get round it by one
    // side step.
    DirEn extraDir = hunterDir;
    DECDirEn(extraDir);
    PosRc extraPos = CheckPos;
    BerNewPos(extraPos, extraDir);
    const DirEn andereDir = OppositeDir(extraDir);
    PosRc anderePos = CheckPos;
    BerNewPos(anderePos, andereDir);
    if (extraPos == CheckPos) {
        return !IsWall(CheckPos, andereDir) && !IsWall(anderePos, hunterDir);
    }
    if (!IsWall(CheckPos, extraDir) && !IsWall(extraPos, hunterDir)) return true;
    if (anderePos == CheckPos) return false;
    return !IsWall(CheckPos, andereDir) && !IsWall(anderePos, hunterDir);
}

namespace {

void MaakDoelLijsten(PosRc Positie) {
    if (gDoelen.versie == gVersie && gDoelen.positie == Positie) return;
    gDoelen.versie = gVersie;
    gDoelen.positie = Positie;
    for (auto& lijst : gDoelen.perOuderdom) lijst.clear();
    gDoelen.gezien.clear();
    for (CARDINAL x = 1; x <= Hoogte(); ++x) {
        for (CARDINAL y = 1; y <= Breedte(); ++y) {
            const PosRc cel{x, y};
            const CARDINAL oud = VastGeheugen[x][y].ouderdom;
            if (oud == 0) gDoelen.gezien.push_back(cel);
            if (oud >= 1 && !IsErEenSpookskeDichter(Positie, cel)) {
                gDoelen.perOuderdom[std::min(oud, ONBEKEND_OUD)].push_back(cel);
            }
        }
    }
}

}  // namespace

PosRc GeefTarget(PosRc Positie, bool Eerste) {
    if (Eerste) {
        Keer = 0;
        OudCheck = ONBEKEND_OUD;
        GevaarKeer = 0;
    }
    if (EaterFoe.posknown && Keer < 1 && !IsErEenSpookskeDichter(Positie, EaterFoe.positie)) {
        Keer = 1;
        return EaterFoe.positie;
    }
    if (ExplorerFoe.posknown && Keer < 2 && !IsErEenSpookskeDichter(Positie, ExplorerFoe.positie)) {
        Keer = 2;
        return ExplorerFoe.positie;
    }
    Keer = std::max<CARDINAL>(Keer, 2);
    CARDINAL probeersel = 2;
    MaakDoelLijsten(Positie);
    // Level by level from the oldest cells down: within one call the candidates are counted on
    // from 2, and the one whose count equals Keer is the next target. The level where a target
    // was found is where the next call starts counting again.
    while (OudCheck > 0) {
        const std::vector<PosRc>& kandidaten = gDoelen.perOuderdom[std::min(OudCheck, ONBEKEND_OUD)];
        const CARDINAL index = Keer - probeersel;
        if (index < kandidaten.size()) {
            ++Keer;
            return kandidaten[index];
        }
        probeersel += static_cast<CARDINAL>(kandidaten.size());
        --OudCheck;
    }
    // In danger: the cells seen now, one per call and without the "closer ghost" skip; after
    // the last of them the ghost stays where it is.
    if (Gevaar(Positie) && GevaarKeer < gDoelen.gezien.size()) {
        return gDoelen.gezien[GevaarKeer++];
    }
    return Positie;
}

void CheckSpoken(PosRc positie, CARDINAL nummer) {
    if (Gekend(GhostFr)) {
        PlPosRc* p = GhostFr;
        while (p != nullptr) {
            PlPosRc* volgende = p->next;
            if (!IsGhostAlive(Ally, p->nummer)) ShotSpecifiekSpook(p->nummer);
            p = volgende;
        }
    }
    IntegreerSpookFriendPos(positie, nummer);
}

void IntegreerSpookFriendPos(PosRc SpookPositie, CARDINAL SpookNummer) {
    if (GhostFr == nullptr) GhostFr = new PlPosRc(NieuwRecord(false, SpookNummer));
    if (!GhostFr->posknown) {
        GhostFr->nummer = SpookNummer;
        GhostFr->positie = SpookPositie;
        GhostFr->posknown = true;
    } else {
        PlPosRc* p = GhostFr;
        while (p != nullptr && p->nummer != SpookNummer) p = p->next;
        if (p != nullptr) {
            p->positie = SpookPositie;
        } else if (SpookNummer < GhostFr->nummer) {
            GhostFr = new PlPosRc{true, SpookPositie, SpookNummer, GhostFr};
        } else {
            PlPosRc* vorige = GhostFr;
            while (vorige->next != nullptr && vorige->next->nummer < SpookNummer) vorige = vorige->next;
            vorige->next = new PlPosRc{true, SpookPositie, SpookNummer, vorige->next};
        }
    }
    GeheugenGewijzigd();
}

void IntegreerSpookFoePos(PosRc SpookPositie, CARDINAL SpookNummer) {
    if (GhostFoe == nullptr) GhostFoe = new PlPosRc(NieuwRecord(false, 0));
    PlPosRc* p = GhostFoe;
    while (p->nummer != SpookNummer && p->next != nullptr) p = p->next;
    if (!p->posknown) {
        p->nummer = SpookNummer;
        p->positie = SpookPositie;
        p->posknown = true;
    } else if (p->nummer != SpookNummer) {
        // A ghost keeps the first position recorded for it until the list is reset.
        p->next = new PlPosRc{true, SpookPositie, SpookNummer, nullptr};
    }
    GeheugenGewijzigd();
}

void ShotSpoken(PlPosRc*& WerkGhost, bool Reset) {
    if (WerkGhost == nullptr) return;
    FreeStaart(WerkGhost->next);
    WerkGhost->next = nullptr;
    if (Reset) {
        WerkGhost->posknown = false;
    } else {
        delete WerkGhost;
        WerkGhost = nullptr;
    }
    GeheugenGewijzigd();
}

bool IsErEenVijandSpookske(CARDINAL x, CARDINAL y) {
    return Gekend(GhostFoe) && OpLijst(GhostFoe, PosRc{x, y});
}

bool IsErEenSpookske(CARDINAL x, CARDINAL y) {
    if (Gekend(GhostFr) && OpLijst(GhostFr, PosRc{x, y})) return true;
    return Gekend(GhostFoe) && OpLijst(GhostFoe, PosRc{x, y});
}

void ShotSpecifiekSpook(CARDINAL nummer) {
    if (!Gekend(GhostFr)) return;
    if (GhostFr->nummer == nummer) {
        if (GhostFr->next != nullptr) {
            PlPosRc* weg = GhostFr;
            GhostFr = weg->next;
            delete weg;
        } else {
            GhostFr->posknown = false;
        }
    } else {
        PlPosRc* vorige = GhostFr;
        while (vorige->next != nullptr && vorige->next->nummer != nummer) vorige = vorige->next;
        if (vorige->next != nullptr) {
            PlPosRc* weg = vorige->next;
            vorige->next = weg->next;
            delete weg;
        }
    }
    GeheugenGewijzigd();
}

void ShotSpookPos(CARDINAL x, CARDINAL y) {
    if (!Gekend(GhostFoe)) return;
    const PosRc pos{x, y};
    if (GhostFoe->positie == pos) {
        if (GhostFoe->next != nullptr) {
            PlPosRc* weg = GhostFoe;
            GhostFoe = weg->next;
            delete weg;
        } else {
            GhostFoe->posknown = false;
        }
    } else {
        PlPosRc* vorige = GhostFoe;
        while (vorige->next != nullptr && vorige->next->positie != pos) vorige = vorige->next;
        if (vorige->next != nullptr) {
            PlPosRc* weg = vorige->next;
            vorige->next = weg->next;
            delete weg;
        }
    }
    GeheugenGewijzigd();
}

bool IsErEenSpookskeDichter(PosRc pos1, PosRc pos2) {
    const CARDINAL referentie = CalculateDistance(pos1, pos2);
    for (const PlPosRc* p = GhostFr; p != nullptr; p = p->next) {
        if (CalculateDistance(p->positie, pos2) < referentie) return true;
    }
    return false;
}

void Opkuisen() {
    // The single records live in the module; only the ghost lists are on the heap. A second
    // call finds both lists gone and does nothing.
    ShotSpoken(GhostFr, false);
    ShotSpoken(GhostFoe, false);
}

}  // namespace dh
