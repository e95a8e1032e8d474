// Legal move generation: per-piece generators, check evasions and the counted heap lists.
#include "board/movegen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attacks.h"
#include "eval/geometry.h"

uint16_t allocatedMoveLists = 0;
uint32_t generateCalls = 0;
uint32_t generatedMoveTotal = 0;

// Working array of one call. A colour has at most 16 pieces, each with at most 27 moves (a queen) and the
// king with 8 steps and 2 castlings, so 512 entries cannot overflow.
constexpr int WorkingMoves = 512;

// Appends one move to the working array.
static inline void AddMove(Move* list, int* count, Square from, Square to, Piece captured, Piece promotion,
                           uint8_t flags) {
    Move& m = list[(*count)++];
    m.from = from;
    m.to = to;
    m.captured = captured;
    m.promotion = promotion;
    m.flags = flags;
}

// Appends the four promotions of one pawn move in the order queen, knight, rook, bishop.
static inline void AddPromotions(Move* list, int* count, Square from, Square to, Piece captured, int side,
                                 uint8_t flags) {
    AddMove(list, count, from, to, captured, static_cast<Piece>(side | Queen), flags);
    AddMove(list, count, from, to, captured, static_cast<Piece>(side | Knight), flags);
    AddMove(list, count, from, to, captured, static_cast<Piece>(side | Rook), flags);
    AddMove(list, count, from, to, captured, static_cast<Piece>(side | Bishop), flags);
}

// True when the side's pawn on from would promote by moving.
static inline bool OnSeventhRank(Square from, int side) { return RankOf(from) == (side == White ? 7 : 2); }

// True when the piece code belongs to the enemy of side (an empty square is nobody's).
static inline bool IsEnemy(Piece p, int side) { return p != 0 && (p & 1) != side; }

// True when a pin along pin still allows a move along step.
static inline bool PinAllows(int pin, int step) { return pin == 0 || pin == step || pin == -step; }

// True when capturing en passant from s onto t, taking the pawn on v, would leave the own king attacked
// along a line the two pawns opened. The capturing pawn's own pin is tested by the caller.
static bool EnPassantExposesKing(Square s, Square v) {
    const int side = pos.sideToMove;
    const Square k = pos.kingSquare[side];
    const Piece ownPawn = pos.board[s];
    const Piece enemyPawn = pos.board[v];
    bool exposed = false;
    // 1. King on the capturing pawn's rank: both pawns leave it; look for an enemy rook or queen either side.
    if (RankOf(k) == RankOf(s)) {
        pos.board[s] = 0;
        pos.board[v] = 0;
        for (int d = 2; d <= 3 && !exposed; d++) {
            PieceEntry first;
            if (FirstPieceOnRay(14, rookRays[k][d], &first) && IsEnemy(first.piece, side) &&
                (first.piece & OrthogonalSlider))
                exposed = true;
        }
        pos.board[s] = ownPawn;
        pos.board[v] = enemyPawn;
        return exposed;
    }
    // 2. King on a diagonal through the captured pawn: removing it may open that diagonal. In play this
    // cannot happen (the pawn's double step would have blocked a check); a set-up position can hold it.
    const int df = FileOf(v) - FileOf(k);
    const int dr = RankOf(v) - RankOf(k);
    if (df != dr && df != -dr) return false;
    const int step = (dr > 0 ? 16 : -16) + (df > 0 ? 1 : -1);
    const int d = step == 17 ? 0 : step == 15 ? 1 : step == -15 ? 2 : 3;
    pos.board[v] = 0;
    PieceEntry first;
    if (FirstPieceOnRay(13, bishopRays[k][d], &first) && IsEnemy(first.piece, side) &&
        (first.piece & DiagonalSlider))
        exposed = true;
    pos.board[v] = enemyPawn;
    return exposed;
}

