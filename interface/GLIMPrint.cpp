// The printing procedures of the shared types. Each writes its text and a trailing blank, so that
// calls chain into one message line; none ends the line.
#include "interface/GLIMInterface.h"
#include "support/Console.h"

namespace glim {

namespace {

// Values that a team may have put into a record by hand are printed as "? " instead of being used
// as an index, so a faulty record can never make a printer read outside its tables.
constexpr const char* UNKNOWN_WORD = "? ";

}  // namespace

void WrCampEn(CampEn camp) {
    static const char* const words[] = {"White ", "Black "};
    WrStr(camp <= BLACK ? words[camp] : UNKNOWN_WORD);
}

void WrPlTypeEn(ObjectEn plType) {
    static const char* const words[] = {"Eater ", "Ghost ", "Hunter ", "Explorer "};
    WrStr(plType >= EATER && plType <= EXPLORER ? words[plType - EATER] : UNKNOWN_WORD);
}

void WrObjectEn(ObjectEn objectEn) {
    static const char* const words[] = {"no el ", "apple ", "bonus ", "mine ",
                                        "Eater ", "Ghost ", "Hunter ", "Explorer "};
    WrStr(objectEn <= EXPLORER ? words[objectEn] : UNKNOWN_WORD);
}

void WrDirEn(DirEn dir) {
    static const char* const words[] = {"up ", "right ", "down ", "left "};
    WrStr(dir <= LEFT ? words[dir] : UNKNOWN_WORD);
}

void WrPosRc(PosRc pos) {
    WrCard(pos.x, 0);
    WrStr(", ");
    WrCard(pos.y, 0);
    WrChar(' ');
}

void WrPl(const PropRc& prop) {
    WrCampEn(prop.camp);
    WrPlTypeEn(prop.plType);
    if (prop.plType == GHOST) {
        WrCard(prop.id, 0);
        WrChar(' ');
    }
}

void WrPropRc(const PropRc& prop) {
    WrPl(prop);
    WrStr("#moves = ");
    WrCard(prop.nbrMoves, 0);
    if (prop.plType == EATER) {
        WrStr(" #apples = ");
        WrCard(prop.nbrApples, 0);
    }
    if (prop.wasKilled) WrStr(" was killed!");
    WrChar(' ');
}

void WrMoveRcLL(const MoveRc* first) {
    for (const MoveRc* m = first; m != nullptr; m = m->next) WrDirEn(m->dir);
}

void WrView(const ViewRc* first) {
    for (const ViewRc* v = first; v != nullptr; v = v->next) {
        WrPosRc(v->pos);
        WrStr(": ");
        if (v->what >= EATER) WrCampEn(v->camp);
        WrObjectEn(v->what);
        WrStr("; ");
    }
}

void WrElEnChar(ObjectEn el) {
    static const char chars[] = {' ', 'a', 'b', 'm'};
    WrChar(el <= MINE ? chars[el] : '?');
}

void WrPlTypeEnChar(ObjectEn plType, CampEn camp) {
    static const char chars[] = {'e', 'g', 'h', 'x'};
    if (plType < EATER || plType > EXPLORER) {
        WrChar('?');
        return;
    }
    const char c = chars[plType - EATER];
    WrChar(camp == WHITE ? static_cast<char>(c - 'a' + 'A') : c);
}

}  // namespace glim
