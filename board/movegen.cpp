// Legal move generation: per-piece generators, check evasions and the counted heap lists.
#include "board/movegen.h"

#include <cstdio>
#include <cstdlib>

#include "board/attacks.h"
#include "board/bitboards.h"
#include "board/geometry.h"
#include "board/legality.h"
#include "checks.h"
#include "coreoutput.h"
#include "fatal.h"

// Capacity of a list block, which the generators write into directly. A colour has at most 16 pieces, each with at most 27 moves (a queen) and the
// king with 8 steps and 2 castlings, so 512 entries cannot overflow.
constexpr int WorkingMoves = 512;

// Writes one move at the cursor and returns the cursor past it. The cursor is a local pointer rather
// than a count behind a pointer: the byte stores of a move may alias any memory, and a count in memory
// would have to be reloaded after each of them.
static inline Move* AddMove(Move* out, Square from, Square to, Piece captured, Piece promotion, uint8_t flags) {
    out->from = from;
    out->to = to;
    out->captured = captured;
    out->promotion = promotion;
    out->flags = flags;
    return out + 1;
}

// Writes the four promotions of one pawn move in the order queen, knight, rook, bishop.
static inline Move* AddPromotions(Move* out, Square from, Square to, Piece captured, int side, uint8_t flags) {
    out = AddMove(out, from, to, captured, static_cast<Piece>(side | Queen), flags);
    out = AddMove(out, from, to, captured, static_cast<Piece>(side | Knight), flags);
    out = AddMove(out, from, to, captured, static_cast<Piece>(side | Rook), flags);
    return AddMove(out, from, to, captured, static_cast<Piece>(side | Bishop), flags);
}

// True when the side's pawn on from would promote by moving.
static inline bool OnSeventhRank(Square from, int side) { return RankOf(from) == (side == White ? 7 : 2); }

// Pawn moves from s of side c: pushes (with promotions and the double step), captures and en passant.
static Move* GeneratePawnMoves(Position& pos, Square s, int c, Move* out, bool capturesOnly) {
    const int p = pos.pinDirection[s];
    const bool seventh = OnSeventhRank(s, c);
    // 1. Pushes, unless pinned off the file.
    if (PinAllows(p, RankStep)) {
        const Square a = pawnPushTable[c][s][0];
        if (pos.board[a] == 0) {
            if (seventh) {
                out = AddPromotions(out, s, a, 0, c, Promotion);
            } else if (!capturesOnly) {
                out = AddMove(out, s, a, 0, 0, 0);
                const Square b = pawnPushTable[c][s][1];
                if (b && pos.board[b] == 0) out = AddMove(out, s, b, 0, 0, DoublePush);
            }
        }
    }
    // 2. Captures toward each side, unless pinned off that diagonal; none without an enemy piece or the
    // en-passant square on the capture squares.
    const int16_t* steps = c == White ? whitePawnCaptureOffsets : blackPawnCaptureOffsets;
    const Square ep = pos.epSquare[pos.ply];
    const Bitboard targets = ep != NoEpSquare ? pos.colourBits[c ^ 1] | SquareBit(ep) : pos.colourBits[c ^ 1];
    if (!(pawnAttacks[c][bitIndex[s]] & targets)) return out;
    for (int k = 0; k < 2; k++) {
        if (p != 0 && !PinAllows(p, steps[k])) continue;
        const Square t = pawnCaptureTable[c][s][k];
        if (!t) continue;
        if (t == ep) {
            // 3. En passant: the captured pawn stands beside s, one step back from t.
            const Square v = pawnPushTable[c ^ 1][t][0];
            if (!EnPassantExposesKing(pos, s, v))
                out = AddMove(out, s, t, pos.board[v], 0, static_cast<uint8_t>(EnPassant | Capture));
        } else {
            const Piece q = pos.board[t];
            if (IsEnemy(q, c)) {
                if (seventh) out = AddPromotions(out, s, t, q, c, static_cast<uint8_t>(Promotion | Capture));
                else out = AddMove(out, s, t, q, 0, Capture);
            }
        }
    }
    return out;
}

