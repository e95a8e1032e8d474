// Owns the position record: clearing and setting it up, from-scratch recomputations and the
// consistency and legality checks.
#include "board/position.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "board/bitboards.h"
#include "board/hashkeys.h"
#include "checks.h"
#include "eval/evaltables.h"
#include "settings.h"

void CopyPosition(Position& to, const Position& from) {
    memcpy(&to, &from, offsetof(Position, hashKeyHistory));
    const size_t n = from.moveTextCount > from.ply ? from.moveTextCount : from.ply + 1u;
    memcpy(to.hashKeyHistory, from.hashKeyHistory, n * sizeof from.hashKeyHistory[0]);
    memcpy(to.castlingRights, from.castlingRights, n * sizeof from.castlingRights[0]);
    memcpy(to.epSquare, from.epSquare, n * sizeof from.epSquare[0]);
    memcpy(to.irreversiblePly, from.irreversiblePly, n * sizeof from.irreversiblePly[0]);
    memcpy(to.playedMoves, from.playedMoves, n * sizeof from.playedMoves[0]);
    memcpy(to.moveTextInputs, from.moveTextInputs, n * sizeof from.moveTextInputs[0]);
}

// A fingerprint of materialValue when the last piece was placed: the position's material sums are exact
// while the values are still those (a review of the material between searches changes them, not the sums).
static uint32_t materialValuesAtPlacement;

// Fingerprint of the 16-bit entries of a table.
static uint32_t Fingerprint(const int16_t* v, size_t count) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < count; i++) h = (h ^ static_cast<uint16_t>(v[i])) * 16777619u;
    return h;
}

// Fingerprint of materialValue.
static uint32_t MaterialValueFingerprint() {
    return Fingerprint(materialValue, sizeof materialValue / sizeof materialValue[0]);
}

void ClearPosition(Position& pos) {
    // 1. Border everywhere, then the 64 playable cells empty.
    memset(pos.board, OffBoard, sizeof(pos.board));
    for (int rank = 1; rank <= 8; rank++)
        for (int file = 1; file <= 8; file++) pos.board[MakeSquare(file, rank)] = 0;
    ComputeBitboards(pos);
    // A new set-up: its piece-square sums are not exact until it says so.
    ForgetPsqSumsExact();
    // 2. White to move, empty piece lists, no kings.
    pos.sideToMove = White;
    pos.pieceCount[White] = pos.pieceCount[Black] = 0;
    for (int s = SqA1; s < SquareCount; s++) pos.pieceIndex[s] = 0;
    pos.kingSquare[White] = pos.kingSquare[Black] = NoSquare;
    // 3. Ply 0 with an empty key, no castling rights and no en-passant square.
    pos.ply = 0;
    pos.firstMoveNumber = 1;
    pos.hashKeyHistory[0] = HashKey{0, 0};
    pos.castlingRights[0] = 0;
    pos.epSquare[0] = NoEpSquare;
    pos.irreversiblePly[0] = 0;
    pos.lastToSquare = NoSquare;
    pos.moveTextCount = 0;
    // 4. No material; the psq sums of no pieces are 0.
    pos.material[White] = pos.material[Black] = 0;
    ComputePsqSums(pos);
}

void SetupStartPosition(Position& pos) {
    // 1-2. White then Black: knights, bishops, rooks, queen, king, then the pawns a..h.
    static const Piece officers[8] = {Knight, Knight, Bishop, Bishop, Rook, Rook, Queen, King};
    static const int officerFiles[8] = {2, 7, 3, 6, 1, 8, 4, 5};
    for (int colour = White; colour >= Black; colour--) {
        const int backRank = colour == White ? 1 : 8;
        const int pawnRank = colour == White ? 2 : 7;
        for (int i = 0; i < 8; i++)
            PlacePiece(pos, static_cast<Piece>(officers[i] | colour), MakeSquare(officerFiles[i], backRank));
        for (int file = 1; file <= 8; file++)
            PlacePiece(pos, static_cast<Piece>(Pawn | colour), MakeSquare(file, pawnRank));
    }
    // 3. All four castling rights and their keys.
    HashKey& key = pos.hashKeyHistory[pos.ply];
    for (int colour = White; colour >= Black; colour--)
        for (int i = 0; i < 2; i++) XorKey(&key, castlingHashTable[colour][i]);
    pos.castlingRights[pos.ply] = 15;
    ASSERT(PositionIsSound(pos));
}

