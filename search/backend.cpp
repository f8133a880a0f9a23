#include "search/backend.h"

#include "board/movelist.h"
#include "book/book.h"
#include "search/classic/root.h"
#include "search/classic/tt.h"

namespace {

bool IsModern(const SearchRequest& request)
{
    return request.kind == SEARCH_MODERN || request.strengthElo > 0;
}

// The modern table's entries for megabytes, or by default half as many as the classic table
// (of 16 bytes against its 11).
size_t ModernEntriesOf(int64_t megabytes)
{
    if (megabytes <= 0)
        return (size_t { ttMask } + 1) / 2;
    return ModernTableEntries(megabytes);
}

// The book's move at the request's root, put at the front of its list; false when the book
// has none (or the request no book).
bool AnswerFromBook(SearchRequest& request, SearchResult& result)
{
    if (request.book == nullptr || !ProbeBook(request.rootMoves, *request.book))
        return false;
    result = {};
    result.move = request.rootMoves[0] & MOVE_LOW_MASK & ~MOVE_ILLEGAL;
    result.score = SCORE_BOOK_MOVE;
    // No variation follows a book move: there is no expected reply to ponder on.
    *request.carry = {};
    return true;
}

} // namespace

SearchResult ThinkOfKind(SearchRequest& request)
{
    SearchResult result;
    const bool modern = IsModern(request);
    if (!modern && AnswerPonderHit(request, result))
        return result;
    if (!HasLegalMove(request.rootMoves))
        return result;
    if (AnswerFromBook(request, result))
        return result;
    return modern ? ThinkModern(request, ModernEntriesOf(request.tableMegabytes)) : Think(request);
}

void PonderOfKind(SearchRequest& request)
{
    if (IsModern(request))
        PonderModern(request, ModernEntriesOf(request.tableMegabytes));
    else
        Ponder(request);
}

ModernShape PrepareSearchThreads(int threads, int64_t tableMegabytes)
{
    return PrepareModern(threads, ModernEntriesOf(tableMegabytes));
}