// Knight moves from s of side c; a pinned knight has none.
static Move* GenerateKnightMoves(Position& pos, Square s, int c, Move* out, bool capturesOnly) {
    if (pos.pinDirection[s] != 0) return out;
    const Square* targets = knightTargets[s];
    for (int i = 0; i < 8; i++) {
        const Square t = targets[i];
        if (!t) break;
        const Piece q = pos.board[t];
        if (q == 0) {
            if (!capturesOnly) out = AddMove(out, s, t, 0, 0, 0);
        } else if ((q & 1) != c) {
            out = AddMove(out, s, t, q, 0, Capture);
        }
    }
    return out;
}

// Slider moves from s of side c along its four directions (attacks: its attack set, orderBase: 0 for the
// bishop directions, 1 for the rook ones, steps: the direction per index), nearest square first and the
// capture last, keeping to the pin line of a pinned piece.
static inline Move* GenerateSliderMoves(Position& pos, Square s, int c, Bitboard attacks, int orderBase,
                                        const int16_t* steps, Move* out, bool capturesOnly) {
    const int p = pos.pinDirection[s];
    const Bitboard* rays = directionRays[bitIndex[s]];
    const Bitboard empty = ~Occupied(pos);
    const Bitboard enemy = pos.colourBits[c ^ 1];
    for (int d = 0; d < 4; d++) {
        if (p != 0 && !PinAllows(p, steps[d])) continue;
        const Bitboard ray = attacks & rays[2 * d + orderBase];
        if (!capturesOnly) {
            Bitboard quiet = ray & empty;
            if (steps[d] > 0) {
                for (; quiet; quiet = WithoutLowest(quiet)) out = AddMove(out, s, bitSquare[LowestBit(quiet)], 0, 0, 0);
            } else {
                for (; quiet; quiet ^= Bitboard(1) << HighestBit(quiet))
                    out = AddMove(out, s, bitSquare[HighestBit(quiet)], 0, 0, 0);
            }
        }
        const Bitboard hit = ray & enemy;
        if (hit) {
            const Square t = bitSquare[LowestBit(hit)];
            out = AddMove(out, s, t, pos.board[t], 0, Capture);
        }
    }
    return out;
}

// King steps from s (the king's square) to unattacked squares, then castling when not in check;
// with capturesOnly, only the captures of unattacked enemy pieces and no castling.
static Move* GenerateKingMoves(Position& pos, Square s, Move* out, bool capturesOnly = false) {
    const int c = pos.sideToMove;
    const int opp = c ^ 1;
    const int d0 = pos.checkers[0].direction;
    const int d1 = pos.checkers[1].direction;
    // 1. The occupancy without the king, so that the squares behind it along a checking line count as attacked.
    const Bitboard occ = Occupied(pos) ^ SquareBit(pos.kingSquare[c]);
    // 2. Orthogonal neighbours, then diagonal ones; none when every neighbour holds an own piece (or, for
    // captures only, none holds an enemy one).
    const Bitboard steps = kingAttacks[bitIndex[s]] & (capturesOnly ? pos.colourBits[opp] : ~pos.colourBits[c]);
    for (int pass = 0; pass < 2 && steps; pass++) {
        for (int d = 0; d < 4; d++) {
            const Square t = pass == 0 ? rookRays[s][d][0] : bishopRays[s][d][0];
            if (!t) continue;
            const int e = pass == 0 ? rookDirections[d] : bishopDirections[d];
            const Piece q = pos.board[t];
            if (capturesOnly && q == 0) continue;
            if (!KingStepPassesChecks(q, e, c, d0, d1) || AttackedWith(pos, bitIndex[t], opp, occ)) continue;
            out = AddMove(out, s, t, q, 0, q ? Capture : 0);
        }
    }
    // 3. Castling, out of check only; the rights guarantee king and rook on their home squares.
    if (!capturesOnly && pos.checkCount == 0) {
        const Square e = c == White ? SqE1 : SqE8;
        if (ShortCastleAllowed(pos)) out = AddMove(out, e, e + 2, 0, 0, ShortCastle);
        if (LongCastleAllowed(pos)) out = AddMove(out, e, e - 2, 0, 0, LongCastle);
    }
    return out;
}