void PlacePiece(Position& pos, Piece code, Square square) {
    // Refuses a border code, a square off the board or taken, and a full list: callers such as the editor
    // check these themselves and print their own error, so nothing is placed and the position stays sound.
    const int c = code & 1;
    if ((code & OffBoard) || square >= SquareCount || pos.board[square] != 0 || pos.pieceCount[c] >= 16) return;
    // 1. The board cell and the sets.
    pos.board[square] = code;
    TogglePieceBits(pos, code, square);
    // 2. Append to the colour's list.
    const uint8_t index = pos.pieceCount[c];
    pos.pieceIndex[square] = index;
    pos.pieceList[c][index].square = square;
    pos.pieceList[c][index].piece = code;
    pos.pieceCount[c] = static_cast<uint8_t>(index + 1);
    // 3. The king's square.
    if (code & King) pos.kingSquare[c] = square;
    // 4. Material.
    pos.material[c] += materialValue[code];
    materialValuesAtPlacement = MaterialValueFingerprint();
    // 5. The table-scaling step.
    ScaleEvalTables();
    // 6. The piece's key; a code with no kind bit has none (GetHashTable has reported it).
    const HashKey* keys = GetHashTable(code);
    if (keys != nullptr) XorKey(&pos.hashKeyHistory[pos.ply], keys[square]);
}

// The last set-up whose piece-square sums were exact at ply 0: its ply-0 key and a fingerprint of the
// evaluation tables then in use. Other set-ups leave the sums to the search's rebuild.
static int psqBaselineSet = 0;
static HashKey psqBaselineKey;
static uint32_t psqBaselineTables;

// Fingerprint of evalTable, to tell whether the tables changed since the baseline.
static uint32_t EvalTableFingerprint() {
    return Fingerprint(&evalTable[0][0][0], sizeof evalTable / sizeof evalTable[0][0][0]);
}

void ForgetPsqSumsExact() { psqBaselineSet = 0; }

void MarkPsqSumsExact(Position& pos) {
    psqBaselineSet = 1;
    psqBaselineKey = pos.hashKeyHistory[0];
    psqBaselineTables = EvalTableFingerprint();
}

HashKey ComputeKeyFromScratch(Position& pos) {
    HashKey k{0, 0};
    // 1. Every piece on its square.
    for (int c = 0; c < 2; c++) {
        for (int i = 0; i < pos.pieceCount[c]; i++) {
            const HashKey* keys = GetHashTable(pos.pieceList[c][i].piece);
            if (keys) XorKey(&k, keys[pos.pieceList[c][i].square]);
        }
    }
    // 2. Castling rights still held.
    const uint8_t rights = pos.castlingRights[pos.ply];
    if (rights & 1) XorKey(&k, castlingHashTable[White][0]);
    if (rights & 2) XorKey(&k, castlingHashTable[White][1]);
    if (rights & 4) XorKey(&k, castlingHashTable[Black][0]);
    if (rights & 8) XorKey(&k, castlingHashTable[Black][1]);
    // 3. The en-passant file after a double step.
    if (pos.epSquare[pos.ply] != NoEpSquare) XorKey(&k, enPassantHashTable[FileOf(pos.epSquare[pos.ply])]);
    // 4. movedHash for Black to move: MakeMove adds it at every move, and every set-up with Black to move has it.
    if (pos.sideToMove == Black) XorKey(&k, movedHash);
    return k;
}

void SetSideToMove(Position& pos, uint8_t side) {
    if (side == pos.sideToMove) return;
    pos.sideToMove = side;
    XorKey(&pos.hashKeyHistory[pos.ply], movedHash);
}

void RecomputePsqSums(Position& pos, int16_t sums[2]) {
    for (int c = 0; c < 2; c++) sums[c] = PsqSumOf(pos, c);
}

// Adds the castling bonus and capture adjustment of every move since ply 0 to sums, as MakeMove does.
static void AddMoveAdjustments(Position& pos, int16_t sums[2]) {
    for (int p = 0; p < pos.ply; p++) {
        const Move& m = pos.playedMoves[p];
        // The side that made move p: the side to move now when ply - p is even, else the other.
        const int mover = ((pos.ply - p) & 1) ? pos.sideToMove ^ 1 : pos.sideToMove;
        int32_t add[2] = {0, 0};
        if (m.flags & ShortCastle) add[mover] += settings.castlingIncentive;
        if (m.flags & LongCastle) add[mover] += settings.castlingIncentive / 2;
        if ((m.flags & Capture) && !(m.flags & EnPassant)) add[mover ^ 1] -= captureAdjustment;
        for (int c = 0; c < 2; c++) sums[c] = static_cast<int16_t>(static_cast<uint16_t>(sums[c]) + add[c]);
    }
}

