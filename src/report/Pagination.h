#pragma once

#include <vector>

// How a report's blocks (a heading, a table row, a chart) fall on pages of one height. Blocks keep their
// order; a block that does not fit in what is left of a page starts the next one, and so does a block that
// asks for a page of its own. A block that keeps with the next one goes to the next page with it when
// both (a chain of such blocks and the one after it) do not fit. A table row that opens a page has its
// table's header repeated above it. A block taller than a page gets a page to itself.
struct PageBlock {
    double height = 0;
    bool startsPage = false;
    int section = -1;        // the section the block opens (its first page goes in the table of contents)
    double headerHeight = 0; // of the header repeated above the block when it opens a page; 0: none
    bool keepWithNext = false;
};

struct Pagination {
    std::vector<int> pageOfBlock;        // 0-based
    std::vector<double> topOfBlock;      // from the top of the page's content area
    std::vector<bool> repeatsHeader;     // the block opens its page below its table's repeated header
    std::vector<int> firstPageOfSection; // 0-based; -1 for a section without blocks
    int pageCount = 0;
};

// firstPage: the page the first block goes on (pages before it are taken, e.g. by the cover).
Pagination paginate(const std::vector<PageBlock>& blocks, double pageHeight, int sectionCount,
                    int firstPage = 0);