// Moves onto t by the side to move's sliders of the kind slider, one per ray of the table rays that reaches
// t (steps: the direction per index), each keeping to its pin; the ray along skip (0: none) is passed over.
template <int N>
static inline Move* AddSliderMovesOnto(Position& pos, Move* out, Square t, const Square (*rays)[4][N],
                                       const int16_t* steps, Piece slider, Piece victim, uint8_t flags, int skip) {
    const int c = pos.sideToMove;
    for (int d = 0; d < 4; d++) {
        if (steps[d] == skip) continue;
        for (const Square* r = rays[t][d]; *r; r++) {
            const Piece q = pos.board[*r];
            if (!q) continue;
            if ((q & 1) == c && (q & slider) && PinAllows(pos.pinDirection[*r], steps[d]))
                out = AddMove(out, *r, t, victim, 0, flags);
            break;
        }
    }
    return out;
}

// Pawn captures of the checker x, en passant included when x is the pawn that just made a double step.
static Move* GeneratePawnCheckerCaptures(Position& pos, const Checker& x, Move* out) {
    const int c = pos.sideToMove;
    const Piece ownPawn = static_cast<Piece>(c | Pawn);
    const Piece victim = pos.board[x.square];
    // 1. Ordinary captures from the two squares a pawn of the side captures x.square from.
    for (int k = 0; k < 2; k++) {
        const Square s = pawnCaptureTable[c ^ 1][x.square][k];
        if (!s || pos.board[s] != ownPawn) continue;
        if (!PinAllows(pos.pinDirection[s], x.square - s)) continue;
        if (OnSeventhRank(s, c))
            out = AddPromotions(out, s, x.square, victim, c, static_cast<uint8_t>(Promotion | Capture));
        else out = AddMove(out, s, x.square, victim, 0, Capture);
    }
    // 2. En passant, when the checker passed over the en-passant square.
    const Square ep = pos.epSquare[pos.ply];
    if (ep != static_cast<Square>(c == White ? x.square + RankStep : x.square - RankStep)) return out;
    for (int side = 0; side < 2; side++) {
        const Square s = static_cast<Square>(side == 0 ? x.square + 1 : x.square - 1);
        if (pos.board[s] != ownPawn) continue;
        if (!PinAllows(pos.pinDirection[s], ep - s)) continue;
        if (EnPassantExposesKing(pos, s, x.square)) continue;
        out = AddMove(out, s, ep, victim, 0, static_cast<uint8_t>(EnPassant | Capture));
    }
    return out;
}

// Every capture of the single checker x by a piece other than the king.
static Move* GenerateCheckerCaptures(Position& pos, const Checker& x, Move* out) {
    const int c = pos.sideToMove;
    const Piece victim = pos.board[x.square];
    // 1. Pawns.
    out = GeneratePawnCheckerCaptures(pos, x, out);
    // 2. Knights.
    for (int i = 0; i < 8 && knightTargets[x.square][i]; i++) {
        const Square s = knightTargets[x.square][i];
        if (pos.board[s] == (c | Knight) && pos.pinDirection[s] == 0)
            out = AddMove(out, s, x.square, victim, 0, Capture);
    }
    // 3. Bishops and queens, then rooks and queens, skipping the ray back to the own king.
    out = AddSliderMovesOnto(pos, out, x.square, bishopRays, bishopDirections, DiagonalSlider, victim, Capture,
                             -x.direction);
    return AddSliderMovesOnto(pos, out, x.square, rookRays, rookDirections, OrthogonalSlider, victim, Capture,
                              -x.direction);
}

