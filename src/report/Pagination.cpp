#include "report/Pagination.h"

#include <algorithm>

namespace {

// The height that must fit with block b: itself, and while it keeps with the next, the next as well.
double keptHeight(const std::vector<PageBlock>& blocks, std::size_t b) {
    double height = blocks[b].height;
    while (blocks[b].keepWithNext && b + 1 < blocks.size()) {
        ++b;
        height += blocks[b].height;
    }
    return height;
}

} // namespace

Pagination paginate(const std::vector<PageBlock>& blocks, double pageHeight, int sectionCount,
                    int firstPage) {
    Pagination result;
    result.firstPageOfSection.assign(std::size_t(std::max(sectionCount, 0)), -1);
    int page = firstPage;
    double used = 0;
    bool pageHasBlocks = false;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const PageBlock& block = blocks[b];
        const double needed = keptHeight(blocks, b);
        // A chain longer than a page is let go, so that it cannot push every block onto a page of its own.
        const bool fits = used + (needed <= pageHeight ? needed : block.height) <= pageHeight;
        bool repeats = false;
        if (pageHasBlocks && (block.startsPage || !fits)) {
            ++page;
            used = 0;
            if (!block.startsPage && block.headerHeight > 0) {
                used = block.headerHeight;
                repeats = true;
            }
        }
        result.pageOfBlock.push_back(page);
        result.topOfBlock.push_back(used);
        result.repeatsHeader.push_back(repeats);
        if (block.section >= 0 && block.section < sectionCount &&
            result.firstPageOfSection[std::size_t(block.section)] < 0)
            result.firstPageOfSection[std::size_t(block.section)] = page;
        used += block.height;
        pageHasBlocks = true;
    }
    result.pageCount = blocks.empty() ? firstPage : page + 1;
    return result;
}
