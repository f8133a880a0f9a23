#pragma once
// The opening book: position keys in a FEN-like text with up to five moves each, the choice of
// a book move, and learning from the results of the games it played.

// Probes without a book move still allowed in this game; at 0 the book is no longer opened.
// A new game, a set-up and a take-back into the opening set it back to its full count.
extern int bookMissesLeft;