// Every move of a piece other than the king onto a square between the king and the distant slider x.
static Move* GenerateInterpositions(Position& pos, const Checker& x, Move* out) {
    const int c = pos.sideToMove;
    const Piece ownPawn = static_cast<Piece>(c | Pawn);
    const int back = c == White ? -RankStep : RankStep;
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
            if (PinAllows(pin, RankStep)) {
                if (OnSeventhRank(from, c)) out = AddPromotions(out, from, t, 0, c, Promotion);
                else out = AddMove(out, from, t, 0, 0, twoSteps ? DoublePush : 0);
            }
        }
        // 2. Knights.
        for (int i = 0; i < 8 && knightTargets[t][i]; i++) {
            const Square s = knightTargets[t][i];
            if (pos.board[s] == (c | Knight) && pos.pinDirection[s] == 0) out = AddMove(out, s, t, 0, 0, 0);
        }
        // 3. Bishops and queens, then rooks and queens.
        out = AddSliderMovesOnto(pos, out, t, bishopRays, bishopDirections, DiagonalSlider, 0, 0, 0);
        out = AddSliderMovesOnto(pos, out, t, rookRays, rookDirections, OrthogonalSlider, 0, 0, 0);
    }
    return out;
}

// Every legal reply to a single check: capture the checker, block a distant slider, move the king.
static Move* GenerateEvasions(Position& pos, Move* out) {
    const Checker& x = pos.checkers[0];
    const Square k = pos.kingSquare[pos.sideToMove];
    out = GenerateCheckerCaptures(pos, x, out);
    if (x.direction != 0 && k + x.direction != x.square) out = GenerateInterpositions(pos, x, out);
    return GenerateKingMoves(pos, k, out);
}

// Moves of the side to move's piece p on s when not in check; captures and promotions only when capturesOnly.
static inline Move* GenerateMovesFrom(Position& pos, Square s, Piece p, Move* out, bool capturesOnly) {
    const int c = pos.sideToMove;
    if (p & Pawn) return GeneratePawnMoves(pos, s, c, out, capturesOnly);
    if (p & Knight) return GenerateKnightMoves(pos, s, c, out, capturesOnly);
    if (p & King) return capturesOnly ? GenerateKingMoves(pos, s, out, true) : GenerateKingMoves(pos, s, out);
    // A queen moves as a bishop, then as a rook; with capturesOnly a slider attacking no enemy piece has none.
    const int i = bitIndex[s];
    const Bitboard occ = Occupied(pos);
    if (p & DiagonalSlider) {
        const Bitboard attacks = BishopAttacks(i, occ);
        if (!capturesOnly || (attacks & pos.colourBits[c ^ 1]))
            out = GenerateSliderMoves(pos, s, c, attacks, 0, bishopDirections, out, capturesOnly);
    }
    if (p & OrthogonalSlider) {
        const Bitboard attacks = RookAttacks(i, occ);
        if (!capturesOnly || (attacks & pos.colourBits[c ^ 1]))
            out = GenerateSliderMoves(pos, s, c, attacks, 1, rookDirections, out, capturesOnly);
    }
    return out;
}

// Moves of every piece in list order when not in check.
static Move* GeneratePieceMoves(Position& pos, Move* out) {
    const int c = pos.sideToMove;
    const int pieces = pos.pieceCount[c];
    for (int i = 0; i < pieces; i++)
        out = GenerateMovesFrom(pos, pos.pieceList[c][i].square, pos.pieceList[c][i].piece, out, false);
    return out;
}