// The border cells hold the border code.
static bool VerifyBorder(Position& pos, char* message, size_t size) {
    for (int cell = 0; cell < BoardCells; cell++) {
        const int file = cell % RankStep, rank = cell / RankStep - 1;
        const bool playing = file >= 1 && file <= 8 && rank >= 1 && rank <= 8;
        if (!playing && pos.board[cell] != OffBoard) {
            snprintf(message, size, "border cell %d holds %d", cell, pos.board[cell]);
            return false;
        }
    }
    return true;
}

// Colour c's list against the board, its indices, colours, king square and material.
static bool VerifyList(Position& pos, int c, char* message, size_t size) {
    if (pos.pieceCount[c] > 16) {
        snprintf(message, size, "colour %d lists %d pieces", c, pos.pieceCount[c]);
        return false;
    }
    int kings = 0;
    int32_t material = 0;
    for (int i = 0; i < pos.pieceCount[c]; i++) {
        const PieceEntry& e = pos.pieceList[c][i];
        if (e.square >= SquareCount || pos.board[e.square] != e.piece || (e.piece & 1) != c) {
            snprintf(message, size, "list entry %d of colour %d (square %d, piece %d) disagrees with the board", i, c,
                     e.square, e.piece);
            return false;
        }
        if (pos.pieceIndex[e.square] != i) {
            snprintf(message, size, "pieceIndex of square %d is %d, list index %d", e.square, pos.pieceIndex[e.square],
                     i);
            return false;
        }
        if (e.piece & King) {
            kings++;
            if (pos.kingSquare[c] != e.square) {
                snprintf(message, size, "kingSquare of colour %d is %d, the king stands on %d", c, pos.kingSquare[c],
                         e.square);
                return false;
            }
        }
        material += materialValue[e.piece];
    }
    if (kings != 1) {
        snprintf(message, size, "colour %d has %d kings in its list", c, kings);
        return false;
    }
    if (material != pos.material[c] && MaterialValueFingerprint() == materialValuesAtPlacement) {
        snprintf(message, size, "material of colour %d is %d, recomputed %d", c, pos.material[c], material);
        return false;
    }
    return true;
}

// Piece-square sums, when they were exact at ply 0: the recomputation plus the adjustments of the moves since.
static bool VerifyPsqSums(Position& pos, char* message, size_t size) {
    const bool sumsKnown = psqBaselineSet && KeyEquals(pos.hashKeyHistory[0], psqBaselineKey) &&
                           EvalTableFingerprint() == psqBaselineTables;
    if (!sumsKnown) return true;
    int16_t sums[2];
    RecomputePsqSums(pos, sums);
    AddMoveAdjustments(pos, sums);
    for (int c = 0; c < 2; c++) {
        if (sums[c] != pos.psqSum[c]) {
            snprintf(message, size, "psqSum of colour %d is %d, recomputed %d", c, pos.psqSum[c], sums[c]);
            return false;
        }
    }
    return true;
}

bool VerifyPosition(Position& pos, char* message, size_t size) {
    if (size > 0) message[0] = '\0';
    // 1. and 2. Border cells, then the lists against the board.
    if (!VerifyBorder(pos, message, size)) return false;
    for (int c = 0; c < 2; c++)
        if (!VerifyList(pos, c, message, size)) return false;
    const int listed = pos.pieceCount[White] + pos.pieceCount[Black];
    int onBoard = 0;
    for (Square s = SqA1; s <= SqH8; s++)
        if (pos.board[s] && pos.board[s] != OffBoard) onBoard++;
    if (onBoard != listed) {
        snprintf(message, size, "%d pieces on the board, %d in the lists", onBoard, listed);
        return false;
    }
    if (!BitboardsAgree(pos)) {
        snprintf(message, size, "the bitboards disagree with the board");
        return false;
    }
    // 3. Piece-square sums.
    if (!VerifyPsqSums(pos, message, size)) return false;
    // 4. The key.
    const HashKey k = ComputeKeyFromScratch(pos);
    const HashKey& kept = pos.hashKeyHistory[pos.ply];
    if (!KeyEquals(k, kept)) {
        snprintf(message, size, "key %08x%08x at ply %d, recomputed %08x%08x", kept.high, kept.low, pos.ply, k.high,
                 k.low);
        return false;
    }
    return true;
}

bool PositionIsSound(Position& pos) {
    char message[160];
    if (VerifyPosition(pos, message, sizeof message)) return true;
    fprintf(stderr, "position check failed: %s\n", message);
    return false;
}
