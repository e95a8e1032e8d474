// Capture search: stand pat on the static score, then captures (or every evasion in check) in heap order.
#include "search/quiescence.h"

#include <cstdio>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/geometry.h"
#include "search/ordering.h"
#include "search/timecontrol.h"
#include "search/ttable.h"
#include "settings.h"

int16_t StaticEval() {
    const int side = pos.sideToMove;
    const int other = side ^ 1;
    return static_cast<int16_t>(pos.psqSum[side] + pos.material[side] - pos.psqSum[other] - pos.material[other]);
}

// True for a piece of the colour other than side (empty and border cells are not).
static inline bool IsEnemy(Piece p, int side) { return p != 0 && !(p & OffBoard) && (p & 1) != side; }

// True for an empty cell or a piece of the colour other than side.
static inline bool IsTarget(Piece p, int side) { return p == 0 || IsEnemy(p, side); }

// True when a move along direction step is allowed for a piece with this pin.
static inline bool PinAllows(int pin, int step) { return pin == 0 || pin == step || pin == -step; }

// First occupied square of a ray, or NoSquare.
static inline Square FirstOccupied(const Square* ray) {
    for (; *ray != NoSquare; ray++) {
        if (pos.board[*ray] != 0) return *ray;
    }
    return NoSquare;
}

// True when the en-passant capture by the pawn on from does not expose the own king along its rank.
static bool EnPassantRankClear(Square from, Square epSquare, int side) {
    const Square victim = side == White ? epSquare - 16 : epSquare + 16;
    const Piece mover = pos.board[from];
    const Piece captured = pos.board[victim];
    pos.board[from] = 0;
    pos.board[victim] = 0;
    const Square king = pos.kingSquare[side];
    bool clear = true;
    for (int k = 2; k <= 3; k++) {   // rookRays directions +1 and -1
        const Square s = FirstOccupied(rookRays[king][k]);
        if (s != NoSquare && IsEnemy(pos.board[s], side) && (pos.board[s] & OrthogonalSlider)) clear = false;
    }
    pos.board[from] = mover;
    pos.board[victim] = captured;
    return clear;
}

// Legal-move test without check: the first piece found with a move ends it.
static bool HasMoveNotInCheck(int side) {
    const Square ep = pos.epSquare[pos.ply];
    const int16_t* captureSteps = side == White ? whitePawnCaptureOffsets : blackPawnCaptureOffsets;
    for (int i = 0; i < pos.pieceCount[side]; i++) {
        const Square sq = pos.pieceList[side][i].square;
        const Piece piece = pos.pieceList[side][i].piece;
        const int pin = pos.pinDirection[sq];
        if (piece & Pawn) {
            if ((pin == 0 || pin == 16 || pin == -16) && pos.board[pawnPushTable[side][sq][0]] == 0) return true;
            for (int j = 0; j < 2; j++) {
                if (!PinAllows(pin, captureSteps[j])) continue;
                const Square t = pawnCaptureTable[side][sq][j];
                if (t == NoSquare) continue;
                if (IsEnemy(pos.board[t], side)) return true;
                if (t == ep && EnPassantRankClear(sq, ep, side)) return true;
            }
        }
        if (piece & Knight) {
            if (pin != 0) continue;
            for (int k = 0; k < 8 && knightTargets[sq][k] != NoSquare; k++) {
                if (IsTarget(pos.board[knightTargets[sq][k]], side)) return true;
            }
        }
        if (piece & King) {
            if (KingHasLegalMove(sq)) return true;
        }
        if (piece & DiagonalSlider) {
            for (int k = 0; k < 4; k++) {
                const Square t = bishopRays[sq][k][0];
                if (t != NoSquare && PinAllows(pin, bishopDirections[k]) && IsTarget(pos.board[t], side)) return true;
            }
        }
        if (piece & OrthogonalSlider) {
            for (int k = 0; k < 4; k++) {
                const Square t = rookRays[sq][k][0];
                if (t != NoSquare && PinAllows(pin, rookDirections[k]) && IsTarget(pos.board[t], side)) return true;
            }
        }
    }
    return false;
}