// Captures and promotions of every piece in list order when not in check; a pawn, knight or king whose
// capture squares hold no enemy piece (nor, for a pawn, the en-passant square) and a pawn short of its
// seventh rank are passed over without their generator.
static Move* GeneratePieceCaptures(Position& pos, Move* out) {
    const int c = pos.sideToMove;
    const int pieces = pos.pieceCount[c];
    const Bitboard enemy = pos.colourBits[c ^ 1];
    const Square ep = pos.epSquare[pos.ply];
    const Bitboard pawnTargets = ep != NoEpSquare ? enemy | SquareBit(ep) : enemy;
    for (int n = 0; n < pieces; n++) {
        const Square s = pos.pieceList[c][n].square;
        const Piece p = pos.pieceList[c][n].piece;
        const int i = bitIndex[s];
        if (p & Pawn) {
            if (!OnSeventhRank(s, c) && !(pawnAttacks[c][i] & pawnTargets)) continue;
        } else if (p & Knight) {
            if (!(knightAttacks[i] & enemy)) continue;
        } else if (p & King) {
            if (!(kingAttacks[i] & enemy)) continue;
        }
        out = GenerateMovesFrom(pos, s, p, out, true);
    }
    return out;
}

// Number of moves GeneratePawnMoves would write for the pawn on s of side c (all of them).
static inline int CountPawnMoves(Position& pos, Square s, int c, Square ep) {
    const int p = pos.pinDirection[s];
    const int each = OnSeventhRank(s, c) ? 4 : 1;
    int n = 0;
    if (PinAllows(p, RankStep) && pos.board[pawnPushTable[c][s][0]] == 0) {
        const Square b = pawnPushTable[c][s][1];
        n += each + (b && each == 1 && pos.board[b] == 0);
    }
    const int16_t* steps = c == White ? whitePawnCaptureOffsets : blackPawnCaptureOffsets;
    for (int k = 0; k < 2; k++) {
        if (p != 0 && !PinAllows(p, steps[k])) continue;
        const Square t = pawnCaptureTable[c][s][k];
        if (!t) continue;
        if (t == ep) n += !EnPassantExposesKing(pos, s, pawnPushTable[c ^ 1][t][0]);
        else n += IsEnemy(pos.board[t], c) ? each : 0;
    }
    return n;
}

// Number of moves GenerateKingMoves would write for the side to move's king on k: the steps onto squares no
// enemy piece attacks with the king lifted (which covers the checking lines), castling when not in check.
static int CountKingMoves(Position& pos, Square k) {
    const int c = pos.sideToMove;
    const Bitboard occ = Occupied(pos) ^ SquareBit(k);
    int n = 0;
    for (Bitboard t = kingAttacks[bitIndex[k]] & ~pos.colourBits[c]; t; t = WithoutLowest(t))
        n += !AttackedWith(pos, LowestBit(t), c ^ 1, occ);
    if (pos.checkCount == 0) n += ShortCastleAllowed(pos) + LongCastleAllowed(pos);
    return n;
}

// Set-wise pawn counts of side c for the pawns in pawns (none pinned): pushes, double steps and captures,
// each promotion counted four times; en passant is counted by the caller.
static int CountPawnSetMoves(Bitboard pawns, int c, Bitboard empty, Bitboard enemy) {
    constexpr Bitboard FileA = 0x0101010101010101ull, FileH = FileA << 7;
    const Bitboard lastRank = c == White ? 0xff00000000000000ull : 0xffull;
    Bitboard push, twice, left, right;
    if (c == White) {
        push = (pawns << 8) & empty;
        twice = ((push & 0xff0000ull) << 8) & empty;
        left = ((pawns & ~FileA) << 7) & enemy;
        right = ((pawns & ~FileH) << 9) & enemy;
    } else {
        push = (pawns >> 8) & empty;
        twice = ((push & 0xff0000000000ull) >> 8) & empty;
        left = ((pawns & ~FileA) >> 9) & enemy;
        right = ((pawns & ~FileH) >> 7) & enemy;
    }
    const int promotions = PopCount(push & lastRank) + PopCount(left & lastRank) + PopCount(right & lastRank);
    return PopCount(push) + PopCount(twice) + PopCount(left) + PopCount(right) + 3 * promotions;
}