// Pawn moves from s: pushes (with promotions and the double step), captures and en passant.
static void GeneratePawnMoves(Square s, Move* list, int* count, bool capturesOnly) {
    const int c = pos.sideToMove;
    const int p = pos.pinDirection[s];
    const bool seventh = OnSeventhRank(s, c);
    // 1. Pushes, unless pinned off the file.
    if (p == 0 || p == 16 || p == -16) {
        const Square a = pawnPushTable[c][s][0];
        if (pos.board[a] == 0) {
            if (seventh) {
                AddPromotions(list, count, s, a, 0, c, Promotion);
            } else if (!capturesOnly) {
                AddMove(list, count, s, a, 0, 0, 0);
                const Square b = pawnPushTable[c][s][1];
                if (b && pos.board[b] == 0) AddMove(list, count, s, b, 0, 0, DoublePush);
            }
        }
    }
    // 2. Captures toward each side, unless pinned off that diagonal.
    const int16_t* steps = c == White ? whitePawnCaptureOffsets : blackPawnCaptureOffsets;
    for (int k = 0; k < 2; k++) {
        if (!PinAllows(p, steps[k])) continue;
        const Square t = pawnCaptureTable[c][s][k];
        if (!t) continue;
        if (t == pos.epSquare[pos.ply]) {
            // 3. En passant: the captured pawn stands beside s, one step back from t.
            const Square v = pawnPushTable[c ^ 1][t][0];
            if (!EnPassantExposesKing(s, v))
                AddMove(list, count, s, t, pos.board[v], 0, static_cast<uint8_t>(EnPassant | Capture));
        } else if (IsEnemy(pos.board[t], c)) {
            if (seventh)
                AddPromotions(list, count, s, t, pos.board[t], c, static_cast<uint8_t>(Promotion | Capture));
            else
                AddMove(list, count, s, t, pos.board[t], 0, Capture);
        }
    }
}

// Knight moves from s; a pinned knight has none.
static void GenerateKnightMoves(Square s, Move* list, int* count, bool capturesOnly) {
    if (pos.pinDirection[s] != 0) return;
    const int c = pos.sideToMove;
    for (int i = 0; i < 8 && knightTargets[s][i]; i++) {
        const Square t = knightTargets[s][i];
        const Piece q = pos.board[t];
        if (q == 0) {
            if (!capturesOnly) AddMove(list, count, s, t, 0, 0, 0);
        } else if ((q & 1) != c) {
            AddMove(list, count, s, t, q, 0, Capture);
        }
    }
}

// Slider moves from s along its four rays (rays: [4][rayLength] square lists, steps: the direction per
// index), keeping to the pin line of a pinned piece.
static void GenerateSliderMoves(Square s, const Square* rays, int rayLength, const int16_t* steps, Move* list,
                                int* count, bool capturesOnly) {
    const int c = pos.sideToMove;
    const int p = pos.pinDirection[s];
    for (int d = 0; d < 4; d++) {
        if (!PinAllows(p, steps[d])) continue;
        for (const Square* r = rays + d * rayLength; *r; r++) {
            const Piece q = pos.board[*r];
            if (q == 0) {
                if (!capturesOnly) AddMove(list, count, s, *r, 0, 0, 0);
                continue;
            }
            if ((q & 1) != c) AddMove(list, count, s, *r, q, 0, Capture);
            break;
        }
    }
}