// Legal-move test against a single checker: capture it, block it, or move the king.
static bool HasMoveAgainstOneChecker(int side) {
    const int other = side ^ 1;
    const Square c = pos.checkers[0].square;
    const int dir = pos.checkers[0].direction;
    const Square king = pos.kingSquare[side];
    const Piece ownPawn = static_cast<Piece>(Pawn | side);
    // 1. A pawn captures the checker.
    const int16_t* otherSteps = other == White ? whitePawnCaptureOffsets : blackPawnCaptureOffsets;
    for (int j = 0; j < 2; j++) {
        const Square s = pawnCaptureTable[other][c][j];
        if (s != NoSquare && pos.board[s] == ownPawn && PinAllows(pos.pinDirection[s], otherSteps[j])) return true;
    }
    // 2. The checker just made a double push and is taken en passant.
    const Square ep = pos.epSquare[pos.ply];
    if (ep == (side == White ? c + 16 : c - 16)) {
        for (int delta = -1; delta <= 1; delta += 2) {
            const Square s = static_cast<Square>(c + delta);
            if (pos.board[s] == ownPawn && PinAllows(pos.pinDirection[s], ep - s)) return true;
        }
    }
    // 3. A knight captures it.
    for (int k = 0; k < 8 && knightTargets[c][k] != NoSquare; k++) {
        const Square s = knightTargets[c][k];
        if (pos.board[s] == static_cast<Piece>(Knight | side) && pos.pinDirection[s] == 0) return true;
    }
    // 4. and 5. A slider captures it.
    for (int k = 0; k < 4; k++) {
        const Square s = FirstOccupied(bishopRays[c][k]);
        if (s == NoSquare) continue;
        const Piece p = pos.board[s];
        if ((p & 1) == side && (p & DiagonalSlider) && PinAllows(pos.pinDirection[s], bishopDirections[k])) return true;
    }
    for (int k = 0; k < 4; k++) {
        const Square s = FirstOccupied(rookRays[c][k]);
        if (s == NoSquare) continue;
        const Piece p = pos.board[s];
        if ((p & 1) == side && (p & OrthogonalSlider) && PinAllows(pos.pinDirection[s], rookDirections[k])) return true;
    }
    // 6. A distant slider's check is blocked.
    if (dir != 0 && king + dir != c && CanBlockCheck(pos.checkers[0])) return true;
    // 7. The king steps away.
    return KingHasLegalMove(king);
}

bool SideHasLegalMove() {
    const int side = pos.sideToMove;
    if (pos.checkCount == 0) return HasMoveNotInCheck(side);
    if (pos.checkCount == 1) return HasMoveAgainstOneChecker(side);
    if (pos.checkCount == 2) return KingHasLegalMove(pos.kingSquare[side]);
    printf("Error (times in check): %d\n", pos.checkCount);
    return false;
}

int16_t StandPat(int ttDepth, int ttValueIn, int ttFlag, uint32_t ttNodes) {
    // 2. and 3. Check and pins, then the legal-move test without generating moves. Neither reads the
    // table, and running them ahead of the probe gives the slots that MakeMove began to load time to arrive.
    ComputeCheckAndPins();
    const bool hasMove = SideHasLegalMove();
    // 1. Probe unless the caller handed its result over.
    if (ttDepth == -2) {
        if (transpo) {
            TtResult tt;
            TtProbe(&tt);
            ttDepth = tt.depth;
            ttValueIn = tt.value;
            ttFlag = tt.flag;
            ttNodes = tt.nodes;
        } else {
            ttDepth = -1;
        }
    }
    // 4. Mate and stalemate.
    if (!hasMove) {
        return pos.checkCount != 0 ? static_cast<int16_t>((pos.ply - startPly) - MateValue) : 0;
    }
    // 5. In check the node cannot stand pat: every evasion is searched.
    if (pos.checkCount != 0) return -ScoreInfinite;
    // 6. Static evaluation.
    int eval = StaticEval();
    // 7. Refinement by a table entry of any depth.
    if (ttValue && ttDepth != -1) {
        if (keepMethod == KeepBigAll) {
            // Quirk: a depth-0 node whose entry passed the node search's depth test credits it twice.
            nodeBase += ttNodes;
            nodes += ttNodes;
        }
        if (ttFlag == TtUpperBound) {
            if (ttValueIn < eval) eval = ttValueIn;
        } else if (ttFlag == TtLowerBound) {
            if (ttValueIn > eval) eval = ttValueIn;
        } else if (ttFlag == TtExact) {
            eval = ttValueIn;
        }
    }
    // 8.
    return static_cast<int16_t>(eval);
}