// Number of legal moves when not in check, from the bitboards: the popcount of each piece's targets (a pinned
// piece's kept to its line), the pinned pawns and en passant as the generator tests them.
static int CountMovesNotInCheck(Position& pos) {
    const int c = pos.sideToMove;
    const Square k = pos.kingSquare[c];
    const int ki = bitIndex[k];
    const Bitboard own = pos.colourBits[c];
    const Bitboard occ = Occupied(pos);
    Bitboard pinned = 0;
    for (int i = 0; i < pos.pinnedCount; i++) pinned |= SquareBit(pos.pinnedSquares[i]);
    int n = CountKingMoves(pos, k);
    // Knights: a pinned one has no move.
    for (Bitboard b = PiecesOf(pos, KnightSlot, c) & ~pinned; b; b = WithoutLowest(b))
        n += PopCount(knightAttacks[LowestBit(b)] & ~own);
    // Sliders: a queen as a bishop and as a rook; a pinned one keeps to the line through the king.
    for (Bitboard b = DiagonalSlidersOf(pos, c); b; b = WithoutLowest(b)) {
        const int i = LowestBit(b);
        const Bitboard line = (pinned >> i) & 1 ? lineBits[ki][i] : ~Bitboard(0);
        n += PopCount(BishopAttacks(i, occ) & ~own & line);
    }
    for (Bitboard b = OrthogonalSlidersOf(pos, c); b; b = WithoutLowest(b)) {
        const int i = LowestBit(b);
        const Bitboard line = (pinned >> i) & 1 ? lineBits[ki][i] : ~Bitboard(0);
        n += PopCount(RookAttacks(i, occ) & ~own & line);
    }
    // Pawns: the unpinned ones set-wise, their en-passant captures one by one; the pinned ones as generated.
    const Bitboard pawns = PiecesOf(pos, PawnSlot, c);
    n += CountPawnSetMoves(pawns & ~pinned, c, ~occ, pos.colourBits[c ^ 1]);
    const Square ep = pos.epSquare[pos.ply];
    if (ep != NoEpSquare) {
        const Square v = pawnPushTable[c ^ 1][ep][0];
        for (Bitboard b = pawnAttacks[c ^ 1][bitIndex[ep]] & pawns & ~pinned; b; b = WithoutLowest(b))
            n += !EnPassantExposesKing(pos, bitSquare[LowestBit(b)], v);
    }
    for (Bitboard b = pawns & pinned; b; b = WithoutLowest(b)) n += CountPawnMoves(pos, bitSquare[LowestBit(b)], c, ep);
    return n;
}

int CountMoves(Position& pos) {
    // Scratch block for the moves generated rather than counted (evasions).
    Move countScratch[WorkingMoves];
    ComputeCheckAndPins(pos);
    const int c = pos.sideToMove;
    int n = 0;
    if (pos.checkCount == 1) {
        n = static_cast<int>(GenerateEvasions(pos, countScratch) - countScratch);
    } else if (pos.checkCount == 2) {
        n = CountKingMoves(pos, pos.kingSquare[c]);
    } else if (pos.checkCount == 0) {
        n = CountMovesNotInCheck(pos);
    } else {
        CorePrintf("Error (times in check): %d\n", pos.checkCount);
    }
    return n > 255 ? 255 : n;
}

bool IsLegalMove(Position& pos, const Move& m) {
    Move scratch[WorkingMoves];
    ComputeCheckAndPins(pos);
    const int c = pos.sideToMove;
    const Piece p = pos.board[m.from];
    if (p == 0 || (p & OffBoard) || (p & 1) != c) return false;
    Move* end;
    if (pos.checkCount == 0) end = GenerateMovesFrom(pos, m.from, p, scratch, false);
    else if (pos.checkCount == 1) end = GenerateEvasions(pos, scratch);
    else if (pos.checkCount == 2) end = GenerateKingMoves(pos, pos.kingSquare[c], scratch);
    else return false;
    for (const Move* q = scratch; q < end; q++) {
        if (MoveEquals(*q, m)) return true;
    }
    return false;
}