// King steps from s (the king's square) to unattacked squares, then castling when not in check.
static void GenerateKingMoves(Square s, Move* list, int* count) {
    const int c = pos.sideToMove;
    const int opp = c ^ 1;
    const int d0 = pos.checkers[0].direction;
    const int d1 = pos.checkers[1].direction;
    // 1. Lift the king so that the squares behind it along a checking line count as attacked.
    pos.board[pos.kingSquare[c]] = 0;
    // 2. Orthogonal neighbours, then diagonal ones.
    for (int pass = 0; pass < 2; pass++) {
        for (int d = 0; d < 4; d++) {
            const Square t = pass == 0 ? rookRays[s][d][0] : bishopRays[s][d][0];
            if (!t) continue;
            const int e = pass == 0 ? rookDirections[d] : bishopDirections[d];
            const Piece q = pos.board[t];
            if (q == 0) {
                if (e == d0 || e == d1 || e == -d0 || e == -d1) continue;
                if (!IsAttacked(t, opp)) AddMove(list, count, s, t, 0, 0, 0);
            } else if ((q & 1) != c) {
                if (-e == d0 || -e == d1) continue;
                if (!IsAttacked(t, opp)) AddMove(list, count, s, t, q, 0, Capture);
            }
        }
    }
    // 3. Castling, out of check only; the rights guarantee king and rook on their home squares.
    if (pos.checkCount == 0) {
        const uint8_t rights = pos.castlingRights[pos.ply];
        const Square e = c == White ? SqE1 : SqE8;
        if (rights & (c == White ? 1 : 4)) {
            const Square f = e + 1, g = e + 2;
            if (!pos.board[f] && !pos.board[g] && !IsAttacked(f, opp) && !IsAttacked(g, opp))
                AddMove(list, count, e, g, 0, 0, ShortCastle);
        }
        if (rights & (c == White ? 2 : 8)) {
            const Square d = e - 1, cq = e - 2, b = e - 3;
            // b1 (b8) is only crossed by the rook: it must be empty, it may be attacked.
            if (!pos.board[d] && !pos.board[cq] && !pos.board[b] && !IsAttacked(d, opp) && !IsAttacked(cq, opp))
                AddMove(list, count, e, cq, 0, 0, LongCastle);
        }
    }
    // 4. Put the king back.
    pos.board[pos.kingSquare[c]] = static_cast<Piece>(c | King);
}

// King captures of unattacked enemy pieces next to s (the king's square); no castling.
static void GenerateKingCaptures(Square s, Move* list, int* count) {
    const int c = pos.sideToMove;
    const int opp = c ^ 1;
    const int d0 = pos.checkers[0].direction;
    const int d1 = pos.checkers[1].direction;
    pos.board[pos.kingSquare[c]] = 0;
    for (int pass = 0; pass < 2; pass++) {
        for (int d = 0; d < 4; d++) {
            const Square t = pass == 0 ? rookRays[s][d][0] : bishopRays[s][d][0];
            if (!t) continue;
            const Piece q = pos.board[t];
            if (!IsEnemy(q, c)) continue;
            const int e = pass == 0 ? rookDirections[d] : bishopDirections[d];
            if (-e == d0 || -e == d1) continue;
            if (!IsAttacked(t, opp)) AddMove(list, count, s, t, q, 0, Capture);
        }
    }
    pos.board[pos.kingSquare[c]] = static_cast<Piece>(c | King);
}

// Pawn captures of the checker x, en passant included when x is the pawn that just made a double step.
static void GeneratePawnCheckerCaptures(const Checker& x, Move* list, int* count) {
    const int c = pos.sideToMove;
    const Piece ownPawn = static_cast<Piece>(c | Pawn);
    const Piece victim = pos.board[x.square];
    // 1. Ordinary captures from the two squares a pawn of the side captures x.square from.
    for (int k = 0; k < 2; k++) {
        const Square s = pawnCaptureTable[c ^ 1][x.square][k];
        if (!s || pos.board[s] != ownPawn) continue;
        if (!PinAllows(pos.pinDirection[s], x.square - s)) continue;
        if (OnSeventhRank(s, c))
            AddPromotions(list, count, s, x.square, victim, c, static_cast<uint8_t>(Promotion | Capture));
        else
            AddMove(list, count, s, x.square, victim, 0, Capture);
    }
    // 2. En passant, when the checker passed over the en-passant square.
    const Square ep = pos.epSquare[pos.ply];
    if (ep != static_cast<Square>(c == White ? x.square + 16 : x.square - 16)) return;
    for (int side = 0; side < 2; side++) {
        const Square s = static_cast<Square>(side == 0 ? x.square + 1 : x.square - 1);
        if (pos.board[s] != ownPawn) continue;
        if (!PinAllows(pos.pinDirection[s], ep - s)) continue;
        if (EnPassantExposesKing(s, x.square)) continue;
        AddMove(list, count, s, ep, victim, 0, static_cast<uint8_t>(EnPassant | Capture));
    }
}