int16_t Quiescence(int alpha, int beta, PathMove** slot, int ttDepth, int ttValueIn, int ttFlag, uint32_t ttNodes) {
    // Stack guard: near the end of the per-ply stacks the node is scored statically (unreachable in practice).
    if (pos.ply >= PlyStackSize - StackGuardMargin) {
        leafNodes++;
        nodes++;
        ReleasePath(*slot);
        *slot = nullptr;
        return StaticEval();
    }

    if (pos.ply > deepestPly) deepestPly = pos.ply;
    // 1. and 2. Stand pat.
    const int standPat = StandPat(ttDepth, ttValueIn, ttFlag, ttNodes);
    if (standPat >= beta || (searchNodeCap != 0 && nodes >= searchNodeCap)) {
        leafNodes++;
        nodes++;
        ReleasePath(*slot);
        *slot = nullptr;
        return static_cast<int16_t>(standPat);
    }

    // 3. Captures, or every evasion in check.
    if (standPat > alpha) alpha = standPat;
    Move* list = nullptr;
    uint8_t count = 0;
    GenerateCaptures(&list, &count);
    if (count == 0) {
        leafNodes++;
        nodes++;
        ReleasePath(*slot);
        *slot = nullptr;
        return static_cast<int16_t>(standPat);
    }

    // 4.
    interiorNodes++;
    quiesNodes++;
    nodes++;
    int best = standPat;

    // 5. Refutation move of the previous iteration, its text left as it is.
    bool hasRef = false;
    Move refMove = Move{0, 0, 0, 0, 0};
    if (ref && *slot != nullptr) {
        PathMove* record = *slot;
        refMove = record->move;
        hasRef = true;
        MakeMove(refMove);
        const int v = -Quiescence(-beta, -alpha, &record->next, -2, 0, 0, 0);
        UnmakeMove();
        if (v > standPat) {
            best = v;
            if (v >= beta) {
                ReleaseMoveList(list);
                return static_cast<int16_t>(v);
            }
            if (v > alpha) alpha = v;
        } else {
            ReleasePath(record);
            *slot = nullptr;
        }
    } else {
        ReleasePath(*slot);
        *slot = nullptr;
    }

    // 6. Heap; the top is left to the first extraction.
    for (int k = count / 2 - 1; k >= 1; k--) SiftDownBest(list, k, count - 1);

    // 7. Lazy extraction, every child with the full window.
    for (int w = count - 1; w >= 0; w--) {
        if (w > 0) SiftDownBest(list, 0, w);
        const Move m = list[0];
        if (!(hasRef && MoveEquals(m, refMove))) {
            MakeMove(m);
            PathMove* child = nullptr;
            const int v = -Quiescence(-beta, -alpha, &child, -2, 0, 0, 0);
            UnmakeMove();
            if (v > best) {
                best = v;
                char text[8];
                FormatSearchMove(m, text);
                ReleasePath(*slot);
                *slot = NewPathMove(text, m);
                (*slot)->next = child;
                if (v >= beta) break;
                if (v > alpha) alpha = v;
            } else {
                ReleasePath(child);
            }
        }
        if (w > 0) list[0] = list[w];
    }

    // 8.
    ReleaseMoveList(list);
    return static_cast<int16_t>(best);
}