// Every list is a block of WorkingMoves entries, so the generators write straight into it and a node's list
// costs neither an allocation nor a copy once the pool has filled; the counters still count the lists handed out.
// The fuzz build pools nothing: every released list goes back to the heap, where a use after its
// release is caught.
#ifdef VELMORA_NO_POOLS
constexpr bool ListPoolOn = false;
#else
constexpr bool ListPoolOn = true;
#endif

// A block for one generator call: a released one when there is one, else a new one.
static Move* TakeListBlock(MoveLists& lists) {
    if (lists.pooledCount > 0) return lists.pooled[--lists.pooledCount];
    return static_cast<Move*>(AllocateOrExit(static_cast<size_t>(WorkingMoves) * sizeof(Move)));
}

// Returns a block to the pool, or to the heap when the pool is full.
static void GiveListBlock(MoveLists& lists, Move* block) {
    if (ListPoolOn && lists.pooledCount < PooledLists) lists.pooled[lists.pooledCount++] = block;
    else std::free(block);
}

// Hands out the block holding n generated moves as a counted list, or keeps it when n is 0, and
// updates the generation counters.
static void HandOut(MoveLists& lists, Move* block, int n, Move** list, uint8_t* count) {
    // The count is 8-bit. Legal positions have at most 218 moves and no edited one of 16 pieces a side is
    // known to pass 250, so this only guards against an impossible list: it would lose its surplus moves.
    if (n > 255) n = 255;
    if (n != 0) {
        lists.allocated++;
        *list = block;
    } else {
        GiveListBlock(lists, block);
    }
    *count = static_cast<uint8_t>(n);
    lists.generateCalls++;
    lists.generatedMoveTotal += static_cast<uint32_t>(n);
}

void GenerateMoves(Position& pos, MoveLists& lists, Move** list, uint8_t* count) {
    ASSERT(list != nullptr && count != nullptr);
    *count = 0;
    // 1. Check and pin information, left behind for the caller.
    ComputeCheckAndPins(pos);
    // 2. By the number of checkers.
    Move* block;
    Move* end;
    if (pos.checkCount == 0) {
        block = TakeListBlock(lists);
        end = GeneratePieceMoves(pos, block);
    } else if (pos.checkCount == 1) {
        block = TakeListBlock(lists);
        end = GenerateEvasions(pos, block);
    } else if (pos.checkCount == 2) {
        block = TakeListBlock(lists);
        end = GenerateKingMoves(pos, pos.kingSquare[pos.sideToMove], block);
    } else {
        // Only an edited position has more than two checkers; it gets no moves and no list.
        CorePrintf("Error (times in check): %d\n", pos.checkCount);
        return;
    }
    // 3. The counted list.
    HandOut(lists, block, static_cast<int>(end - block), list, count);
}

void GenerateCaptures(Position& pos, MoveLists& lists, Move** list, uint8_t* count) {
    ASSERT(list != nullptr && count != nullptr);
    *count = 0;
    Move* block = TakeListBlock(lists);
    Move* end = block;
    // The caller has run ComputeCheckAndPins for this position; in check every evasion counts.
    if (pos.checkCount == 0) {
        end = GeneratePieceCaptures(pos, block);
    } else if (pos.checkCount == 1) {
        end = GenerateEvasions(pos, block);
    } else if (pos.checkCount == 2) {
        end = GenerateKingMoves(pos, pos.kingSquare[pos.sideToMove], block);
    } else {
        CorePrintf("Error (times in check): %d\n", pos.checkCount);
    }
    HandOut(lists, block, static_cast<int>(end - block), list, count);
}

void ReleasePooledLists(MoveLists& lists) {
    while (lists.pooledCount > 0) std::free(lists.pooled[--lists.pooledCount]);
}

void ReleaseMoveList(MoveLists& lists, Move* list) {
    GiveListBlock(lists, list);
    lists.allocated--;
}