// Every capture of the single checker x by a piece other than the king.
static void GenerateCheckerCaptures(const Checker& x, Move* list, int* count) {
    const int c = pos.sideToMove;
    const Piece victim = pos.board[x.square];
    // 1. Pawns.
    GeneratePawnCheckerCaptures(x, list, count);
    // 2. Knights.
    for (int i = 0; i < 8 && knightTargets[x.square][i]; i++) {
        const Square s = knightTargets[x.square][i];
        if (pos.board[s] == (c | Knight) && pos.pinDirection[s] == 0)
            AddMove(list, count, s, x.square, victim, 0, Capture);
    }
    // 3. Bishops and queens, skipping the ray back to the own king.
    for (int d = 0; d < 4; d++) {
        if (bishopDirections[d] == -x.direction) continue;
        for (const Square* r = bishopRays[x.square][d]; *r; r++) {
            const Piece q = pos.board[*r];
            if (!q) continue;
            if ((q & 1) == c && (q & DiagonalSlider) && PinAllows(pos.pinDirection[*r], bishopDirections[d]))
                AddMove(list, count, *r, x.square, victim, 0, Capture);
            break;
        }
    }
    // 4. Rooks and queens likewise.
    for (int d = 0; d < 4; d++) {
        if (rookDirections[d] == -x.direction) continue;
        for (const Square* r = rookRays[x.square][d]; *r; r++) {
            const Piece q = pos.board[*r];
            if (!q) continue;
            if ((q & 1) == c && (q & OrthogonalSlider) && PinAllows(pos.pinDirection[*r], rookDirections[d]))
                AddMove(list, count, *r, x.square, victim, 0, Capture);
            break;
        }
    }
}

// Every move of a piece other than the king onto a square between the king and the distant slider x.
static void GenerateInterpositions(const Checker& x, Move* list, int* count) {
    const int c = pos.sideToMove;
    const Piece ownPawn = static_cast<Piece>(c | Pawn);
    const int back = c == White ? -16 : 16;
    const int doubleRank = c == White ? 4 : 5;
    for (Square t = static_cast<Square>(pos.kingSquare[c] + x.direction); t != x.square;
         t = static_cast<Square>(t + x.direction)) {
        // 1. A pawn push onto t: one step, or the double step when the square between is empty.
        const Square b1 = static_cast<Square>(t + back);
        bool twoSteps = false;
        Square from = b1;
        if (pos.board[b1] == 0 && RankOf(t) == doubleRank) {
            from = static_cast<Square>(b1 + back);
            twoSteps = true;
        }
        if (pos.board[from] == ownPawn) {
            const int pin = pos.pinDirection[from];
            if (pin == 0 || pin == 16 || pin == -16) {
                if (OnSeventhRank(from, c))
                    AddPromotions(list, count, from, t, 0, c, Promotion);
                else
                    AddMove(list, count, from, t, 0, 0, twoSteps ? DoublePush : 0);
            }
        }
        // 2. Knights.
        for (int i = 0; i < 8 && knightTargets[t][i]; i++) {
            const Square s = knightTargets[t][i];
            if (pos.board[s] == (c | Knight) && pos.pinDirection[s] == 0) AddMove(list, count, s, t, 0, 0, 0);
        }
        // 3. Bishops and queens, then rooks and queens.
        for (int d = 0; d < 4; d++) {
            for (const Square* r = bishopRays[t][d]; *r; r++) {
                const Piece q = pos.board[*r];
                if (!q) continue;
                if ((q & 1) == c && (q & DiagonalSlider) && PinAllows(pos.pinDirection[*r], bishopDirections[d]))
                    AddMove(list, count, *r, t, 0, 0, 0);
                break;
            }
        }
        for (int d = 0; d < 4; d++) {
            for (const Square* r = rookRays[t][d]; *r; r++) {
                const Piece q = pos.board[*r];
                if (!q) continue;
                if ((q & 1) == c && (q & OrthogonalSlider) && PinAllows(pos.pinDirection[*r], rookDirections[d]))
                    AddMove(list, count, *r, t, 0, 0, 0);
                break;
            }
        }
    }
}

// Every legal reply to a single check: capture the checker, block a distant slider, move the king.
static void GenerateEvasions(Move* list, int* count) {
    const Checker& x = pos.checkers[0];
    const Square k = pos.kingSquare[pos.sideToMove];
    GenerateCheckerCaptures(x, list, count);
    if (x.direction != 0 && k + x.direction != x.square) GenerateInterpositions(x, list, count);
    GenerateKingMoves(k, list, count);
}

// Moves of every piece in list order when not in check; captures and promotions only when capturesOnly.
static void GeneratePieceMoves(Move* list, int* count, bool capturesOnly) {
    const int c = pos.sideToMove;
    for (int i = 0; i < pos.pieceCount[c]; i++) {
        const Square s = pos.pieceList[c][i].square;
        const Piece p = pos.pieceList[c][i].piece;
        if (p & Pawn) {
            GeneratePawnMoves(s, list, count, capturesOnly);
        } else if (p & Knight) {
            GenerateKnightMoves(s, list, count, capturesOnly);
        } else if (p & King) {
            if (capturesOnly)
                GenerateKingCaptures(s, list, count);
            else
                GenerateKingMoves(s, list, count);
        } else {
            // A queen moves as a bishop, then as a rook.
            if (p & DiagonalSlider)
                GenerateSliderMoves(s, &bishopRays[s][0][0], 13, bishopDirections, list, count, capturesOnly);
            if (p & OrthogonalSlider)
                GenerateSliderMoves(s, &rookRays[s][0][0], 14, rookDirections, list, count, capturesOnly);
        }
    }
}

// Copies the working moves into an exact-size counted heap list and updates the generation counters.
static void HandOut(const Move* moves, int n, Move** list, uint8_t* count) {
    // The count is 8-bit. Legal positions have at most 218 moves and no edited one of 16 pieces a side is
    // known to pass 250, so this only guards against an impossible list: it would lose its surplus moves.
    if (n > 255) n = 255;
    if (n != 0) {
        Move* copy = static_cast<Move*>(std::malloc(static_cast<size_t>(n) * sizeof(Move)));
        if (!copy) {
            fputs("ERROR: malloc van ptr mislukt\n", stdout);
            std::exit(0);
        }
        allocatedMoveLists++;
        std::memcpy(copy, moves, static_cast<size_t>(n) * sizeof(Move));
        *list = copy;
    }
    *count = static_cast<uint8_t>(n);
    generateCalls++;
    generatedMoveTotal += static_cast<uint32_t>(n);
}

void GenerateMoves(Move** list, uint8_t* count) {
    Move moves[WorkingMoves];
    int n = 0;
    *count = 0;
    // 1. Check and pin information, left behind for the caller.
    ComputeCheckAndPins();
    // 2. By the number of checkers.
    if (pos.checkCount == 0) {
        GeneratePieceMoves(moves, &n, false);
    } else if (pos.checkCount == 1) {
        GenerateEvasions(moves, &n);
    } else if (pos.checkCount == 2) {
        GenerateKingMoves(pos.kingSquare[pos.sideToMove], moves, &n);
    } else {
        // Only an edited position has more than two checkers; it gets no moves and no list.
        printf("Error (times in check): %d\n", pos.checkCount);
        return;
    }
    // 3. The heap list.
    HandOut(moves, n, list, count);
}

void GenerateCaptures(Move** list, uint8_t* count) {
    Move moves[WorkingMoves];
    int n = 0;
    *count = 0;
    // The caller has run ComputeCheckAndPins for this position; in check every evasion counts.
    if (pos.checkCount == 0) {
        GeneratePieceMoves(moves, &n, true);
    } else if (pos.checkCount == 1) {
        GenerateEvasions(moves, &n);
    } else if (pos.checkCount == 2) {
        GenerateKingMoves(pos.kingSquare[pos.sideToMove], moves, &n);
    } else {
        printf("Error (times in check): %d\n", pos.checkCount);
    }
    HandOut(moves, n, list, count);
}

void ReleaseMoveList(Move* list) {
    std::free(list);
    allocatedMoveLists--;
}
